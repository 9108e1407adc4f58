// DirService and FindEntry: thin layers over DosDirCall and DosFindCall that
// fill and read the request fields of `state`; the named calls over them.
#include "core/services/directory_services.h"

#include "core/seam/dos_codes.h"
#include "core/seam/low_level.h"
#include "core/record/search_state.h"

namespace {

void CutAtNul(Text& text) {
  const void* nul = __builtin_memchr(text.bytes, 0, text.length);
  if (nul != nullptr) text.length = static_cast<uint16_t>(static_cast<const uint8_t*>(nul) - text.bytes);
}

bool AllBlanks(const Text& text) {
  for (uint16_t i = 0; i < text.length; ++i) {
    if (text.bytes[i] != ' ') return false;
  }
  return true;
}

}  // namespace

void DirService() {
  state.result = 0;
  // DOS writes at most 64 bytes (the directory and its NUL) over the start of
  // the buffer; what it leaves untouched is blanks, emptied below.
  if (state.op == 1) Fill(state.path, ' ', 65);
  AppendByte(state.path, 0);
  DosDirCall(state.op, state.drive, state.path, state.result);
  CutAtNul(state.path);
  // A failed get-current leaves the blanks as they were; a path of blanks only
  // means nothing either way.
  if (AllBlanks(state.path)) Clear(state.path);
}

void FindEntry() {
  state.result = 0;
  // Only a find first reads the path and mask; a find next goes on with the
  // enumeration the last one began, so its spec is left as that one made it.
  if (state.op == 1) {
    // The walk's directories come one after another, each sharing the
    // start of its path with the last: what it says is kept is not copied
    // again (specKept, at least the root's length when not 0).
    uint16_t maskKept = 0;
    if (state.specKept == 0) {
      Assign(state.spec, state.root);
    } else {
      state.spec.length = state.specKept;
      maskKept = static_cast<uint16_t>(state.specKept - state.root.length);
      state.specKept = 0;
    }
    AppendBytes(state.spec, state.mask.bytes + maskKept, state.mask.length - maskKept);
    AppendByte(state.spec, 0);
  }
  state.attribute =
      state.takeHidden || (NearestFirst() && state.walkHidden) ? dos::kDirectory | dos::kHidden
                                                               : dos::kDirectory;
  DosFindCall(state.spec, state.attribute, state.entryName, state.op, state.result);
  // A find that succeeds writes the whole name field, its NUL included, so
  // the 13 blanks a failed find leaves are written only when one fails.
  // Unlike DirService, blanks stay: after a failed find the name is 13 blanks.
  if (state.result != 0) {
    Fill(state.entryName, ' ', 13);
  } else {
    CutAtNul(state.entryName);
  }
}

void GetCurrentDirectory(DriveNumber drive) {
  state.op = 1;
  state.drive = drive;
  DirService();
}

void GetCurrentPath(Text& out) {
  GetCurrentDirectory(0);
  AssignDriveRoot(out, state.drive);
  Append(out, state.path);
}

void ChangeDirectory(DriveNumber drive, const Text& path) {
  if (&path != &state.path) Assign(state.path, path);
  state.op = 2;
  state.drive = drive;
  DirService();
}

void FindFirst() {
  state.op = 1;
  FindEntry();
}

void FindNext() {
  state.op = 2;
  FindEntry();
}

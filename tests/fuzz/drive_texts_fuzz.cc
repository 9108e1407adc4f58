// The texts that carry drives between runs: Q_DRIVE_DIRS and the hand-off
// give back exactly what was written, whatever bytes the names hold, and 
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host_storage.h"
#include "host_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Entries: a drive byte, then the path's bytes up to 0xff.
  std::vector<host_texts::DriveDir> dirs;
  for (size_t i = 0; i < size;) {
    host_texts::DriveDir dir{1 + data[i] % 26, std::string()};
    for (++i; i < size && data[i] != 0xff; ++i) {
      if (data[i] != 0) dir.path.push_back(static_cast<char>(data[i]));
    }
    ++i;
    dirs.push_back(std::move(dir));
  }
  const std::string text = host_texts::DriveDirsText(dirs);
  const std::vector<host_texts::DriveDir> back = host_texts::ParseDriveDirs(text);
  FUZZ_CHECK(back.size() == dirs.size());
  for (size_t k = 0; k < dirs.size() && k < back.size(); ++k) {
    FUZZ_CHECK(back[k].drive == dirs[k].drive && back[k].path == dirs[k].path);
  }

  const std::string raw(reinterpret_cast<const char*>(data), size);
  std::string hostPath = "/";
  for (char c : raw) {
    if (c != 0) hostPath.push_back(c);
  }
  const std::string record = host_texts::HandOffRecord(hostPath, text, raw);
  std::vector<std::string> fields(1);
  for (char c : record) {
    if (c == 0) {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  FUZZ_CHECK(fields.size() == 4 && fields[3].empty());
  FUZZ_CHECK(fields[0] == hostPath && fields[1] == text);
  std::string typed;
  for (char c : raw) {
    if (c != 0) typed.push_back(c);
  }
  FUZZ_CHECK(fields[2] == typed);

  // Q_DRIVES: only short values, since each entry is looked up on the host.
  if (size > 0 && size <= 64 && data[0] == 'Q') {
    std::string spec(raw.substr(1));
    if (spec.find('\0') != std::string::npos) return 0;
    std::string error;
    if (host_storage::ConfigureDrives(spec.c_str(), error)) {
      for (int drive = 1; drive <= 26; ++drive) {
        const std::string root = host_storage::DriveRoot(drive);
        if (root.empty()) continue;
        char* real = realpath(root.c_str(), nullptr);
        FUZZ_CHECK(real != nullptr && root == real);
        free(real);
      }
    } else {
      FUZZ_CHECK(error.rfind("Q_DRIVES", 0) == 0);
    }
  }
  return 0;
}

// The texts the host passes between the program, the shell and the person:
// the command tail from the arguments, the drives' directories in the form
// Q_DRIVE_DIRS and the hand-off carry them, the hand-off record, and lines
// for a person on standard error.
//
// Contract: pure functions of their arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host_texts {

// The longest command tail the host passes (DOS passes 126 characters).
constexpr size_t kTailLimit = 1023;

// Between two arguments in the tail: the unit separator, a control
// character that no name a DOS path carries holds.
constexpr char kArgumentSeparator = '\x1f';

// The arguments joined by kArgumentSeparator, each upper-cased as the host
// presents names (host_names::Fold): each argument is one path, and a blank
// inside it belongs to a name. An argument that is a
// switch word (core/seam/switch_words.h, any case) passes as it is; in every
// other one "/" becomes "\", so that a host path is a path and not the /A
// option. Empty arguments and leading blanks are left out and the tail is
// cut at kTailLimit characters.
std::string CommandTail(const std::vector<std::string>& arguments);

// One of the driver's switch words (core/seam/switch_words.h), in any case.
bool IsSwitchWord(std::string_view argument);

struct DriveDir {
  int drive;         // 1 = A
  std::string path;  // relative to the root, components joined by "\"; "" at the root
};

// "C:\UTIL;D:\GAMES": each drive's directory, ";" written %3B and "%" %25
// inside a name, so that any name survives the trip.
std::string DriveDirsText(const std::vector<DriveDir>& dirs);

// The entries of a DriveDirsText, decoded; an entry that is not of the form
// "X:\..." is left out.
std::vector<DriveDir> ParseDriveDirs(std::string_view text);

// The hand-off: the host path of the final directory, a NUL, the drives'
// directories (DriveDirsText), a NUL, the bytes typed at the terminal that
// the program read and did not use, a NUL. A NUL among those bytes cannot be
// carried and is left out.
std::string HandOffRecord(std::string_view hostPath, std::string_view driveDirs,
                          std::string_view typedAhead);

// The host's own form of a line the DOS program writes, where the host says
// it its own way: the /A banner's keys are the host's answers, and a walk
// stopped by Esc is said once, on standard error ("q: search stopped"), so
// its DOS line is dropped (`keep` false). Any other line is kept as it is.
std::string_view LinuxLine(std::string_view dosLine, bool& keep);

// `text` with every byte of a control character written as \xHH, so that
// nothing in it can drive a terminal or make a name look like another: C0
// and DEL, the C1 controls (U+0080 to U+009F), the bidirectional controls
// (U+202A to U+202E, U+2066 to U+2069), and every byte that is not part of
// valid UTF-8. Valid UTF-8 letters pass as they are.
std::string ForPerson(std::string_view text);

// The live count's line for a walk on drive `letter` that is listing
// `hostPath` and has listed `walked` directories: "D: /usr/share  1234
// directories  Esc stops", shown as ForPerson shows it and at most
// `columns` - 1 columns wide (the last column would wrap on some terminals).
// A path too long for the room keeps its beginning and its end around
// "..."; where even that has no room, the path is left out, and then the
// line is cut.
std::string WalkLine(char letter, std::string_view hostPath, uint64_t walked, size_t columns);

}  // namespace host_texts

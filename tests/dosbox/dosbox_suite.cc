// Runs end-to-end cases against Q.COM in DOSBox and checks what it left.
//
// Each case gets its own drives, built as one kind of disk that users mount
// (disk_builder.h: a FAT12 floppy image, a FAT16 hard-disk image with a
// partition table, a host directory, an ISO 9660 CD-ROM image); a built-in
// case may make one drive another kind. One DOSBox launch runs a whole batch
// of cases from a generated batch file: mount the case's drives, set their
// directories, stuff its keys, run Q with its output (and input) redirected
// to files on the host directory Y:, then write the current directory of
// every drive to files with CD. PROBE.COM (run as Y:\P.COM, a name as long
// as Y:\Q.COM's, so that DOS loads both at the same segment) records the
// vectors, the break
// checking and the largest free memory block before and after Q, so every
// case also checks that Q put them back; a CD-ROM image must come out byte
// for byte as it went in. The files are compared after DOSBox has ended.
//
// Usage: dosbox_suite --q Q.COM --stuff STUFF.COM --probe PROBE.COM
//                     --disks floppy|hdd|host|iso [--built-in] [--keep]
//                     [case files or folders of them...]
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "case_file.h"
#include "disk_builder.h"
#include "dosbox_case.h"
#include "suite_tools.h"

namespace dosbox_suite {
namespace {

constexpr size_t kCasesPerLaunch = 40;  // each launch mounts and unmounts its drives anew
constexpr int kLaunchTimeoutSeconds = 60;
constexpr int kErrorLevelsTold = 3;  // Q ends with 0, 1 or 2: 3 stands for anything above

struct Options {
  std::string q;
  std::string stuff;
  std::string probe;
  std::string disks;  // the kind of disk: floppy, hdd, host or iso
  std::string dosbox = "dosbox";
  bool builtIn = false;
  bool keep = false;  // keep the work files even when every case passed
  // With both set, the README's figure of the queue's room under DOSBox is
  // checked against the memory that DOSBox gives a program started as Q is.
  std::string readme;
  std::string symbols;
  std::vector<std::string> inputs;
};

std::string Shown(const std::string& bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c < 32 || c > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// The batch lines of one case; false when the case cannot be typed in a batch file.
bool CaseLines(const Case& c, size_t index, const DiskBuilder& disks, std::string& lines,
               std::string& error) {
  if (c.tail.find_first_of("<>|%\r\n", 0) != std::string::npos ||
      c.tail.find('\0') != std::string::npos) {
    error = "the tail holds a character that a batch line cannot pass";
    return false;
  }
  if (c.keyboard.size() > 25) {
    error = "more keys than STUFF.COM's command tail can carry";
    return false;
  }
  const std::string n = Number(index);
  std::ostringstream b;
  b << "ECHO case " << n << " " << c.name << "\r\n";
  for (char drive : c.drives) b << disks.MountLine(c, index, drive) << "\r\n";
  for (const auto& [drive, dir] : c.startDirs) b << drive << ":\r\nCD " << dir.substr(2) << "\r\n";
  b << c.startDrive << ":\r\n";
  // Memory kept before the first probe and given back after the second,
  // so that both see the same.
  if (c.memoryKeptKb > 0) b << "LOADFIX -" << c.memoryKeptKb << " > NUL\r\n";
  // Break checking on, so that putting it back is seen.
  b << "Y:\\P.COM B > Y:\\R\\" << n << ".PRE\r\n";
  if (!c.dosVersion.empty()) b << "VER SET " << c.dosVersion << "\r\n";
  // STUFF.COM always runs: it also empties the buffer of keys left over.
  b << "Y:\\STUFF.COM";
  for (unsigned char key : c.keyboard) {
    char word[8];
    std::snprintf(word, sizeof word, " %02X%02X", key == 0x1b ? 0x01 : 0x00, key);
    b << word;
  }
  b << "\r\n";
  b << "Y:\\Q.COM";
  if (!c.tail.empty()) b << " " << c.tail;
  if (c.hasStdin) b << " < Y:\\K\\" << n << ".IN";
  b << " > Y:\\R\\" << n << ".OUT\r\n";
  // Q's exit code, as a batch file reads it: "IF ERRORLEVEL k" holds for
  // k up to the code. DOSBox opens a line's output file whether or not its
  // IF holds, so each k writes a file of its own, empty when it does not.
  for (int k = 1; k <= kErrorLevelsTold; ++k) {
    b << "IF ERRORLEVEL " << k << " ECHO " << k << " > Y:\\R\\" << n << ".E" << k << "\r\n";
  }
  if (!c.dosVersion.empty()) b << "VER SET 5 0\r\n";
  b << "Y:\\P.COM > Y:\\R\\" << n << ".PST\r\n";
  if (c.memoryKeptKb > 0) b << "LOADFIX -f > NUL\r\n";
  b << "CD > Y:\\R\\" << n << ".CUR\r\n";
  for (char drive : c.drives) b << drive << ":\r\nCD > Y:\\R\\" << n << drive << ".DIR\r\n";
  b << "Y:\r\n";
  for (char drive : c.drives) b << "MOUNT -u " << drive << " > NUL\r\n";
  lines = b.str();
  return true;
}

bool MatchesFatalReport(const std::string& out, const std::string& message) {
  const std::string head = "\r\n" + message + " in module Q        at address ";
  if (out.size() != head.size() + 9 + 2 || out.compare(0, head.size(), head) != 0) return false;
  const std::string address = out.substr(head.size(), 9);
  for (size_t i = 0; i < 9; ++i) {
    const char ch = address[i];
    const bool ok =
        i == 4 ? ch == ':'
               : (std::isdigit(static_cast<unsigned char>(ch)) || (ch >= 'A' && ch <= 'F'));
    if (!ok) return false;
  }
  return out.compare(out.size() - 2, 2, "\r\n") == 0;
}

std::string TrimLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

// Compares one case's result files; the failures, one per line, or "".
std::string CheckCase(const Case& c, size_t index, const std::string& results) {
  const std::string n = Number(index);
  std::string failures;
  bool exists;
  const std::string out = ReadFile(results + "/" + n + ".OUT", exists);
  if (!exists) return "  Q did not run (no output file)\n";
  if (!c.fatalMessage.empty()) {
    if (!MatchesFatalReport(out, c.fatalMessage)) {
      failures += "  output: expected the fatal report \"" + c.fatalMessage + "\", got \"" +
                  Shown(out) + "\"\n";
    }
  } else if (out != c.expectedOut) {
    failures += "  output: expected \"" + Shown(c.expectedOut) + "\"\n          got \"" +
                Shown(out) + "\"\n";
  }
  const std::string before = ReadFile(results + "/" + n + ".PRE", exists);
  const std::string after = ReadFile(results + "/" + n + ".PST", exists);
  // The last field, the keys waiting, differs on purpose: the case's keys
  // went in between the two probes.
  const size_t keysBefore = before.rfind(" K");
  const size_t keysAfter = after.rfind(" K");
  if (before.find(" B1 M") == std::string::npos || keysBefore == std::string::npos) {
    failures += "  PROBE.COM did not switch the break checking on: \"" + Shown(before) + "\"\n";
  } else if (keysAfter == std::string::npos ||
             after.compare(0, keysAfter, before, 0, keysBefore) != 0) {
    failures += "  vectors 00 06 23 24, break checking or free memory not as before: before \"" +
                Shown(before) + "\", after \"" + Shown(after) + "\"\n";
  } else if (c.keysLeft >= 0 && after.compare(keysAfter, 3, " K" + std::to_string(c.keysLeft)) != 0) {
    failures += "  keys waiting at the end: expected " + std::to_string(c.keysLeft) + ", got \"" +
                Shown(after.substr(keysAfter)) + "\"\n";
  }
  int level = 0;
  while (level < kErrorLevelsTold &&
         !ReadFile(results + "/" + n + ".E" + std::to_string(level + 1), exists).empty()) {
    ++level;
  }
  if (level != c.errorLevel) {
    failures += "  errorlevel: expected " + std::to_string(c.errorLevel) + ", got " +
                (level == kErrorLevelsTold ? std::to_string(level) + " or more"
                                           : std::to_string(level)) +
                "\n";
  }
  if (c.keysLeftText && keysAfter != std::string::npos) {
    // " K2 1E61 3062": the count, then each key's word, character low.
    std::istringstream words(TrimLineEnd(after.substr(keysAfter + 3)));
    std::string word;
    std::string left;
    while (words >> word) left.push_back(static_cast<char>(std::stoul(word, nullptr, 16) & 0xFF));
    if (left != *c.keysLeftText) {
      failures += "  keys left: expected \"" + Shown(*c.keysLeftText) + "\", got \"" +
                  Shown(left) + "\"\n";
    }
  }
  const std::string end = TrimLineEnd(ReadFile(results + "/" + n + ".CUR", exists));
  if (end != c.end) failures += "  end: expected " + c.end + ", got " + end + "\n";
  for (const auto& [drive, expected] : c.expectedDirs) {
    const std::string got =
        TrimLineEnd(ReadFile(results + "/" + n + std::string(1, drive) + ".DIR", exists));
    if (got != expected) {
      failures +=
          "  drive " + std::string(1, drive) + ": expected " + expected + ", got " + got + "\n";
    }
  }
  return failures;
}

std::string DosboxConf() {
  return "[sdl]\nfullscreen=false\noutput=surface\n"
         "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
         "[cpu]\ncore=normal\ncycles=max\n"
         "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\n"
         "[midi]\nmpu401=none\nmididevice=none\n"
         "[serial]\nserial1=disabled\nserial2=disabled\n"
         "[dos]\nkeyboardlayout=none\n"
         "[autoexec]\n";
}

// Runs batch file RUN<launch>.BAT in one DOSBox; true when DOSBox ended by itself.
bool Launch(const Options& options, const std::string& work, size_t launch, std::string& why) {
  const std::string conf = work + "/dosbox.conf";
  WriteFile(conf, DosboxConf());
  const std::string log = work + "/dosbox-" + std::to_string(launch) + ".log";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // DOSBox keeps a settings folder in the home directory; let it be ours.
  setenv("HOME", work.c_str(), 1);
  const int status = Run({"timeout", std::to_string(kLaunchTimeoutSeconds), options.dosbox, "-conf",
                          conf, "-c", "MOUNT Y " + work + "/Y", "-c", "Y:", "-c",
                          "CALL Y:\\RUN" + std::to_string(launch) + ".BAT", "-c", "EXIT"},
                         log);
  if (status == 124) {
    why = "DOSBox did not end within " + std::to_string(kLaunchTimeoutSeconds) + " s (log " + log +
          ")";
    return false;
  }
  if (status == 127) {
    why = options.dosbox + " was not found: install Debian's dosbox package";
    return false;
  }
  if (status != 0) {
    why = "DOSBox failed with status " + std::to_string(status) + " (log " + log + ")";
    return false;
  }
  return true;
}

constexpr const char* kCdLettersFollowOneAnother =
    "DOSBox mounts several CD-ROM drives only at letters that follow one another";

// A case on drive C alone that starts in `start` and, unless changed, must
// end there.
Case OnDriveC(const std::string& name, const std::string& start) {
  Case c;
  c.name = name;
  c.drives = "C";
  c.startDirs['C'] = start;
  c.end = c.expectedDirs['C'] = start;
  return c;
}

// A tree far wider than the program's segment could queue: 12 x 12 x 12
// directories with full 8.3 names, and the one sought below the last of
// them. Queued paths of the third level are 38 bytes; 1,728 of them wait at
// once (69 KB with their lengths, where the segment had room for about
// 1,400), so the last ones are written and read back beyond the first 64 KB
// of the queue's memory before the walk reaches DEEPEST.
Case WideTree() {
  Case c = OnDriveC("(built-in) queue wider than the segment", "C:\\");
  char name[16];
  std::string last;
  for (int a = 1; a <= 12; ++a) {
    std::snprintf(name, sizeof name, "WIDE%04d.ONE", a);
    const std::string one = name;
    c.entries.push_back({true, 'C', one});
    for (int b = 1; b <= 12; ++b) {
      std::snprintf(name, sizeof name, "WIDE%04d.TWO", b);
      const std::string two = one + "\\" + name;
      c.entries.push_back({true, 'C', two});
      for (int t = 1; t <= 12; ++t) {
        std::snprintf(name, sizeof name, "WIDE%04d.THR", t);
        last = two + "\\" + name;
        c.entries.push_back({true, 'C', last});
      }
    }
  }
  c.entries.push_back({true, 'C', last + "\\DEEPEST"});
  c.tail = "DEEPEST";
  c.end = c.expectedDirs['C'] = "C:\\" + last + "\\DEEPEST";
  return c;
}

// More waiting directories than the queue always holds: 80 x 80, so 6,400
// second-level paths of 25 bytes wait at once (173 KB with their lengths),
// and the one sought lies below the last of them, which a dropped append
// would have lost.
Case BeyondGuaranteedEntries() {
  Case c = OnDriveC("(built-in) more than 5,000 waiting directories", "C:\\");
  c.impossibleOn["floppy"] = "6,481 directories need more clusters than a 1.44 MB floppy has";
  char name[16];
  std::string last;
  for (int a = 1; a <= 80; ++a) {
    std::snprintf(name, sizeof name, "WIDE%04d.ONE", a);
    const std::string one = name;
    c.entries.push_back({true, 'C', one});
    for (int b = 1; b <= 80; ++b) {
      std::snprintf(name, sizeof name, "WIDE%04d.TWO", b);
      last = one + "\\" + name;
      c.entries.push_back({true, 'C', last});
    }
  }
  c.entries.push_back({true, 'C', last + "\\DEEPEST"});
  c.tail = "DEEPEST";
  c.end = c.expectedDirs['C'] = "C:\\" + last + "\\DEEPEST";
  return c;
}

// A tree as wide with Q's memory cut down (DOSBox gives a program about 634
// KB; LOADFIX keeps 540 of them, which leaves Q a block of about 93 KB and
// the queue about 66 KB): siblings share 4 bytes of their names, so each of
// the 6,400 waiting directories costs 12 bytes, the 5,000 that the queue
// always holds fit and the rest do not. A miss then says that not every
// directory was searched and ends with errorlevel 2.
Case MissShortOfMemory() {
  Case c = OnDriveC("(built-in) a miss of a walk short of memory", "C:\\");
  c.impossibleOn["floppy"] = "6,480 directories need more clusters than a 1.44 MB floppy has";
  char name[16];
  for (int a = 1; a <= 80; ++a) {
    std::snprintf(name, sizeof name, "WIDE%04d.ONE", a);
    const std::string one = name;
    c.entries.push_back({true, 'C', one});
    for (int b = 1; b <= 80; ++b) {
      // The number's digits the other way round: siblings differ from their
      // fifth byte on.
      std::snprintf(name, sizeof name, "WIDE%d%d%d%d.TWO", b % 10, b / 10 % 10, b / 100 % 10,
                    b / 1000);
      c.entries.push_back({true, 'C', one + "\\" + name});
    }
  }
  c.tail = "ZQX";
  c.memoryKeptKb = 540;
  c.expectedOut = "Not every directory searched: not enough memory\r\n";
  c.errorLevel = 2;
  return c;
}

// Hidden and system directories, which only a disk image can carry, are
// never found: stored first, DOOM or DOOMS would otherwise be the match.
Case HiddenDirectory() {
  Case c = OnDriveC("(built-in) hidden and system directories", "C:\\UTIL");
  c.impossibleOn["host"] = "a host directory carries no hidden or system bit";
  c.impossibleOn["iso"] = "the suite writes no hidden or system bits into a CD-ROM image";
  c.entries = {{true, 'C', "DOOM", true, false},
               {true, 'C', "DOOMS", false, true},
               {true, 'C', "DOOMED"},
               {true, 'C', "UTIL"}};
  c.tail = "DOOM";
  c.end = c.expectedDirs['C'] = "C:\\DOOMED";
  return c;
}

// Redirected answers that run out: the end of input ends the program at
// once, so the offer stays without its line end and nothing is entered.
// (A case file cannot say this: its `out` lines all end in CR LF.)
Case AnswersRunOut() {
  Case c = OnDriveC("(built-in) offer-all answers run out", "C:\\UTIL");
  c.entries = {{true, 'C', "DOC"}, {true, 'C', "UTIL"}};
  c.tail = "doc /a";
  c.hasStdin = true;
  c.expectedOut =
      " \r\nMultiple Directory Search\r\n"
      "Press `C' to continue search, any other key to end\r\n \r\nC:\\DOC>";
  c.errorLevel = 1;
  return c;
}

// The start-up's version check, as DOSBox's VER SET reports an old DOS: 2.1
// is refused with the one-line message, 1.0 ends at once writing nothing.
// Either way nothing changes, though the tail names a directory.
Case OldDos(const char* version, const char* expectedOut) {
  Case c = OnDriveC(std::string("(built-in) DOS reporting version ") + version, "C:\\UTIL");
  c.entries = {{true, 'C', "DOS"}, {true, 'C', "UTIL"}};
  c.tail = "DOS";
  c.dosVersion = version;
  c.expectedOut = expectedOut;
  return c;
}

// A CD-ROM drive at E: with no D: (as DOSBox users mount one): the drive
// probe must look past the gap, so the walk reaches E: and the help line
// names it.
Case CdRomBeyondAGap() {
  Case c = OnDriveC("(built-in) a CD-ROM drive beyond a gap in the lettering", "C:\\WORK");
  c.drives = "CE";
  c.diskKinds['E'] = "iso";
  c.impossibleOn["iso"] = kCdLettersFollowOneAnother;
  c.entries = {{true, 'C', "WORK"},
               {true, 'C', "WORK\\SRC"},
               {true, 'E', "DISC"},
               {true, 'E', "DISC\\DATA"},
               {true, 'E', "DISC\\DATA\\CDONLY"}};
  c.startDirs['E'] = c.expectedDirs['E'] = "E:\\";
  c.tail = "CDONLY";
  c.end = c.expectedDirs['E'] = "E:\\DISC\\DATA\\CDONLY";
  return c;
}

// Ctrl-C (character 3) or Ctrl-Break (a word of 0, as a PC's BIOS stores
// it) waiting when the walk begins stops it as Esc does. Q takes the key out
// of the buffer, so that DOS does not act on it at the first character of
// the message and end Q before it is written. Without the key, WADS would
// be found below C:\GAMES\DOOM.
Case BreakKeyStopsTheWalk(const char* name, const std::string& key) {
  Case c = OnDriveC(std::string("(built-in) ") + name + " waiting stops the walk", "C:\\UTIL");
  c.entries = {{true, 'C', "GAMES"}, {true, 'C', "GAMES\\DOOM"}, {true, 'C', "GAMES\\DOOM\\WADS"},
               {true, 'C', "UTIL"}};
  c.tail = "wads";
  c.keyboard = key;
  c.expectedOut = "Directory Search Aborted\r\n";
  c.errorLevel = 1;
  c.keysLeft = 0;
  if (key == std::string(1, '\0')) {
    for (const char* kind : {"floppy", "hdd", "host", "iso"}) {
      c.impossibleOn[kind] =
          "DOSBox stores no word for Ctrl-Break, and its console device drops a word of 0 from the "
          "buffer when Q asks at start whether standard input is the console";
    }
  }
  return c;
}

// What a DOSBox machine always adds to a case's drives: its own Z: and the
// suite's Y:, both selectable, so the last drive is Z: wherever the case's
// drives end, and the help screen's last line says so: the case file's
// screen, but for the last drive it names.
void NameDosboxsLastDrive(Case& c) {
  const std::string line = "then drives C - ";
  const size_t at = c.expectedOut.rfind(line);
  if (at != std::string::npos && at + line.size() < c.expectedOut.size()) {
    c.expectedOut[at + line.size()] = 'Z';
  }
}

// Ctrl-C waiting when the walk begins stops it as Esc does. Without the
// key, WADS would be found below C:\GAMES\DOOM. (The host reads Ctrl-C as a
// break, so the case is not one that every build shares. Ctrl-Break is not
// here: stuffed into the buffer as the word 0000, the BIOS's own mark for
// it, it did not stop the walk under DOSBox, and this suite cannot press
// the real key.)
Case CtrlCAbortsTheWalk() {
  Case c = OnDriveC("(built-in) Ctrl-C waiting stops the walk", "C:\\UTIL");
  c.entries = {{true, 'C', "GAMES"},
               {true, 'C', "GAMES\\DOOM"},
               {true, 'C', "GAMES\\DOOM\\WADS"},
               {true, 'C', "UTIL"}};
  c.tail = "WADS";
  c.keyboard = "\x03";
  c.expectedOut = "Directory Search Aborted\r\n";
  c.errorLevel = 1;
  return c;
}

// Ctrl-C typed behind other keys stops the walk as Esc does and is the one
// key taken; the keys around it wait, in order. (The host reads Ctrl-C as
// a break, so the case is not one that every build shares.)
Case CtrlCBehindKeysAbortsTheWalk() {
  Case c = CtrlCAbortsTheWalk();
  c.name = "(built-in) Ctrl-C behind a key stops the walk";
  c.keyboard = "a\x03" "b";
  c.keysLeftText = "ab";
  return c;
}

// Esc typed between other keys stops the walk and is the one key taken:
// "ab", Esc, "cd" leave "abcd" for the next prompt.
Case EscBetweenKeysAbortsTheWalk() {
  Case c = CtrlCAbortsTheWalk();
  c.name = "(built-in) Esc between keys stops the walk";
  c.keyboard = "ab\x1b" "cd";
  c.keysLeftText = "abcd";
  return c;
}

// Shared cases that a DOSBox machine cannot give as written, and why; each
// is reported as not run, with its reason, on every kind of disk.
const std::map<std::string, std::string> kNotOnDosbox = {
    {"offer_dot_entries",
     "the root of the suite's Y:, a host directory, lists \".\" and \"..\", which the pattern "
     "fits in the quick look before the walk offers the case's own"},
};

// Case files that one kind of disk cannot hold, and why.
const std::map<std::string, std::map<std::string, std::string>> kNotOnDisk = {
    {"wide_root", {{"floppy", "a 1.44 MB floppy's root holds 224 entries, not 450"}}},
};

bool LettersFollowOneAnother(const std::string& drives) {
  std::string sorted = drives;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] != sorted[i - 1] + 1) return false;
  }
  return true;
}

bool CollectCases(const Options& options, std::vector<Case>& cases) {
  std::vector<std::string> runs;
  for (const std::string& input : options.inputs) {
    struct stat info;
    if (stat(input.c_str(), &info) != 0) {
      std::cerr << "no such case file or folder: " << input << "\n";
      return false;
    }
    const std::vector<std::string> found =
        S_ISDIR(info.st_mode) ? cases::CaseRuns(input) : cases::RunsOf(input);
    runs.insert(runs.end(), found.begin(), found.end());
  }
  for (const std::string& run : runs) {
    Case c;
    std::string error;
    if (!LoadCaseFile(run, c, error)) {
      std::cerr << error << "\n";
      return false;
    }
    if (!LettersFollowOneAnother(c.drives)) c.impossibleOn["iso"] = kCdLettersFollowOneAnother;
    if (c.name == "help_screen") NameDosboxsLastDrive(c);
    const auto impossible = kNotOnDosbox.find(c.name);
    if (impossible != kNotOnDosbox.end()) {
      for (const char* kind : {"floppy", "hdd", "host", "iso"}) {
        c.impossibleOn[kind] = impossible->second;
      }
    }
    // A file's rows are named after it: "wide_root_the_last".
    for (const auto& [file, kinds] : kNotOnDisk) {
      if (c.name != file && c.name.rfind(file + "_", 0) != 0) continue;
      for (const auto& [kind, why] : kinds) c.impossibleOn[kind] = why;
    }
    cases.push_back(c);
  }
  if (options.builtIn) {
    cases.push_back(BreakKeyStopsTheWalk("Ctrl-C", "\x03"));
    cases.push_back(BreakKeyStopsTheWalk("Ctrl-Break", std::string(1, '\0')));
    cases.push_back(WideTree());
    cases.push_back(OldDos("2 1", "\r\nRequires DOS 2.10 or later\r\n"));
    cases.push_back(OldDos("1 0", ""));
    cases.push_back(AnswersRunOut());
    cases.push_back(HiddenDirectory());
    cases.push_back(BeyondGuaranteedEntries());
    cases.push_back(MissShortOfMemory());
    cases.push_back(CdRomBeyondAGap());
    cases.push_back(CtrlCAbortsTheWalk());
    cases.push_back(CtrlCBehindKeysAbortsTheWalk());
    cases.push_back(EscBetweenKeysAbortsTheWalk());
  }
  return true;
}

// The queue runs from Q's __queue_start to the end of its memory block. A
// probe started as Q is (same folder, a name as long) is loaded where Q is,
// keeps 64 KB (1000h paragraphs) and finds the rest of the block free, so
// the block is that and the free paragraphs the probe reports. The README's
// figures (written by the build's com_figures from the block's size) must
// name the room that leaves.
std::string CheckQueueRoom(const Options& options, const std::vector<Case>& cases,
                           const std::vector<bool>& runs, const std::string& results) {
  bool exists;
  const std::string symbols = ReadFile(options.symbols, exists);
  const size_t name = symbols.find(" __queue_start\n");
  if (!exists || name == std::string::npos || name < 10) {
    return "  no __queue_start in " + options.symbols + "\n";
  }
  const unsigned long queueStart = std::stoul(symbols.substr(name - 10, 8), nullptr, 16);
  std::string probe;
  // Each drive DOSBox mounts takes some of its memory: the figure is that of
  // one hard disk, drive C alone.
  for (size_t i = 0; i < cases.size() && probe.empty(); ++i) {
    if (runs[i] && cases[i].drives == "C") {
      probe = ReadFile(results + "/" + Number(i) + ".PRE", exists);
    }
  }
  const size_t free = probe.find(" M");
  if (free == std::string::npos) return "  no probe reported the free memory\n";
  const unsigned long block = (std::stoul(probe.substr(free + 2, 4), nullptr, 16) + 0x1000) * 16;
  std::string grouped = std::to_string(block - queueStart);
  for (int at = static_cast<int>(grouped.size()) - 3; at > 0; at -= 3) grouped.insert(at, ",");
  const std::string readme = ReadFile(options.readme, exists);
  const std::string expected =
      "| the queue's room under DOSBox (16 MB, a hard disk mounted) | " + grouped + " |";
  if (readme.find(expected) == std::string::npos) {
    return "  " + options.readme + " should hold \"" + expected + "\": DOSBox gives a program " +
           std::to_string(block) + " bytes (com_figures.cc's kDosboxBlockBytes)\n";
  }
  return "";
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--q") {
      if (!value(options.q)) return false;
    } else if (arg == "--stuff") {
      if (!value(options.stuff)) return false;
    } else if (arg == "--probe") {
      if (!value(options.probe)) return false;
    } else if (arg == "--disks") {
      if (!value(options.disks)) return false;
    } else if (arg == "--dosbox") {
      if (!value(options.dosbox)) return false;
    } else if (arg == "--built-in") {
      options.builtIn = true;
    } else if (arg == "--keep") {
      options.keep = true;
    } else if (arg == "--readme") {
      if (!value(options.readme)) return false;
    } else if (arg == "--symbols") {
      if (!value(options.symbols)) return false;
    } else {
      options.inputs.push_back(arg);
    }
  }
  return !options.q.empty() && !options.stuff.empty() && !options.probe.empty() &&
         IsDiskKind(options.disks);
}

int Main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: dosbox_suite --q Q.COM --stuff STUFF.COM --probe PROBE.COM "
                 "--disks floppy|hdd|host|iso "
                 "[--built-in] [--keep] [cases...]\n";
    return 2;
  }
  std::vector<Case> cases;
  if (!CollectCases(options, cases)) return 2;
  if (cases.empty()) {
    std::cerr << "no cases to run\n";
    return 2;
  }
  char pattern[] = "/tmp/qdosbox-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string work = pattern;
  for (const char* sub : {"/Y", "/Y/I", "/Y/K", "/Y/R", "/H"}) MakeDirectory(work + sub);
  for (const auto& [from, to] :
       {std::pair{options.q, "/Y/Q.COM"}, std::pair{options.stuff, "/Y/STUFF.COM"},
        std::pair{options.probe, "/Y/P.COM"}}) {
    bool exists;
    const std::string bytes = ReadFile(from, exists);
    if (!exists) {
      std::cerr << "cannot read " << from << "\n";
      return 2;
    }
    WriteFile(work + to, bytes);
  }
  setenv("MTOOLS_SKIP_CHECK", "1", 1);
  setenv("MTOOLS_NO_VFAT", "1", 1);

  DiskBuilder disks(work, options.disks);
  std::vector<std::string> verdicts(cases.size());
  std::vector<bool> runs(cases.size(), false);
  size_t passed = 0;
  size_t failed = 0;
  size_t notRun = 0;
  for (size_t first = 0, launch = 1; first < cases.size(); first += kCasesPerLaunch, ++launch) {
    const size_t last = std::min(cases.size(), first + kCasesPerLaunch);
    std::string batch = "@ECHO OFF\r\n";
    for (size_t i = first; i < last; ++i) {
      const auto impossible = cases[i].impossibleOn.find(options.disks);
      if (impossible != cases[i].impossibleOn.end()) continue;
      std::string lines;
      std::string error;
      if (!disks.Build(cases[i], i, error) || !CaseLines(cases[i], i, disks, lines, error)) {
        verdicts[i] = "  " + error + "\n";
        continue;
      }
      if (cases[i].hasStdin) WriteFile(work + "/Y/K/" + Number(i) + ".IN", cases[i].stdinBytes);
      runs[i] = true;
      batch += lines;
    }
    WriteFile(work + "/Y/RUN" + std::to_string(launch) + ".BAT", batch);
    std::string why;
    if (!Launch(options, work, launch, why)) std::cerr << why << "\n";
    for (size_t i = first; i < last; ++i) {
      const auto impossible = cases[i].impossibleOn.find(options.disks);
      if (impossible != cases[i].impossibleOn.end()) {
        ++notRun;
        std::cout << "not run " << options.disks << " " << cases[i].name << ": "
                  << impossible->second << "\n";
        continue;
      }
      if (runs[i]) {
        verdicts[i] = CheckCase(cases[i], i, work + "/Y/R") + disks.ReadOnlyFailures(cases[i], i);
      }
      const bool ok = verdicts[i].empty();
      (ok ? passed : failed) += 1;
      std::cout << (ok ? "ok     " : "FAILED ") << options.disks << " " << cases[i].name << "\n"
                << verdicts[i];
    }
  }
  if (!options.readme.empty()) {
    const std::string verdict = CheckQueueRoom(options, cases, runs, work + "/Y/R");
    (verdict.empty() ? passed : failed) += 1;
    std::cout << (verdict.empty() ? "ok     " : "FAILED ") << options.disks
              << " the README's room of the queue under DOSBox\n"
              << verdict;
  }
  if (failed == 0 && !options.keep) {
    Run({"rm", "-rf", work}, "/dev/null");
  } else {
    std::cout << "work files kept in " << work << "\n";
  }
  std::cout << passed << " passed, " << failed << " failed, " << notRun
            << " not run (the reason beside each)\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace dosbox_suite

int main(int argc, char** argv) { return dosbox_suite::Main(argc, argv); }

// The program q run as a user runs it: arguments as typed, the hand-off to
// the shell, the drives' directories from one run to the next, a start-up
// that cannot stand, the line for a person without the shell function, and
// the places a walk never goes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "q_process.h"
#include "temp_tree.h"
#include "two_drive_launch.h"

namespace {

using q_process::Launch;
using q_process::QProcess;

// A user's home on C, a second drive D with games.
const std::vector<temp_tree::Node> kTree = {
    {'d', "c"},
    {'d', "c/usr"},
    {'d', "c/usr/share"},
    {'d', "c/usr/share/applications"},
    {'d', "c/usr/local"},
    {'d', "c/home"},
    {'d', "c/home/user"},
    {'d', "c/home/user/Documents"},
    {'d', "c/home/user/node_modules"},
    {'d', "c/home/user/semi;colon%"},
    {'d', "d"},
    {'d', "d/games"},
    {'d', "d/semi;colon"},
};

class Program : public testing::Test {
 protected:
  Program() : tree_(kTree) {}

  Launch Q(std::vector<std::string> arguments, const std::string& from = "c/home/user") const {
    return two_drive::Launch(tree_, std::move(arguments), from);
  }
  std::string HandOffFile() const { return two_drive::HandOffFile(tree_); }
  std::string EndedIn() const { return two_drive::EndedIn(tree_); }
  // Runs q to its end; true when it exited with `status`.
  bool Run(const Launch& launch, std::string* out = nullptr, std::string* err = nullptr,
           int status = 0) const {
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    if (out != nullptr) *out = q.out();
    if (err != nullptr) *err = q.err();
    return ending.exited && ending.code == status;
  }

  temp_tree::TempTree tree_;
};

TEST_F(Program, GoesWhereTheArgumentsAsTypedLead) {
  struct Case {
    std::vector<std::string> arguments;
    const char* ends;
  };
  const Case cases[] = {
      {{}, "c/home"},
      {{"documents"}, "c/home/user/Documents"},
      {{"DOC"}, "c/home/user/Documents"},
      {{"node_modules"}, "c/home/user/node_modules"},
      {{"*modules"}, "c/home/user/node_modules"},
      {{"d?c"}, "c/home/user/Documents"},
      {{"\\usr\\share"}, "c/usr/share"},
      {{"\\\\usr\\\\\\share\\"}, "c/usr/share"},
      {{"usr", "share"}, "c/usr/share"},
      {{"\\usr/share/applications"}, "c/usr/share/applications"},
      {{"appl"}, "c/usr/share/applications"},
      {{"d:"}, "d"},
      {{"d:", "games"}, "d/games"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::string out;
    EXPECT_TRUE(Run(Q(c.arguments), &out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(EndedIn(), tree_.Path(c.ends));
  }
}

TEST_F(Program, HandsOverTheFinalDirectoryAndEveryDrivesInFull) {
  Launch launch = Q({"nowhere"}, "c/home/user/semi;colon%");
  launch.environment["Q_DRIVE_DIRS"] = "D:\\SEMI%3BCOLON";
  ASSERT_TRUE(Run(launch, nullptr, nullptr, 1));
  std::ifstream file(HandOffFile(), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  EXPECT_EQ(bytes.str(), tree_.Path("c/home/user/semi;colon%") + '\0' +
                             "C:\\HOME\\USER\\SEMI%3BCOLON%25;D:\\SEMI%3BCOLON" + '\0' + '\0');
}

TEST_F(Program, OtherDrivesStartWhereTheLastRunLeftThem) {
  struct Case {
    const char* driveDirs;
    const char* ends;  // after "q d: .", which stays where D is
  };
  const Case cases[] = {
      {"", "d"},
      {"D:\\GAMES", "d/games"},
      {"C:\\USR;D:\\GAMES", "d/games"},
      {"d:\\games", "d/games"},
      {"D:\\SEMI%3BCOLON", "d/semi;colon"},
      {"D:\\GONE", "d"},
      {"D:\\GAMES\\GONE", "d"},
      {"not a list", "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driveDirs);
    Launch launch = Q({"d:", "."});
    launch.environment["Q_DRIVE_DIRS"] = c.driveDirs;
    EXPECT_TRUE(Run(launch));
    EXPECT_EQ(EndedIn(), tree_.Path(c.ends));
  }
}

TEST_F(Program, AStartUpThatCannotStandSaysWhyInOneLineAndChangesNothing) {
  struct Case {
    const char* name;
    std::string drives;
    std::string from;
    const char* says;
  };
  const Case cases[] = {
      {"no such root", "C=" + tree_.Path("missing"), "c", "missing"},
      {"not an entry", "C", "c", "not of the form"},
      {"a control character shown escaped", "C=" + tree_.Path("bad\nname"), "c", "bad\\x0aname"},
      {"working directory on no drive", "C=" + tree_.Path("d"), "c/home", "no drive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q({"usr"}, c.from);
    launch.environment["Q_DRIVES"] = c.drives;
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 2);
    EXPECT_EQ(q.out(), "");
    EXPECT_EQ(q.err().rfind("q: ", 0), 0u) << q.err();
    EXPECT_NE(q.err().find(c.says), std::string::npos) << q.err();
    EXPECT_EQ(q.err().find('\n'), q.err().size() - 1) << q.err();
    EXPECT_EQ(EndedIn(), "(no hand-off)");
  }
}

// Q_CWD_FILE is a name anyone (or a slip) can point elsewhere: q writes only
// into a plain file of the user's that is already there, and refuses every
// other thing before it walks, without hanging on it and without touching
// what a link points to.
TEST_F(Program, RefusesAHandOffFileThatIsNotTheUsersOwnPlainFile) {
  const std::string file = HandOffFile();
  const std::string precious = tree_.Path("precious");
  struct Case {
    const char* name;
    std::function<bool()> make;  // makes `file`; false when this system cannot
    const char* says;
    const char* given = nullptr;  // Q_CWD_FILE, when not `file`
  };
  const Case cases[] = {
      {"a link to a file", [&] { return symlink(precious.c_str(), file.c_str()) == 0; },
       "a symbolic link"},
      {"a link to nowhere", [&] { return symlink("gone", file.c_str()) == 0; }, "a symbolic link"},
      {"a FIFO nobody reads", [&] { return mkfifo(file.c_str(), 0600) == 0; }, "regular"},
      {"a directory", [&] { return mkdir(file.c_str(), 0700) == 0; }, "regular"},
      {"a device", [] { return true; }, "regular", "/dev/null"},
      {"missing", [] { return true; }, "No such file"},
      {"another user's file",
       [&] {
         const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
         return fd >= 0 && close(fd) == 0 && chown(file.c_str(), 65534, 65534) == 0;
       },
       "user's own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(precious, std::ios::trunc) << "keep";
    Launch launch = Q({"documents"});
    if (c.given != nullptr) launch.environment["Q_CWD_FILE"] = c.given;
    unlink(file.c_str());
    if (!c.make()) {
      ADD_FAILURE() << "cannot make the hand-off file here";
      continue;
    }
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 2);
    EXPECT_EQ(q.out(), "");
    EXPECT_EQ(q.err().rfind("q: Q_CWD_FILE ", 0), 0u) << q.err();
    EXPECT_NE(q.err().find(c.says), std::string::npos) << q.err();
    EXPECT_EQ(q.err().find('\n'), q.err().size() - 1) << q.err();
    std::ifstream kept(precious);
    std::stringstream bytes;
    bytes << kept.rdbuf();
    EXPECT_EQ(bytes.str(), "keep");
    EXPECT_EQ(access(tree_.Path("gone").c_str(), F_OK), -1);
    unlink(file.c_str());
    rmdir(file.c_str());
  }
}

TEST_F(Program, NeverWritesIntoAFIFOThatSomeoneReads) {
  const std::string file = HandOffFile();
  const Launch launch = Q({"documents"});
  unlink(file.c_str());
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  const int reader = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  QProcess q(launch);
  const q_process::Ending ending = q.Wait();
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.code, 2);
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0);
  close(reader);
}

TEST_F(Program, WithoutTheShellFunctionTellsAPersonWhereItWouldHaveGone) {
  tree_.Add({'d', "c/home/user/esc\x1bname"});
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool toTerminal;
    int status;
    std::string says;  // "" nothing
  };
  const Case cases[] = {
      {"a move",
       {"esc"},
       true,
       0,
       "q: would have gone to " + tree_.Path("c/home/user/esc\\x1bname")},
      {"no move", {"nowhere"}, true, 1, ""},
      {"not a terminal", {"esc"}, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q(c.arguments);
    launch.environment.erase("Q_CWD_FILE");
    launch.environment["SHELL"] = "/usr/bin/zsh";
    launch.outputToTerminal = c.toTerminal;
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, c.status);
    const std::string& shown = c.toTerminal ? q.screen() : q.err();
    if (c.says.empty()) {
      EXPECT_EQ(shown.find("would have gone"), std::string::npos) << shown;
    } else {
      EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
      // The program is on no PATH here: the line names it by its path.
      EXPECT_NE(shown.find("load the shell function: eval \"$(" +
                           std::filesystem::canonical(q_process::Program()).string() +
                           " --init zsh)\"\r\n"),
                std::string::npos)
          << shown;
    }
  }
}

TEST_F(Program, WithoutATerminalTheWalkSeesNoKeyAndAnEndedInputEndsTheOffer) {
  Launch walk = Q({"appl"});
  walk.terminal = false;
  EXPECT_TRUE(Run(walk));
  EXPECT_EQ(EndedIn(), tree_.Path("c/usr/share/applications"));

  Launch offer = Q({"appl", "/a"});
  offer.terminal = false;
  offer.input = "";
  std::string out;
  EXPECT_TRUE(Run(offer, &out, nullptr, 1));
  EXPECT_EQ(out,
            " \nMultiple Directory Search\nc: next   Enter or y: go there   Esc or q: stay\n \n" +
                tree_.Path("c/usr/share/applications") + ">");
  EXPECT_EQ(EndedIn(), "");  // the shell stays
}

// An offer that no answer can reach ends as a cancel, whatever standard
// input is: the shell stays where it was, status 1, one line saying why.
TEST_F(Program, AnOfferThatCanGetNoAnswerEndsAsACancel) {
  struct Case {
    const char* name;
    bool terminal;
    std::optional<std::string> input;
    std::string inputFrom;
    std::vector<int> closed;
    const char* says;
  };
  const Case cases[] = {
      {"input at its end, on a terminal", true, "", "", {}, "ended"},
      {"input closed, on a terminal", true, std::nullopt, "", {0}, "ended"},
      {"input closed, no terminal", false, std::nullopt, "", {0}, "ended"},
      {"input a directory", true, std::nullopt, tree_.Path("c"), {}, "directory"},
      {"input fails, output and error closed too", false, std::nullopt, tree_.Path("c"), {1, 2}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch offer = Q({"appl", "/a"});
    offer.terminal = c.terminal;
    offer.input = c.input;
    offer.inputFrom = c.inputFrom;
    offer.closed = c.closed;
    QProcess q(offer);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 1);
    EXPECT_EQ(EndedIn(), "");
    if (c.closed.empty() || c.closed[0] != 1) {
      EXPECT_EQ(q.out().substr(q.out().size() - 1), ">");
      EXPECT_EQ(q.err().rfind("q: no answer to the offer: ", 0), 0u) << q.err();
      EXPECT_NE(q.err().find(c.says), std::string::npos) << q.err();
      EXPECT_EQ(q.err().find('\n'), q.err().size() - 1) << q.err();
    } else {
      EXPECT_EQ(q.out() + q.err(), "");
    }
  }
}

// Output that cannot be delivered is lost, as on DOS; the run goes on and
// hands over where it really ended.
TEST_F(Program, OutputThatCannotBeDeliveredChangesNoOutcome) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string outputTo;
    std::vector<int> closed;
    int status;
    const char* ends;
  };
  const Case cases[] = {
      {"output closed", {"documents"}, "", {1}, 0, "c/home/user/Documents"},
      {"output closed at an offer", {"appl", "/a"}, "", {1}, 0, "c/usr/share/applications"},
      {"output full at an offer", {"appl", "/a"}, "/dev/full", {}, 0, "c/usr/share/applications"},
      {"output and error closed, a miss", {"nowhere"}, "", {1, 2}, 1, "c/home/user"},
      {"every stream closed, a miss", {"nowhere"}, "", {0, 1, 2}, 1, "c/home/user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q(c.arguments);
    launch.input = "y";  // takes the offer
    launch.outputTo = c.outputTo;
    launch.closed = c.closed;
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, c.status);
    EXPECT_EQ(q.out(), "");
    EXPECT_EQ(EndedIn(), tree_.Path(c.ends));
  }
}

// A directory's name can hold any byte; none reaches standard output as a
// control that would drive the terminal.
TEST_F(Program, OffersShowEveryControlInANameEscaped) {
  const char* names[] = {"zzcsi\x9b" "31m", "zzosc\xc2\x9d" "0;t\x07", "zzesc\x1b[2J", "zzdel\x7f",
                         "zzrlo\xe2\x80\xaetxt", "zzlong\xc0\xaf", "zzlatin\xe9"};
  for (const char* name : names) tree_.Add({'d', std::string("c/home/user/") + name});
  Launch launch = Q({"zz", "/a"});
  launch.input = "cccccccc";
  std::string out;
  EXPECT_TRUE(Run(launch, &out, nullptr, 1));
  for (unsigned char c : out) {
    EXPECT_TRUE(c == '\n' || (c >= 32 && c != 127 && (c < 0x80 || c > 0x9f))) << static_cast<int>(c);
  }
  for (const char* shown : {"zzcsi\\x9b31m>", "zzosc\\xc2\\x9d0;t\\x07>", "zzesc\\x1b[2J>", "zzdel\\x7f>",
                            "zzrlo\\xe2\\x80\\xaetxt>", "zzlong\\xc0\\xaf>", "zzlatin\\xe9>"}) {
    EXPECT_NE(out.find(shown), std::string::npos) << shown << " in " << out;
  }
}

// A list on a terminal is read by a person: every control and every byte
// that is not UTF-8 is shown escaped, as in an offer. Into a pipe it is for
// a program, and the bytes go as they are. A line for a person that names
// such a name escapes it too.
TEST_F(Program, AListOnATerminalShowsEveryControlEscapedAndAPipeGetsTheBytes) {
  const std::string name = "zzred\x1b[31m\xe2\x80\xaeok\xc0\xaf";
  tree_.Add({'d', "c/home/user/" + name});
  const std::string shown = "zzred\\x1b[31m\\xe2\\x80\\xaeok\\xc0\\xaf";
  {
    SCOPED_TRACE("a terminal");
    Launch launch = Q({"--list", "zzred"});
    launch.outputToTerminal = true;
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited && ending.code == 0);
    EXPECT_NE(q.screen().find(tree_.Path("c/home/user/") + shown), std::string::npos) << q.screen();
    EXPECT_EQ(q.screen().find('\x1b'), std::string::npos) << q.screen();
  }
  {
    SCOPED_TRACE("a pipe");
    std::string out;
    EXPECT_TRUE(Run(Q({"--list", "zzred"}), &out));
    EXPECT_EQ(out, tree_.Path("c/home/user/") + name + "\n");
  }
  {
    SCOPED_TRACE("a line for a person");
    std::string err;
    EXPECT_TRUE(Run(Q({"zz\xe2\x81\xa6nowhere\x1b[2J"}), nullptr, &err, 1));
    EXPECT_EQ(err, "q: no directory found for zz\\xe2\\x81\\xa6nowhere\\x1b[2J\n");
  }
}

// A working directory removed under the shell: q starts from the directory
// made anew at its path, or else from its nearest ancestor, and says so;
// typed paths are read from the path it had, as cd reads them.
TEST_F(Program, AWorkingDirectoryThatIsGoneStartsFromWhatStandsNearest) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool remade;
    bool shellNamesIt;  // $PWD holds its path
    const char* ends;
    const char* startsFrom;
  };
  const Case cases[] = {
      {"a path from the root", {"\\usr"}, false, false, "c/usr", "c/home/user"},
      {"a drive switch", {"d:"}, false, true, "d", "c/home/user"},
      // Up one level is the parent that cd .. reaches, not the parent's.
      {"up one level", {}, false, true, "c/home/user", "c/home/user"},
      {"..", {".."}, false, true, "c/home/user", "c/home/user"},
      {"a search", {"appl"}, false, false, "c/usr/share/applications", "c/home/user"},
      {"made anew, named by the shell", {"."}, true, true, "c/home/user/gone", "c/home/user/gone"},
      {"made anew, the shell silent", {"."}, true, false, "c/home/user", "c/home/user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.Add({'d', "c/home/user/gone"});
    Launch launch = Q(c.arguments, "c/home/user/gone");
    launch.directoryGone = true;
    launch.remade = c.remade;
    if (c.shellNamesIt) launch.environment["PWD"] = tree_.Path("c/home/user/gone");
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(EndedIn(), tree_.Path(c.ends));
    EXPECT_EQ(q.err().rfind("q: the working directory " + tree_.Path("c/home/user/gone") +
                                " is gone; starting from " + tree_.Path(c.startsFrom),
                            0),
              0u)
        << q.err();
    EXPECT_EQ(q.err().find('\n'), q.err().size() - 1) << q.err();
    rmdir(tree_.Path("c/home/user/gone").c_str());
  }
}

// A drive's root given through a link (as /home to /var/home): what q hands
// over and lists keeps the root as given, as the shell names it, and what
// lies beyond it is entered by its real names.
TEST_F(Program, KeepsADriveRootAsItIsGiven) {
  tree_.Add({'l', "clink", tree_.Path("c")});
  const std::string drives = "C=" + tree_.Path("clink") + ";D=" + tree_.Path("d") + "/";
  Launch launch = Q({"appl"});
  launch.environment["Q_DRIVES"] = drives;
  EXPECT_TRUE(Run(launch));
  EXPECT_EQ(EndedIn(), tree_.Path("clink/usr/share/applications"));
  launch = Q({"--list", "appl"});
  launch.environment["Q_DRIVES"] = drives;
  std::string out;
  EXPECT_TRUE(Run(launch, &out));
  EXPECT_EQ(out, tree_.Path("clink/usr/share/applications") + "\n");
  // A root given with a trailing "/" is named without it.
  launch = Q({"games"});
  launch.environment["Q_DRIVES"] = drives;
  EXPECT_TRUE(Run(launch));
  EXPECT_EQ(EndedIn(), tree_.Path("d/games"));
}

TEST_F(Program, NeverFollowsALink) {
  temp_tree::TempTree outside({{'d', "target"}, {'d', "target/findme"}});
  tree_.Add({'l', "c/home/user/link", outside.Path("target")});
  tree_.Add({'l', "c/usr/loop", "."});
  EXPECT_TRUE(Run(Q({"findme"}), nullptr, nullptr, 1));
  EXPECT_EQ(EndedIn(), tree_.Path("c/home/user"));
  // Matched as the directory it leads to, and entered by its own name.
  EXPECT_TRUE(Run(Q({"lin"})));
  EXPECT_EQ(EndedIn(), tree_.Path("c/home/user/link"));
}

// A link in a shared directory (sticky and world-writable, as /tmp) that
// neither the person nor the directory's owner made was planted for others:
// it is neither matched nor entered, as the kernel's protected_symlinks
// rule would refuse to follow it, whatever that rule is set to here. A path
// typed to it does what cd does. Another user's files need root to make:
// CI runs as root; elsewhere the test is skipped.
TEST_F(Program, NeverTakesALinkPlantedInASharedDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's link";
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* name;
    mode_t mode;
    uid_t directoryOwner;
    uid_t linkOwner;
    bool entered;
  };
  const Case cases[] = {
      {"another user's link in a root's /tmp", 01777, 0, kNobody, false},
      {"the person's own link there", 01777, 0, 0, true},
      {"the directory owner's link", 01777, kNobody, kNobody, true},
      {"a directory that is not sticky", 0777, 0, kNobody, true},
      {"one that only its group may write", 01775, 0, kNobody, true},
  };
  tree_.Add({'d', "c/cache-target"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.Add({'d', "c/ww"});
    tree_.Add({'d', "c/ww/rootwork"});
    tree_.Add({'l', "c/ww/build-cache", tree_.Path("c/cache-target")});
    const std::string shared = tree_.Path("c/ww");
    const std::string link = tree_.Path("c/ww/build-cache");
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    ASSERT_EQ(chown(shared.c_str(), c.directoryOwner, c.directoryOwner), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
    EXPECT_TRUE(Run(Q({"build"}, "c/ww/rootwork"), nullptr, nullptr, c.entered ? 0 : 1));
    EXPECT_EQ(EndedIn(), c.entered ? link : tree_.Path("c/ww/rootwork"));
    std::string out;
    EXPECT_TRUE(Run(Q({"--list", "build"}, "c/ww/rootwork"), &out, nullptr, c.entered ? 0 : 1));
    EXPECT_EQ(out, c.entered ? link + "\n" : "");
    // Typed, it is cd's to take or refuse: the kernel's rule decides.
    const bool cdEnters = chdir(link.c_str()) == 0;
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_TRUE(Run(Q({link}, "c/ww/rootwork"), nullptr, nullptr, cdEnters ? 0 : 1));
    if (cdEnters) {
      EXPECT_EQ(EndedIn(), link);
    }
    std::filesystem::remove_all(shared);
  }
}

// A link the person names is a directory on the way like any other: the
// next component is searched in it, and the hand-off names it as named,
// also when it leads out of every drive. The walk still never goes
// through a link it meets.
TEST_F(Program, ALinkNamedOnTheWayIsNamedAsTypedInEveryComponent) {
  temp_tree::TempTree outside({{'d', "far-real"}, {'d', "far-real/src"}});
  tree_.Add({'d', "c/home/user/data"});
  tree_.Add({'d', "c/home/user/data/store"});
  tree_.Add({'d', "c/home/user/data/store/proj-real"});
  tree_.Add({'d', "c/home/user/data/store/proj-real/src"});
  tree_.Add({'d', "c/home/user/work"});
  tree_.Add({'l', "c/home/user/work/proj", "../data/store/proj-real"});
  tree_.Add({'l', "c/home/user/work/far", outside.Path("far-real")});
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string ends;
  };
  const Case cases[] = {
      {"two components through a link", {"proj", "src"}, 0, "c/home/user/work/proj/src"},
      {"one path through it", {"proj/src"}, 0, "c/home/user/work/proj/src"},
      {"a DOS path through it", {"\\home\\user\\work\\proj\\src"}, 0,
       "c/home/user/work/proj/src"},
      {"through a link out of every drive", {"far", "src"}, 0, "c/home/user/work/far/src"},
      {"the walk does not go through one", {"*real", "src"}, 0,
       "c/home/user/data/store/proj-real/src"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_TRUE(Run(Q(c.arguments, "c/home/user/work"), nullptr, &err, c.status)) << err;
    EXPECT_EQ(EndedIn(), tree_.Path(c.ends));
  }
  // Entered first, then searched from, as the shell's $PWD names it.
  Launch launch = Q({"src"}, "c/home/user/work/proj");
  launch.environment["PWD"] = tree_.Path("c/home/user/work/proj");
  EXPECT_TRUE(Run(launch));
  EXPECT_EQ(EndedIn(), tree_.Path("c/home/user/work/proj/src"));
  // A walk from elsewhere finds the real one, never the one through the link.
  std::string out;
  EXPECT_TRUE(Run(Q({"--list", "src"}, "c/home/user"), &out));
  EXPECT_EQ(out, tree_.Path("c/home/user/data/store/proj-real/src") + "\n");
}

// Needs the right to mount: CI runs as root; elsewhere the test is skipped.
TEST_F(Program, NeverEntersAKernelFilesystem) {
  tree_.Add({'d', "c/kernel"});
  tree_.Add({'d', "c/kernel/sys"});  // proc has a directory sys too
  EXPECT_TRUE(Run(Q({"sys"})));
  ASSERT_EQ(EndedIn(), tree_.Path("c/kernel/sys"));  // plain, it is found
  pid_t child = fork();
  if (child == 0) {
    // A mount namespace of the child's own, so nothing outlives the test.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("proc", tree_.Path("c/kernel").c_str(), "proc", 0, nullptr) != 0) {
      _exit(77);
    }
    _exit(Run(Q({"sys"}), nullptr, nullptr, 1) && EndedIn() == tree_.Path("c/home/user") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount proc here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A hand-off file on a disk that is full, or that has room for only a part
// of the record, gives one line and status 2, and the file holds no record:
// a record cut short would read as a shorter one, whose first field may be
// whole. The disk is a tmpfs of two pages in a mount namespace of a child's
// own (CI runs as root; elsewhere the test is skipped). The record that
// needs more than the free page is that of a run from a deep directory of
// long names, up one level.
TEST_F(Program, AHandOffThatCannotBeWrittenWholeLeavesNoRecord) {
  std::string deep = "c/home/user";
  for (char name = 'a'; name < 'a' + 14; ++name) {
    tree_.Add({'d', deep += "/" + std::string(250, name)});
  }
  tree_.Add({'d', "disk"});
  struct Case {
    const char* name;
    size_t filled;  // bytes of the disk's 8,192 taken before q runs
    std::vector<std::string> arguments;
    std::string from;
  };
  const Case cases[] = {
      {"a full disk", 8192, {"documents"}, "c/home/user"},
      {"room for a part of the record", 4096, {}, deep},
  };
  const std::string disk = tree_.Path("disk");
  const std::string report = tree_.Path("report");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q(c.arguments, c.from);
    launch.environment["Q_CWD_FILE"] = disk + "/hand-off";
    pid_t child = fork();
    if (child == 0) {
      if (unshare(CLONE_NEWNS) != 0 ||
          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8192") != 0) {
        _exit(77);
      }
      std::ofstream(disk + "/hand-off");
      std::ofstream(disk + "/filler") << std::string(c.filled, 'x');
      struct stat filler;
      if (stat((disk + "/filler").c_str(), &filler) != 0 ||
          static_cast<size_t>(filler.st_size) != c.filled) {
        _exit(78);
      }
      QProcess q(launch);
      const q_process::Ending ending = q.Wait();
      struct stat handOff;
      const long size = stat((disk + "/hand-off").c_str(), &handOff) == 0 ? handOff.st_size : -1;
      std::ofstream(report) << (ending.exited ? ending.code : -1) << '\n'
                            << size << '\n'
                            << q.out() << q.err();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the disk could not be filled as the case needs";
    std::ifstream in(report);
    int code = 0;
    long size = 0;
    in >> code >> size;
    in.ignore(1);
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_EQ(code, 2);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(said.str(), "q: cannot write Q_CWD_FILE: No space left on device\n");
  }
}

// Under a file size limit that the record passes, the first write stores
// what the limit allows, the host path whole, and the next raises SIGXFSZ.
// q ends by that signal as any program does, or, where the signal is
// ignored, says so in one line with status 2; either way the file holds no
// record. The run goes up one level from three of 250 bytes: the host path
// is some 560 bytes, the record some 1,100, the limit 1,024.
TEST_F(Program, AFileSizeLimitLeavesNoRecordEither) {
  std::string deep = "c/home/user";
  for (char name : {'a', 'b', 'c'}) tree_.Add({'d', deep += "/" + std::string(250, name)});
  struct Case {
    const char* name;
    bool ignored;  // SIGXFSZ
  };
  const Case cases[] = {{"SIGXFSZ as it comes", false}, {"SIGXFSZ ignored", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q({}, deep);
    launch.fileSizeBytes = 1024;
    if (c.ignored) launch.ignored = {SIGXFSZ};
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    if (c.ignored) {
      EXPECT_TRUE(ending.exited);
      EXPECT_EQ(ending.code, 2);
      EXPECT_EQ(q.err(), "q: cannot write Q_CWD_FILE: File too large\n");
    } else {
      EXPECT_FALSE(ending.exited);
      EXPECT_EQ(ending.signal, SIGXFSZ);
    }
    struct stat handOff;
    ASSERT_EQ(stat(HandOffFile().c_str(), &handOff), 0);
    EXPECT_EQ(handOff.st_size, 0);
  }
}

TEST_F(Program, WithoutDrivesCIsHomeAndDIsTheRoot) {
  struct Case {
    const char* name;
    const char* home;  // in the tree; nullptr: HOME unset
    std::vector<std::string> arguments;
    std::string ends;
  };
  const Case cases[] = {
      {"c: from elsewhere goes home", "c/home/user", {"c:"}, tree_.Path("c/home/user")},
      {"d: is the root", "c/home/user", {"d:"}, "/"},
      {"without a home C is the root", nullptr, {"c:"}, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q(c.arguments, "d/games");
    launch.environment.erase("Q_DRIVES");
    if (c.home != nullptr) launch.environment["HOME"] = tree_.Path(c.home);
    EXPECT_TRUE(Run(launch));
    EXPECT_EQ(EndedIn(), c.ends);
  }
}

TEST_F(Program, ADrivesWalkSkipsAnotherDrivesRoot) {
  tree_.Add({'d', "c/home/user/Documents/aim"});
  Launch launch = Q({"aim", "/a"});
  launch.environment["Q_DRIVES"] = "C=" + tree_.Path("c/home/user") + ";D=" + tree_.Path("c");
  launch.input = "cc";
  std::string out;
  EXPECT_TRUE(Run(launch, &out, nullptr, 1));
  const std::string offer = tree_.Path("c/home/user/Documents/aim") + ">";
  ASSERT_NE(out.find(offer), std::string::npos) << out;
  EXPECT_EQ(out.find(offer), out.rfind(offer)) << out;
}

// Options, typed paths and statuses as a Linux command has them. `out` and
// `err` are what the stream begins with ("" nothing at all); `ends` is the
// directory handed over, in the tree unless it begins with "/", "-" when
// nothing is handed over.
TEST_F(Program, ReadsOptionsAndTypedPathsAsALinuxCommandDoes) {
  tree_.Add({'d', "c/home/user/-xdir"});
  tree_.Add({'d', "c/home/user/tmp"});
  tree_.Add({'d', "c/tmp"});
  tree_.Add({'d', "c/home/user/My Projects"});
  tree_.Add({'l', "c/home/user/docs", "Documents"});
  tree_.Add({'l', "c/lnk", "home/user/Documents"});
  std::ifstream bashFile(std::string(Q_CASES_DIR) + "/../../shell/q.bash", std::ios::binary);
  std::stringstream bash;
  bash << bashFile.rdbuf();
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    const char* from;
    int status;
    std::string out, err, ends;
  };
  // clang-format off
  const Case cases[] = {
      {"help", {"--help"}, {}, "c/home/user", 0, "Usage: q ", "", "-"},
      {"help, short", {"-h"}, {}, "c/home/user", 0, "Usage: q ", "", "-"},
      {"help before a bad option", {"--help", "-x"}, {}, "c/home/user", 0, "Usage: q ", "", "-"},
      {"the DOS help word is the host's help", {"/?"}, {}, "c/home/user", 0, "Usage: q ", "", "-"},
      {"the DOS help word, any case", {"/Help"}, {}, "c/home/user", 0, "Usage: q ", "", "-"},
      {"the DOS help with the DOS program's ways", {"/HELP"}, {{"Q_ORDER", "dos"}}, "c/home/user", 0, " \nQ - goes", "", "c/home/user"},
      {"--help with the DOS program's ways", {"--help"}, {{"Q_ORDER", "dos"}}, "c/home/user", 0, "Usage: q ", "", "-"},
      {"version", {"--version"}, {}, "c/home/user", 0, "q-chdir ", "", "-"},
      {"an unknown option", {"-x"}, {}, "c/home/user", 2, "", "q: unknown option -x", "-"},
      {"a bad option first", {"-x", "--help"}, {}, "c/home/user", 2, "", "q: unknown option", "-"},
      {"-- ends the options", {"--", "-x"}, {}, "c/home/user", 0, "", "", "c/home/user/-xdir"},
      {"the shell file, run by this program", {"--init", "bash"}, {}, "c/home/user", 0, "__q_init_program='" + std::filesystem::canonical(q_process::Program()).string() + "'\n" + bash.str(), "", "-"},
      {"no such shell", {"--init", "tcsh"}, {}, "c/home/user", 2, "", "q: --init: no shell", "-"},
      {"--init needs a shell", {"--init"}, {}, "c/home/user", 2, "", "q: --init needs", "-"},
      {"a hit", {"documents"}, {}, "c/home/user", 0, "", "", "c/home/user/Documents"},
      {"a miss", {"nowhere"}, {}, "c/home/user", 1, "", "q: no directory found for nowhere\n", "c/home/user"},
      {"a miss of one part ends where the run began", {"usr", "nothing"}, {}, "c/home/user", 1, "", "q: no directory found for nothing\n", "c/home/user"},
      {"a miss in a path names the part as typed", {"usr/Nothing"}, {}, "c/home/user", 1, "", "q: no directory found for Nothing\n", "c/home/user"},
      {"a miss in a DOS path names the part as typed", {"usr\\No where"}, {}, "c/home/user", 1, "", "q: no directory found for No where\n", "c/home/user"},
      {"drive by drive, a miss of one part leaves the parts before it entered", {"usr", "nothing"}, {{"Q_ORDER", "dos"}}, "c/home/user", 1, "", "q: no directory found for nothing\n", "c/usr"},
      {"an order that is neither near nor dos", {"usr"}, {{"Q_ORDER", "nearest"}}, "c/home/user", 2, "", "q: Q_ORDER=nearest: the orders are near (the default) and dos\n", "-"},
      {"no such drive", {"x:"}, {}, "c/home/user", 1, "", "q: no drive X:\n", "c/home/user"},
      {"an absolute path whatever the drives", {"/tmp"}, {}, "c/home/user", 0, "", "", "/tmp"},
      {"here before the root", {"tmp"}, {}, "c/home/user", 0, "", "", "c/home/user/tmp"},
      {"the root when not here", {"tmp"}, {}, "c/usr", 0, "", "", "c/tmp"},
      {"here before the root, in any case", {"TMP"}, {}, "c/home/user", 0, "", "", "c/home/user/tmp"},
      {"dot stays", {"."}, {}, "c/home/user", 0, "", "", "c/home/user"},
      {"dot dot goes up", {".."}, {}, "c/home/user", 0, "", "", "c/home"},
      {"./x from here", {"./Documents"}, {}, "c/home/user", 0, "", "", "c/home/user/Documents"},
      {"a ./x not here is searched for", {"./Documents"}, {}, "c/home", 0, "", "", "c/home/user/Documents"},
      {"../x from here", {"../user/Documents"}, {}, "c/home/user", 0, "", "", "c/home/user/Documents"},
      {"a blank belongs to the name", {"My Projects"}, {}, "c/home/user", 0, "", "", "c/home/user/My Projects"},
      {"a blank in a partial name", {"my proj"}, {}, "c/home", 0, "", "", "c/home/user/My Projects"},
      {"a link typed is entered as named", {"docs"}, {}, "c/home/user", 0, "", "", "c/home/user/docs"},
      {"up from a link as the shell named it", {".."}, {{"PWD", tree_.Path("c/lnk")}}, "c/lnk", 0, "", "", "c"},
      {"no name is up from a link too", {}, {{"PWD", tree_.Path("c/lnk")}}, "c/lnk", 0, "", "", "c"},
      {"a $PWD naming another directory is not taken", {".."}, {{"PWD", tree_.Path("c/usr")}}, "c/home/user", 0, "", "", "c/home"},
      {"back", {"-"}, {{"Q_OLDPWD", tree_.Path("d/games")}}, "c/home/user", 0, tree_.Path("d/games") + "\n", "", "d/games"},
      {"back without a previous directory stays, as a miss", {"-"}, {}, "c/home/user", 1, "", "q: no previous directory\n", "c/home/user"},
      {"back to one that is gone stays too", {"-"}, {{"Q_OLDPWD", tree_.Path("c/gone")}}, "c/home/user", 1, "", "q: " + tree_.Path("c/gone") + ": no such directory\n", "c/home/user"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q(c.arguments, c.from);
    for (const auto& [name, value] : c.environment) launch.environment[name] = value;
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, c.status);
    if (c.out.empty()) {
      EXPECT_EQ(q.out(), "");
    } else {
      EXPECT_EQ(q.out().rfind(c.out, 0), 0u) << q.out();
    }
    if (c.err.empty()) {
      EXPECT_EQ(q.err(), "");
    } else {
      EXPECT_EQ(q.err().rfind(c.err, 0), 0u) << q.err();
      EXPECT_EQ(q.err().find('\n'), q.err().size() - 1) << q.err();
    }
    const std::string ends = c.ends == "-"      ? "(no hand-off)"
                             : c.ends[0] == '/' ? c.ends
                                                : tree_.Path(c.ends);
    EXPECT_EQ(EndedIn(), ends);
  }
}

// q --list writes the matches as host paths, nearest first, and changes
// nothing: no hand-off, whatever the options.
TEST_F(Program, ListsTheMatchesAsHostPathsAndChangesNothing) {
  const std::string here = tree_.Path("c/home/user/semi;colon%");
  const std::string there = tree_.Path("d/semi;colon");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string outputTo;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {"a match", {"--list", "documents"}, "", 0, tree_.Path("c/home/user/Documents") + "\n", ""},
      {"every match, nearest first", {"--list", "semi"}, "", 0, here + "\n" + there + "\n", ""},
      {"a NUL after each", {"--list", "-0", "semi"}, "", 0, here + '\0' + there + '\0', ""},
      {"--null, after the pattern", {"--list", "semi", "--null"}, "", 0,
       here + '\0' + there + '\0', ""},
      {"at most one", {"--list", "--max", "1", "semi"}, "", 0, here + "\n", ""},
      {"at most one, joined", {"--max=1", "--list", "semi"}, "", 0, here + "\n", ""},
      {"a miss writes nothing", {"--list", "nowhere"}, "", 1, "", ""},
      {"a typo writes nothing", {"--list", "documnets"}, "", 1, "", ""},
      {"with --spelling, a typo its nearest spelling", {"--list", "--spelling", "documnets"}, "",
       0, tree_.Path("c/home/user/Documents") + "\n", ""},
      {"a walk's match", {"--list", "appl"}, "", 0,
       tree_.Path("c/usr/share/applications") + "\n", ""},
      {"no time: nothing", {"--list", "--time-limit", "0", "appl"}, "", 1, "", ""},
      {"no time: not even nearby", {"--list", "--time-limit=0", "semi"}, "", 1, "", ""},
      {"several components: where they lead", {"--list", "usr", "share"}, "", 0,
       tree_.Path("c/usr/share") + "\n", ""},
      {"output full", {"--list", "semi"}, "/dev/full", 2, "",
       "q: standard output: No space left on device\n"},
      {"no pattern", {"--list"}, "", 2, "", "q: --list needs a pattern"},
      {"a list's option alone", {"--max", "3", "semi"}, "", 2, "", "q: -0, --max, --time-limit and --spelling go"},
      {"at most none", {"--list", "--max", "0", "semi"}, "", 2, "", "q: --max needs"},
      {"no number", {"--list", "semi", "--max"}, "", 2, "", "q: --max needs"},
      {"no time as words", {"--list", "--time-limit", "soon", "semi"}, "", 2, "",
       "q: --time-limit needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch = Q(c.arguments);
    launch.outputTo = c.outputTo;
    QProcess q(launch);
    const q_process::Ending ending = q.Wait();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, c.status);
    EXPECT_EQ(q.out(), c.out);
    EXPECT_EQ(q.err().rfind(c.err, 0), 0u) << q.err();
    if (!c.err.empty()) {
      EXPECT_EQ(q.err().find('\n'), q.err().size() - 1) << q.err();
    }
    EXPECT_EQ(EndedIn(), "(no hand-off)");
  }
}

// Names beyond ASCII as people read them: either case, composed or
// decomposed, "?" one character. Arzte is stored decomposed; the walk would
// meet C:\USR's own first, so only the quick look's places find this one
// (a name begun with "*" as well as any other).
TEST_F(Program, MatchesNamesAsPeopleReadThem) {
  tree_.Add({'d', "c/home/user/A\xCC\x88rzte"});
  tree_.Add({'d', "c/home/user/caf\xC3\xA9"});
  tree_.Add({'d', "c/usr/\xC3\x9Crzte"});
  tree_.Add({'d', "c/usr/bad\xFFname"});
  struct Case {
    std::vector<std::string> arguments;
    const char* ends;
  };
  const Case cases[] = {
      {{"\xC3\xA4rzte"}, "c/home/user/A\xCC\x88rzte"},
      {{"\xC3\x84RZ"}, "c/home/user/A\xCC\x88rzte"},
      {{"?rzte"}, "c/home/user/A\xCC\x88rzte"},
      {{"*rzte"}, "c/home/user/A\xCC\x88rzte"},
      {{"CAF\xC3\x89"}, "c/home/user/caf\xC3\xA9"},
      {{"cafe\xCC\x81"}, "c/home/user/caf\xC3\xA9"},
      {{"BAD\xFF"}, "c/usr/bad\xFFname"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Launch launch = Q(c.arguments);
    launch.environment["Q_ORDER"] = "dos";  // the walk meets C:\USR before the home
    EXPECT_TRUE(Run(launch));
    EXPECT_EQ(EndedIn(), tree_.Path(c.ends));
  }
}

// The host's help is a Linux command's: usage, the names, the options, the
// statuses, each line within 79 columns of a terminal of 80.
TEST_F(Program, TheHelpIsALinuxCommandsWithinEightyColumns) {
  std::string out;
  ASSERT_TRUE(Run(Q({"--help"}), &out));
  for (const char* part : {"Usage: q ", "\nNames ", "\nOptions:\n", "\nExit status: "}) {
    EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;
  }
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // The drives' roots are the test's own long paths: the rest is the help's.
    if (line.rfind("Drives: ", 0) != 0) {
      EXPECT_LT(line.size(), 80u) << line;
    }
  }
  EXPECT_EQ(out.find("Q - goes"), std::string::npos);
}

// Casings beyond ASCII: a person typing plain letters finds the name where
// only case tells them apart (German sharp s, Greek final sigma, the
// Turkish dotted and dotless i, composed or decomposed), while an accent
// stays a letter of its own. Each typed name goes to where it lists first
// and --list writes the same; a name that fits none goes nowhere.
TEST_F(Program, FoldsCasingsSoPlainLettersFindTheName) {
  const std::string names = "c/home/user/names";
  tree_.Add({'d', names});
  for (const char* name : {"\xC4\xB0stanbul",            // İstanbul
                           "I\xC5\x9F\xC4\xB1k",           // Işık
                           "I\xCC\x87zmir",               // İzmir, decomposed
                           "Stra\xC3\x9F" "e",             // Straße
                           "\xCE\xA3\xCE\xB7\xCE\xBC\xCE\xB5\xCE\xB9\xCF\x8E\xCF\x83\xCE\xB5\xCE\xB9\xCF\x82",  // Σημειώσεις
                           "cafe\xCC\x81",                // café, decomposed
                           "\xC3\x84rzte"}) {             // Ärzte
    tree_.Add({'d', names + "/" + name});
  }
  struct Case {
    const char* typed;
    const char* found;  // under names/; nullptr: none
  };
  const Case cases[] = {
      {"istan", "\xC4\xB0stanbul"},
      {"ISTAN", "\xC4\xB0stanbul"},
      {"\xC4\xB0stan", "\xC4\xB0stanbul"},                 // İstan
      {"i\xC5\x9F\xC4\xB1k", "I\xC5\x9F\xC4\xB1k"},           // işık
      {"\xC4\xB1\xC5\x9F\xC4\xB1k", "I\xC5\x9F\xC4\xB1k"},   // ışık
      {"isik", nullptr},                                     // ş is not s
      {"izmir", "I\xCC\x87zmir"},
      {"\xC4\xB0zmir", "I\xCC\x87zmir"},                    // İzmir typed composed
      {"strasse", "Stra\xC3\x9F" "e"},
      {"STRA\xC3\x9F", "Stra\xC3\x9F" "e"},                  // STRAß
      {"stra\xE1\xBA\x9E" "e", "Stra\xC3\x9F" "e"},           // straẞe, the capital sharp s
      {"\xCF\x83\xCE\xB7\xCE\xBC", "\xCE\xA3\xCE\xB7\xCE\xBC\xCE\xB5\xCE\xB9\xCF\x8E\xCF\x83\xCE\xB5\xCE\xB9\xCF\x82"},  // σημ
      {"*\xCF\x83\xCE\xB5\xCE\xB9\xCF\x83", "\xCE\xA3\xCE\xB7\xCE\xBC\xCE\xB5\xCE\xB9\xCF\x8E\xCF\x83\xCE\xB5\xCE\xB9\xCF\x82"},  // *σεισ: ς is σ
      {"\xCF\x83\xCE\xB7\xCE\xBC\xCE\xB5\xCE\xB9\xCF\x89", nullptr},     // σημειω: ώ is not ω
      {"caf\xC3\xA9", "cafe\xCC\x81"},                       // café typed composed
      {"CAFE\xCC\x81", "cafe\xCC\x81"},
      {"cafe", nullptr},                                     // é is not e
      {"\xC3\xA4rzte", "\xC3\x84rzte"},
      {"arzte", nullptr},                                    // ä is not a
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Launch go = Q({c.typed}, names);
    go.environment["Q_DRIVES"] = "C=" + tree_.Path(names);
    EXPECT_TRUE(Run(go, nullptr, nullptr, c.found != nullptr ? 0 : 1));
    EXPECT_EQ(EndedIn(), tree_.Path(c.found != nullptr ? names + "/" + c.found : names));
    Launch list = Q({"--list", c.typed}, names);
    list.environment["Q_DRIVES"] = "C=" + tree_.Path(names);
    std::string out;
    EXPECT_TRUE(Run(list, &out, nullptr, c.found != nullptr ? 0 : 1));
    EXPECT_EQ(out, c.found != nullptr ? tree_.Path(names + "/" + c.found) + "\n" : "");
  }
}

// A name typed with its dot may name a hidden directory in the places
// nearby (C is the home here); the walk still never enters one.
// Typed with its dot, a hidden name is found wherever the walk lists, at its
// own distance; the walk enters a hidden directory as farther than it
// stands.
TEST_F(Program, ADottedNameFindsAHiddenDirectoryAtItsDistance) {
  tree_.Add({'d', "c/home/user/.config"});
  tree_.Add({'d', "c/home/user/.config/inside"});
  tree_.Add({'d', "c/home/user/.config/.within"});
  tree_.Add({'d', "c/home/user/Documents/.deep"});
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* ends;
  };
  const Case cases[] = {
      {{".config"}, 0, "c/home/user/.config"},
      {{".conf"}, 0, "c/home/user/.config"},
      {{".CONFIG"}, 0, "c/home/user/.config"},
      {{"config"}, 1, "d/games"},
      {{".deep"}, 0, "c/home/user/Documents/.deep"},
      {{"inside"}, 0, "c/home/user/.config/inside"},
      {{".within"}, 0, "c/home/user/.config/.within"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Launch launch = Q(c.arguments, "d/games");
    launch.environment["Q_DRIVES"] = "C=" + tree_.Path("c/home/user") + ";D=" + tree_.Path("d");
    EXPECT_TRUE(Run(launch, nullptr, nullptr, c.status));
    EXPECT_EQ(EndedIn(), tree_.Path(c.ends));
  }
}

// An offer names the host path of its directory, whole, however long; DOS
// cut its line at 77 characters.
TEST_F(Program, AnOfferNamesTheHostPathWhole) {
  const std::string x = "c/home/user/" + std::string(60, 'x');
  const std::string y = x + "/" + std::string(60, 'y');
  const std::string deep = y + "/target";
  for (const std::string& dir : {x, y, deep}) tree_.Add({'d', dir});
  Launch launch = Q({"targ", "/a"});
  launch.input = "\n";
  std::string out;
  EXPECT_TRUE(Run(launch, &out));
  EXPECT_NE(out.find("\n" + tree_.Path(deep) + "> \n"), std::string::npos) << out;
  EXPECT_EQ(EndedIn(), tree_.Path(deep));
}

}  // namespace

// The seam: the low-level calls that every platform provides.
//
// Q is one portable core over three platforms. From the top of each build
// down (docs/DESIGN.md tells more):
//
//   programs/q/                q: start-up and main, where it starts, the shell
//                              files it prints
//   programs/simulated/        the tests' program: runs the core on the machine
//   programs/dos/              Q.COM's entry and start-up
//   core/driver/               RunCommand: tail, fast paths, split, banner,
//                              components, help
//   core/search/               the scan of one directory and the name rule
//                              (directory_scan); where to look, in which order
//                              (search_plan)
//   core/services/             GetCurrentDirectory, ChangeDirectory, FindFirst,
//                              FindNext, WriteLine, the fatal report
//   core/record/               SearchState, the one record of the run
//   core/seam/                 this header, and the walk's queue
//   core/text/                 counted byte strings and pooled tables of them
//   platforms/dos/             Q.COM: interrupts, ends, traps, the .COM layout
//   platforms/emulated/        a DOS machine written once over a storage
//   platforms/emulated/memory/ in-memory storage and scripted console (tests)
//   platforms/emulated/posix/  host directories as drives, the terminal, the
//                              read-ahead, the live count, the ends and hand-off
//
// Each layer calls only those below it, and an include runs down them too;
// the platform's code never calls the core back.
//
// The portable services (DirService, FindEntry, WriteLine) and the driver call
// these and nothing else of the platform. Each platform folder under platforms/
// implements all of them, and a build links exactly one platform, so the
// choice is the linker's and no call goes through a table of pointers.
//
// Freestanding.
#pragma once

#include "core/text/text.h"

// Directory request (get current 1, change 2, make 3, remove 4). `drive` comes
// back as the current drive after every request; `path` is NUL-terminated
// going in and is written in place for code 1. See DirService.
void DosDirCall(int16_t& op, int16_t& drive, Text& path, int16_t& result);

// Find first (op 1) or next (op 2) of the NUL-terminated `spec`; writes the 13
// bytes of the name field over `entryName` and the attribute byte of the entry
// into `attribute`. See FindEntry. Every caller takes subdirectories alone, so
// a platform may pass over entries without the directory bit (Q.COM does: a
// find next costs it less than a trip through the core).
void DosFindCall(Text& spec, int16_t& attribute, Text& entryName, int16_t& op, int16_t& result);

// Whether the finds that follow must deliver the entries "." and "..": the
// core tells it before it searches for a component, false when the
// component's pattern fits neither and a walk could only pass over them
// (they are never walked). Told false, a platform may pass over them inside
// its find call as it passes over plain files (Q.COM does: a third of the
// entries a walk lists are these two); told true, it delivers them.
void DotEntriesWanted(bool wanted);

// The walk has queued directory `name` (`nameLength` bytes) of the directory
// `parent` (`parentLength` bytes: names joined by "\", none for the root) of
// `drive`: it lists it after every directory queued before it and before
// any queued after. A platform that reads directories ahead of the walk
// reads exactly these, in this order, and knows no rule of its own about
// which; DOS and the simulated machine do nothing.
void DirectoryQueued(int16_t drive, const uint8_t* parent, uint16_t parentLength,
                     const uint8_t* name, uint16_t nameLength);

// The walk that goes nearest first has queued `path` (`length` bytes, none
// for the root) of `drive`, which is no subdirectory of the directory it
// listed last: the parent of an ancestor it listed, or a drive's root met at
// its distance. As for DirectoryQueued, it lists it after every directory
// queued before it.
void PlaceQueued(int16_t drive, const uint8_t* path, uint16_t length);

// The walk that goes nearest first has set aside directory `name` of
// `parent` (as DirectoryQueued names it), a subdirectory of the directory it
// listed last, to queue later as farther than it stands; PlaceQueued names
// it when it is queued. The platform may keep what it knows of it till then.
void DirectoryWaits(int16_t drive, const uint8_t* parent, uint16_t parentLength,
                    const uint8_t* name, uint16_t nameLength);

// The walk that goes nearest first met `path` (`length` bytes, "C:\A\B"), the
// nearest name a letter or two from the one it looks for: the platform may
// name it should the walk find nothing. Length 0 forgets it (a walk
// begins). DOS never tells.
void NearSpelling(const uint8_t* path, uint16_t length);

// Searching nearest first, the drives are parts of one tree: on the host C
// (= $HOME) is a directory of D (= /); in the simulated machine each drive's
// root hangs below one top that no drive holds. OuterPlace names directory
// `path` of `drive` (as get-current writes it) from the drive that holds it
// nearest that tree's top, so that the walk meets each directory once and by
// one name. StepsToRoot tells how many steps through the tree lead from such
// a place to the root of drive `to`; -1 when the walk meets that root on its
// way anyway (it is the place's own drive, or lies within another drive) or
// there is no drive `to`. DOS never asks.
void OuterPlace(int16_t& drive, Text& path);
int32_t StepsToRoot(int16_t drive, const Text& path, int16_t to);

// Which way the searches go. kDriveByDrive: the places around the current
// directory, then every drive walked from its root, C first; a component
// found nowhere is passed over; "*" after the first character stands for one
// character or none. kNearestFirst: one walk through the tree from the
// current directory, nearest by steps first (up to a common ancestor, then
// down; the drives parts of one tree), an exact name first at each
// distance; a component found nowhere ends the run; "*" fits any run and "?"
// one character, as shells read them. DOS and the simulated machine keep
// kDriveByDrive (a test may choose the other); the host takes kNearestFirst
// unless told otherwise. kNearestBelow: as kNearestFirst, within the current
// directory's subtree only (the host, where a typed path anchors the search
// in the part of it that exists). Asked once, at the start of the run.
enum class SearchPlan : uint8_t { kDriveByDrive, kNearestFirst, kNearestBelow };
SearchPlan ChosenSearchPlan();

// The walk is about to list `directory` (`length` bytes: a queue entry, names
// joined by "\", none for the root) of `drive`; called once for each
// directory it lists, the roots included. The host counts these and, in a
// long walk, shows where the walk is; DOS and the simulated machine show
// nothing.
void WalkListing(int16_t drive, const uint8_t* directory, uint16_t length);

// Writes the text to standard output, byte for byte, unchanged.
void DosWriteText(const Text& text);

// The key waiting in the keyboard buffer, left there: 0 none, 1..255 its
// character code, -1..-255 minus the scan code of a key without a character.
int16_t PeekKey();

// True when Esc, Ctrl-C or Ctrl-Break waits anywhere in the keyboard
// buffer, also behind other keys: the first of them is taken out, and every
// other key stays where it was, in order, for the next program or prompt.
// False, and nothing taken, when none waits. The walk asks before each
// directory it lists.
bool TakeStopKey();

// Takes one keystroke, without echo, as a one-character text (character 0
// for a key without a character code). At the end of redirected standard
// input the program ends as EndProgram ends it.
void ReadKey(Text& key);

// The character code of the highest drive letter that can be selected
// counting up from the current drive; the current drive is unchanged.
int16_t ProbeLastDrive();

// The command tail, leading blanks removed, a to z upper-cased.
void CommandTail(Text& tail);

// The byte that stands between two arguments in the command tail and
// separates components, as "\" does. On DOS the tail is one line of text
// and it is the blank; the host passes each argument as one path and joins
// them with the unit separator (31), which no name a path carries holds, so
// a blank belongs to the name it stands in.
uint8_t ArgumentSeparator();

// Puts back what the start-up took over and ends the process. On DOS and the
// simulated machine the exit code (the errorlevel a batch file tests) is
// that of the outcomes noted (ErrorLevelOf), 0 when none was; the host
// gives its own statuses.
[[noreturn]] void EndProgram();

// The number of bytes (1 to `length`, `length` at least 1) of the character
// that begins at `bytes`, so that "?" fits one character. DOS: one byte; the
// host: a UTF-8 sequence where one stands.
uint16_t CharacterLength(const uint8_t* bytes, uint16_t length);

// True when the platform hides a name because it begins with "." (the
// host), so that a name typed with its dot may be found among the hidden
// directories of the places nearby. DOS: false.
bool HidesDottedNames();

// Writes the prompt of an offer for the absolute path `path` ("C:\DOC") in
// the platform's own form of a path, whole, and answers true; false when the
// platform shows the DOS form, which the caller then writes itself.
bool WriteOfferPrompt(const Text& path);

// Why a run ends short of where it was asked to go. DOS and the simulated machine end silently
// and tell it by their exit code (ErrorLevelOf; the simulated machine also records it for tests);
// the host turns it into its exit status and one line on standard error.
// kNotAllSearched: found nowhere by a walk whose queue had to leave
// directories out for want of memory, so "not there" is not known (DOS
// only: the host's queue grows as far as memory goes, and then ends the run).
enum class Outcome : uint8_t { kNotFound, kNoUsableDrive, kAborted, kCancelled, kNotAllSearched };
// `subject` names what was not found / the drive letter typed; may be empty.
void NoteOutcome(Outcome outcome, const Text& subject);

// The errorlevel that DOS and the simulated machine end with after a run
// that noted `outcome`: 1, so that a batch file tells a miss, a stopped
// walk, offers all passed over or a drive that is not there from a change
// of directory (0); 2 for a miss of a walk that left directories out. Of
// several outcomes the highest wins.
constexpr uint8_t ErrorLevelOf(Outcome outcome) {
  return outcome == Outcome::kNotAllSearched ? 2 : 1;
}

// True when standard input and standard output are both the console: the
// fatal report then asks for a key before the program ends.
bool BothHandlesAreConsole();

// The code segment of the running program, for the fatal report's address.
uint16_t CodeSegment();

// SearchState: the one record of the whole run, and the operations' shared ground.
//
// Every operation of the program works on the single instance `state`, in the
// manner of a module with global variables: operations take no arguments and
// report success through flags such as `found`. The record is plain data, so
// it lives in zero-filled storage and needs no constructor: all integers start
// at 0, flags clear, texts empty.
//
// No operation keeps a Text on its own stack frame (a Text is kTextCapacity
// bytes and DOS gives the whole program a 2 KB stack); scratch texts are
// fields here.
//
// Freestanding.
#pragma once

#include "core/seam/directory_queue.h"
#include "core/text/text.h"

using DriveNumber = int16_t;    // 1 = A ... 26 = Z; 0 in a request means the current drive
using ServiceResult = int16_t;  // 0 success; 1..255 critical-error code; 256 + n DOS error n

constexpr uint16_t kPartSlots = 101;
constexpr uint16_t kSearchSlots = 27;
constexpr uint8_t kRootTextCapacity = 4;

// A search slot's spec prefix: "", "..\", "\" or "X:\".
struct RootText {
  uint8_t length;
  uint8_t bytes[kRootTextCapacity];
};

struct SearchState {
  // Command and components.
  bool allMode;
  DriveNumber lastDrive;
  Text driveLetters;
  Text commandText;
  TextTable<kPartSlots, kPartsPoolBytes> parts;
  int16_t partCount;
  int16_t partLimit;
  Text pattern;
  bool anywhere;
  bool nearestFirst;  // the platform's SearchPlan is kNearestFirst or kNearestBelow
  bool belowOnly;     // it is kNearestBelow: the walk never steps up

  // Start position.
  DriveNumber startDrive;
  DriveNumber namedDrive;  // the drive a prefix named, 0 without one: walked first
  // The paths offered so far, the first being startDir: as many as the pool
  // holds, so that no path is ever offered twice.
  TextStack<kOfferedPoolBytes> offeredPaths;
  int32_t offeredCount;
  bool offersEnded;  // the pool could keep no more: the offers end as after the last

  // Search.
  Text mask;
  DriveNumber driveTable[kSearchSlots];
  RootText rootTable[kSearchSlots];
  int16_t driveIndex;
  Text root;
  Text dirPrefix;
  int32_t nameCount;  // subdirectories the last scan saw, "." and ".." included
  bool queueNames;    // the scan queues the names it sees, below dirQueue.front
  bool takeHidden;    // finds take hidden directories too: a dotted name's quick look on the host
  DirectoryQueue<QueueRingStorage> dirQueue;
  int32_t queueLength;  // number of the last entry appended to dirQueue
  bool walkDropped;     // this component's walks left a directory out: the queue was full
  bool found;

  // The walk through the tree nearest first (nearestFirst): its entries
  // name their drive ("C:" for a root, "C:\A\B" below it).
  Text walkedSubtree;    // where the walk began, "X:" and the path; its ancestors are its beginnings
  uint16_t skipStart;    // while an ancestor is listed: walkedSubtree's bytes from skipStart,
  uint16_t skipLength;   // skipLength of them, name the child walked already (0: none)
  bool deferLonger;      // matches that only begin with or contain the pattern wait
  bool entriesNameDrive; // the queue's entries begin with their drive
  bool spellingSought;   // no name near the pattern's spelling met yet
  bool walkHidden;       // the walk enters hidden directories too, as farther than they stand
  int32_t levelEnd;      // the number of the last entry as far from the start as the one listed
  int32_t ancestorEntry; // the number of the entry that is the next ancestor, 0 none
  int16_t rootSteps[kSearchSlots];  // by drive: steps to its root, met at that distance; -1 not so
  TextTable<kLaterSlots, kLaterPoolBytes> laterMatches;  // the level's waiting matches

  // Service request.
  int16_t op;
  DriveNumber drive;
  Text path;
  ServiceResult result;
  int16_t attribute;
  Text entryName;
  Text spec;
  // Bytes at the start of spec that the next find first keeps: the walk
  // sets it when the last find's path was made from the same root and a
  // mask that began as this one does, and the find first takes it back to 0.
  uint16_t specKept;

  // Console.
  Text lineText;
  bool noNewline;
  Text answer;

  // Scratch texts of the operations (see the note at the top).
  Text startDir;   // the first of offeredPaths, for plain comparisons
  Text heldPath;   // TakeMatch: the absolute path of a relative match
  Text returnDir;  // TakeMatch: where the trial change returns to
  Text workText;   // WriteLine: the cut text and its line end
};

extern SearchState state;

// Whether this run searches nearest first (the platform's SearchPlan). A
// platform that never does (Q.COM: kNearestFirstBuilt) leaves the plan's code
// out of the program, since every use of it is behind this.
inline bool NearestFirst() { return kNearestFirstBuilt && state.nearestFirst; }
// A walk that widens outward is under way: its longer matches wait.
inline bool DeferringLonger() { return NearestFirst() && state.deferLonger; }

// Empties the record as at program start; the pools' limits are kept.
void ResetSearchState();

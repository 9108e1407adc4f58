// The one SearchState of the run.
#include "core/record/search_state.h"

// Holds the run's global record in static storage and brings it back to a starting state on
// request. Zero fill alone is not that state, since rootSteps needs -1. The three pool limits are
// read first and written back last, so limits set beforehand outlive a reset.
SearchState state;

void ResetSearchState() {
  // Field by field rather than one fill of the record: the queue's ring alone
  // is megabytes on the host, and its bytes mean nothing until appended.
  const uint32_t partsLimit = state.parts.limit;
  const uint32_t offeredLimit = state.offeredPaths.limit;
  const uint32_t queueLimit = state.dirQueue.limit;
  state.allMode = false;
  state.lastDrive = 0;
  Clear(state.driveLetters);
  Clear(state.commandText);
  ClearTable(state.parts);
  state.partCount = 0;
  state.partLimit = 0;
  Clear(state.pattern);
  state.anywhere = false;
  state.nearestFirst = false;
  state.belowOnly = false;
  state.startDrive = 0;
  state.namedDrive = 0;
  ClearStack(state.offeredPaths);
  state.offeredCount = 0;
  state.offersEnded = false;
  Clear(state.mask);
  for (uint16_t i = 0; i < kSearchSlots; ++i) {
    state.driveTable[i] = 0;
    // The old bytes stay, so a slot must be read by its length.
    state.rootTable[i].length = 0;
  }
  state.driveIndex = 0;
  Clear(state.root);
  Clear(state.dirPrefix);
  state.nameCount = 0;
  state.queueNames = false;
  ClearQueue(state.dirQueue);
  // Entries are numbered from 1, so 0 means none appended; it restarts together with the queue.
  state.queueLength = 0;
  state.found = false;
  Clear(state.walkedSubtree);
  state.skipStart = 0;
  state.skipLength = 0;
  state.deferLonger = false;
  state.entriesNameDrive = false;
  state.spellingSought = false;
  state.walkHidden = false;
  state.levelEnd = 0;
  state.ancestorEntry = 0;
  // 0 would read as a root no steps away. Slots go by drive number, so Z uses slot 26 of 27.
  for (uint16_t i = 0; i < kSearchSlots; ++i) state.rootSteps[i] = -1;
  ClearTable(state.laterMatches);
  state.op = 0;
  state.drive = 0;
  Clear(state.path);
  state.result = 0;
  state.attribute = 0;
  Clear(state.entryName);
  Clear(state.spec);
  // Left over, this count would make the next find keep bytes of an emptied spec.
  state.specKept = 0;
  Clear(state.lineText);
  state.noNewline = false;
  Clear(state.answer);
  Clear(state.startDir);
  Clear(state.heldPath);
  Clear(state.returnDir);
  Clear(state.workText);
  state.parts.limit = partsLimit;
  state.offeredPaths.limit = offeredLimit;
  // A limit of 0 stays 0, which QueueRingSize reads as the ring's whole capacity.
  state.dirQueue.limit = queueLimit;
}

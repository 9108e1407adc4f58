// The search plan: where to look for one component, and in which order.
//
// SearchComponent looks first around the current position (QuickLook), then
// walks every drive from C breadth-first (DeepSearch, SearchTree), or, when
// the platform searches nearest first, makes one walk through the tree from
// the current directory, nearest by steps first (WalkOutward). It returns
// when the component was entered in multi-component mode (found set) or was
// found nowhere; in single and offer-all modes a match ends the program.
//
// Freestanding.
#pragma once

void SearchComponent();

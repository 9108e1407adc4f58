// The command driver: the program's entry point and all control above the
// directory search. Every way through it ends the program through EndProgram.
//
// Freestanding.
#pragma once

#include <stdint.h>

// Start-up (after the platform's own checks), fast paths, split, banner and
// the component loop. Never returns.
[[noreturn]] void RunCommand();

void SplitComponents();
[[noreturn]] void ShowHelp();
// Steps 2 and 3 of the start: lastDrive from ProbeLastDrive, driveLetters
// from it. The help screen reads them.
void LearnLastDrive();

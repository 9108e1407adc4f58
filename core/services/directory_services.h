// DirService and FindEntry: the directory and find requests of the program,
// carried in the service-request fields of `state` (op, drive, path, result;
// root, mask, spec, attribute, entryName for finds).
//
// Contract: neither writes text or ends the process; every failure comes back
// as a nonzero `result`, and callers test only for 0.
//
// Freestanding.
#pragma once

// op 1: `path` := the current directory of `drive` (0 = current drive),
// without drive or leading "\", "" at a root and after a failure.
// op 2: select `drive` when nonzero, then change to `path`.
// After every request `drive` holds the current drive.
void DirService();

// op 1: first entry of `root` + `mask` with attribute 16 asked for; op 2: the
// next one. Writes `spec`, `attribute`, `entryName` and `result`.
void FindEntry();

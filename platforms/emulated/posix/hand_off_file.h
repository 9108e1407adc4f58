// The file through which q hands its result to the shell function that ran
// it (Q_CWD_FILE).
//
// Contract: the file is opened once, at start-up, before the walk, and
// written once, at the end. It is used only when it already exists as a
// regular file of the user's: a name that an attacker or a slip can point
// elsewhere (a link to a file worth keeping, a FIFO nobody reads, a device,
// someone else's file) must neither hang q nor have anything written to it.
#pragma once

#include <string>

namespace hand_off_file {

// Opens `name` for the hand-off without following a link, without waiting
// and without creating it, and checks on the open file that it is a regular
// file owned by the user. The descriptor, or -1 with a one-line reason in
// `error`.
int Open(const char* name, std::string& error);

// Replaces the whole content of the file open on `fd` with `record`, and
// closes it. False, with a one-line reason in `error`, when that fails.
bool Write(int fd, const std::string& record, std::string& error);

}  // namespace hand_off_file

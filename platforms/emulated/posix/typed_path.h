// A typed path read as cd reads it: from the shell's logical directory,
// through symbolic links, "." and ".." taken by the name as typed.
//
// Contract: Lexical is a pure function; the others look at the file system
// and follow links.
#pragma once

#include <string>
#include <vector>

namespace typed_path {

// The shell's logical working directory: `pwd` (its $PWD) when that is an
// absolute path naming the same directory as `real`, else `real`.
std::string LogicalWorkingDirectory(const char* pwd, const std::string& real);

// `typed` from `from`: an absolute path as it stands, any other joined to
// `from`; then "." and empty components dropped and each ".." taking away
// the name before it, as cd does by default. "/" for anything above the
// root.
std::string Lexical(const std::string& from, const std::string& typed);

// True when `path` names a directory, following links.
bool IsDirectory(const std::string& path);

// True when `path` names a directory that cd could enter.
bool CanEnter(const std::string& path);

// True when `typed` is written as a host path: it begins with "/", "~/",
// "./" or "../" (or is "~", "." or "..").
bool WrittenAsPath(const std::string& typed);

// The longest beginning of the absolute path `path` (as Lexical makes it)
// that names a directory cd could enter; the names after it in `rest`.
std::string LongestEntered(const std::string& path, std::vector<std::string>& rest);

}  // namespace typed_path

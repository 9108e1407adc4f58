// Typed paths as cd reads them.
#include "typed_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace typed_path {

std::string LogicalWorkingDirectory(const char* pwd, const std::string& real) {
  if (pwd == nullptr || pwd[0] != '/') return real;
  // Device and inode are compared, not text, so a pwd that runs through a symbolic link still
  // matches real.
  struct stat logical, physical;
  if (stat(pwd, &logical) != 0 || stat(real.c_str(), &physical) != 0) return real;
  if (logical.st_dev != physical.st_dev || logical.st_ino != physical.st_ino) return real;
  // A $PWD with "." or ".." in it is not the shell's own.
  if (Lexical("/", pwd) != pwd) return real;
  return pwd;
}

std::string Lexical(const std::string& from, const std::string& typed) {
  // A doubled slash, as when from is "/", does no harm: the loop drops empty names.
  const std::string whole = !typed.empty() && typed[0] == '/' ? typed : from + "/" + typed;
  std::vector<std::string> names;
  size_t at = 0;
  while (at <= whole.size()) {
    size_t end = whole.find('/', at);
    if (end == std::string::npos) end = whole.size();
    const std::string name = whole.substr(at, end - at);
    at = end + 1;
    if (name.empty() || name == ".") continue;
    // At the root there is nothing to pop, so "/a/../../b" gives "/b".
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  std::string path;
  for (const std::string& name : names) path += "/" + name;
  return path.empty() ? "/" : path;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CanEnter(const std::string& path) {
  // X_OK on a directory means search permission; an executable file has it too, hence the
  // directory test first.
  return IsDirectory(path) && access(path.c_str(), X_OK) == 0;
}

bool WrittenAsPath(const std::string& typed) {
  for (const char* begins : {"/", "~/", "./", "../"}) {
    if (typed.rfind(begins, 0) == 0) return true;
  }
  return typed == "~" || typed == "." || typed == "..";
}

std::string LongestEntered(const std::string& path, std::vector<std::string>& rest) {
  rest.clear();
  std::string longest = path;
  // Cuts names off the end until cd could enter what is left: "/usr/nope/x" gives "/usr" with rest
  // "nope", "x". "/" ends the loop untested, and path must be absolute so that rfind finds a
  // slash.
  while (longest != "/" && !CanEnter(longest)) {
    const size_t cut = longest.rfind('/');
    rest.insert(rest.begin(), longest.substr(cut + 1));
    // A cut at 0 keeps the root's slash: "/nope" becomes "/", not empty.
    longest.erase(cut == 0 ? 1 : cut);
  }
  return longest;
}

}  // namespace typed_path

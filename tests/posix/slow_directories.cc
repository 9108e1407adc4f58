// A slow disk for the tests, loaded into q with LD_PRELOAD: opening a
// directory whose path holds "/slow" takes 60 ms more, so a walk of a few
// such directories outlasts the half second after which q shows its live
// count. Only the time is changed, never an answer.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>

namespace {

using OpenCall = int (*)(const char*, int, ...);

void WaitIfSlow(const char* path, int flags) {
  if ((flags & O_DIRECTORY) == 0 || path == nullptr || strstr(path, "/slow") == nullptr) return;
  struct timespec wait = {0, 60 * 1000 * 1000};
  while (nanosleep(&wait, &wait) != 0) {
  }
}

int Forward(const char* name, const char* path, int flags, va_list more) {
  static OpenCall real[2] = {nullptr, nullptr};
  const int which = strcmp(name, "open") == 0 ? 0 : 1;
  if (real[which] == nullptr) real[which] = reinterpret_cast<OpenCall>(dlsym(RTLD_NEXT, name));
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) mode = va_arg(more, mode_t);
  WaitIfSlow(path, flags);
  return real[which](path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const int fd = Forward("open", path, flags, more);
  va_end(more);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const int fd = Forward("open64", path, flags, more);
  va_end(more);
  return fd;
}

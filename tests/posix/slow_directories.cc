// A slow disk for the tests, loaded into q with LD_PRELOAD: opening a
// directory whose path holds "/slow" takes 60 ms more (SLOW_DIRECTORIES_MS
// when that is set), so a walk of a few such directories outlasts the half
// second after which q shows its live count. Only the time is changed,
// never an answer. A directory opened from another (openat) is judged by
// the whole path, that of the other first.
//
// Where SLOW_DIRECTORIES_GATE names a FIFO, the first directory named
// "gate" is a gate: its open waits until a writer has opened that FIFO and
// closed it again, and for ever when none does. A test then knows where q
// stands (q holds the FIFO open to read) for as long as it needs, instead
// of hoping that a walk lasts long enough.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

using OpenCall = int (*)(const char*, int, ...);

void WaitIfSlow(const char* path, int flags) {
  if ((flags & O_DIRECTORY) == 0 || path == nullptr || strstr(path, "/slow") == nullptr) return;
  const char* asked = getenv("SLOW_DIRECTORIES_MS");
  const long ms = asked != nullptr ? atol(asked) : 60;
  struct timespec wait = {ms / 1000, (ms % 1000) * 1000 * 1000};
  while (nanosleep(&wait, &wait) != 0) {
  }
}

bool NamesTheGate(const char* path) {
  size_t length = strlen(path);
  while (length > 1 && path[length - 1] == '/') --length;
  return length >= 5 && strncmp(path + length - 5, "/gate", 5) == 0;
}

// The FIFO is opened and read with the calls themselves, so that nothing
// here comes back through this file's own open.
void WaitAtGate(const char* path, int flags) {
  static std::atomic<bool> passed{false};
  const char* gate = getenv("SLOW_DIRECTORIES_GATE");
  if (gate == nullptr || (flags & O_DIRECTORY) == 0 || path == nullptr || !NamesTheGate(path) ||
      passed.exchange(true)) {
    return;
  }
  const int saved = errno;
  long fifo = -1;
  // A signal handled while q waits here leaves it waiting.
  do {
    fifo = syscall(SYS_openat, AT_FDCWD, gate, O_RDONLY | O_CLOEXEC);
  } while (fifo < 0 && errno == EINTR);
  if (fifo >= 0) {
    char byte = 0;
    long got = 0;
    do {
      got = syscall(SYS_read, static_cast<int>(fifo), &byte, 1);
    } while (got > 0 || (got < 0 && errno == EINTR));
    syscall(SYS_close, static_cast<int>(fifo));
  }
  errno = saved;
}

int Forward(const char* name, const char* path, int flags, va_list more) {
  static OpenCall real[2] = {nullptr, nullptr};
  const int which = strcmp(name, "open") == 0 ? 0 : 1;
  if (real[which] == nullptr) real[which] = reinterpret_cast<OpenCall>(dlsym(RTLD_NEXT, name));
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) mode = va_arg(more, mode_t);
  WaitIfSlow(path, flags);
  WaitAtGate(path, flags);
  return real[which](path, flags, mode);
}

// A path opened from the directory `dir`, judged by the whole of it.
void WaitAt(int dir, const char* path, int flags) {
  if (path == nullptr) return;
  char whole[8192] = "";
  if (path[0] != '/' && dir != AT_FDCWD) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    const ssize_t length = readlink(link, whole, sizeof whole - 1);
    whole[length > 0 ? length : 0] = 0;
  }
  strncat(whole, "/", sizeof whole - strlen(whole) - 1);
  strncat(whole, path, sizeof whole - strlen(whole) - 1);
  WaitIfSlow(whole, flags);
  WaitAtGate(whole, flags);
}

using OpenAtCall = int (*)(int, const char*, int, ...);

int ForwardAt(const char* name, int dir, const char* path, int flags, va_list more) {
  static OpenAtCall real[2] = {nullptr, nullptr};
  const int which = strcmp(name, "openat") == 0 ? 0 : 1;
  if (real[which] == nullptr) real[which] = reinterpret_cast<OpenAtCall>(dlsym(RTLD_NEXT, name));
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) mode = va_arg(more, mode_t);
  WaitAt(dir, path, flags);
  return real[which](dir, path, flags, mode);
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

extern "C" int openat(int dir, const char* path, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const int fd = ForwardAt("openat", dir, path, flags, more);
  va_end(more);
  return fd;
}

extern "C" int openat64(int dir, const char* path, int flags, ...) {
  va_list more;
  va_start(more, flags);
  const int fd = ForwardAt("openat64", dir, path, flags, more);
  va_end(more);
  return fd;
}

// openat2 has no wrapper of its own in the C library: q makes the call
// through syscall(), which is judged here as openat is. q's calls take at
// most four arguments; five are passed on, all that come in registers, so
// that none is read from a caller's stack that holds none.
extern "C" long syscall(long number, ...) {
  using SyscallCall = long (*)(long, ...);
  static SyscallCall real = nullptr;
  if (real == nullptr) real = reinterpret_cast<SyscallCall>(dlsym(RTLD_NEXT, "syscall"));
  va_list more;
  va_start(more, number);
  long a[5];
  for (long& each : a) each = va_arg(more, long);
  va_end(more);
#ifdef SYS_openat2
  if (number == SYS_openat2) {
    WaitAt(static_cast<int>(a[0]), reinterpret_cast<const char*>(a[1]), O_DIRECTORY);
  }
#endif
  return real(number, a[0], a[1], a[2], a[3], a[4]);
}

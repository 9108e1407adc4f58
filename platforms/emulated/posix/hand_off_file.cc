// Opening and writing the hand-off file without trusting what its name names.
#include "hand_off_file.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hand_off_file {

int Open(const char* name, std::string& error) {
  // O_NONBLOCK: opening a FIFO without a reader, or a device that waits for
  // a carrier, fails or returns at once instead of blocking. O_NOCTTY: a
  // terminal named here does not become ours.
  const int fd = open(name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (fd < 0) {
    // Said by what the name is, where it is something: "No such device or
    // address" would not tell a person that a FIFO was refused.
    const char* wrong = strerror(errno);
    if (lstat(name, &st) == 0) {
      wrong = S_ISLNK(st.st_mode) ? "a symbolic link" : "not a regular file";
    }
    error = std::string("Q_CWD_FILE ") + name + ": " + wrong;
    return -1;
  }
  const char* wrong = nullptr;
  if (fstat(fd, &st) != 0) {
    wrong = strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    wrong = "not a regular file";
  } else if (st.st_uid != geteuid()) {
    wrong = "not the user's own file";
  }
  if (wrong != nullptr) {
    error = std::string("Q_CWD_FILE ") + name + ": " + wrong;
    close(fd);
    return -1;
  }
  return fd;
}

bool Write(int fd, const std::string& record, std::string& error) {
  // Under a file size limit that the record passes, the write that meets
  // the limit would end q by SIGXFSZ with the record's start in the file.
  // Held back, the signal lets the write fail as on a full disk; it ends q
  // once the file is emptied (where it is not ignored).
  sigset_t fileSize, before;
  sigemptyset(&fileSize);
  sigaddset(&fileSize, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &fileSize, &before);
  int cause = ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0 ? 0 : errno;
  size_t done = 0;
  while (cause == 0 && done < record.size()) {
    const ssize_t wrote = write(fd, record.data() + done, record.size() - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote == 0 || errno != EINTR) {
      cause = wrote == 0 ? EIO : errno;
    }
  }
  // A record cut short (a disk that had room for its start) would read as
  // a shorter one, whose first field may be whole: emptied, it reads as
  // none, and the shell stays where it is.
  if (cause != 0 && ftruncate(fd, 0) != 0) {
    // Nothing more to be done: q says that the hand-off failed.
  }
  if (close(fd) != 0 && cause == 0) cause = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (cause != 0) error = std::string("cannot write Q_CWD_FILE: ") + strerror(cause);
  return cause == 0;
}

}  // namespace hand_off_file

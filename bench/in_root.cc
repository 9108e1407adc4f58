// Runs a program inside a generated machine's root, as if that root were /:
// chroot to ROOT, change to DIR (a path inside it), exec PROGRAM (a path
// inside it) with the arguments. bench/home runs q and bfs so, so that "/"
// typed, D = / and the walk up from the home are the generated machine's
// and nothing of this machine's own / comes in. Needs root (chroot).
//
// Usage: in_root ROOT DIR PROGRAM [ARGUMENT...]
// Exit status: the program's, or 126 when the root, the directory or the
// program cannot be entered.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: in_root ROOT DIR PROGRAM [ARGUMENT...]\n");
    return 126;
  }
  if (chroot(argv[1]) != 0) {
    fprintf(stderr, "in_root: chroot %s: %s\n", argv[1], strerror(errno));
    return 126;
  }
  if (chdir(argv[2]) != 0) {
    fprintf(stderr, "in_root: cd %s: %s\n", argv[2], strerror(errno));
    return 126;
  }
  execv(argv[3], argv + 3);
  fprintf(stderr, "in_root: %s: %s\n", argv[3], strerror(errno));
  return 126;
}

/* skein-peer-floor FILE: the least a reader of FILE must do, as a process:
   read the whole file into a fresh buffer and count its lines. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: skein-peer-floor FILE\n", stderr);
    return 1;
  }
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    perror(argv[1]);
    return 2;
  }
  size_t size = (size_t)st.st_size;
  char* buf = malloc(size + 1);
  if (buf == NULL) return 2;
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, buf + got, size - got);
    if (n <= 0) {
      perror(argv[1]);
      return 2;
    }
    got += (size_t)n;
  }
  close(fd);
  size_t lines = 0;
  const char* p = buf;
  const char* end = buf + size;
  while ((p = memchr(p, '\n', (size_t)(end - p))) != NULL) {
    ++lines;
    ++p;
  }
  printf("%zu lines\n", lines);
  free(buf);
  return 0;
}

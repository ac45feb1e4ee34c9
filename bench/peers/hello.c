/* skein-peer-hello: a plain C program that prints one line and exits, the
   yardstick for the start-up time of skeinwright-cli --version. */
#include <stdio.h>

int main(void) {
  puts("skein-peer-hello 1.0");
  return 0;
}

/*
 * Asks stat for the path's type; a failed stat gives false.
 */
#include "document/specialfile.h"

#include <sys/stat.h>

bool IsSpecialFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

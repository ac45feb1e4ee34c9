// Replaces a file's whole content without ever leaving it half written.
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <system_error>
#include <utility>

// A failed replacement; what() is the reason as it stands, for people ("not
// a regular file", "cannot create a temporary file in /srv: Permission
// denied").
class ReplaceFileError : public std::system_error {
 public:
  ReplaceFileError(int error, std::string reason)
      : std::system_error(error, std::generic_category()), reason_(std::move(reason)) {}
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string reason_;
};

// Writes to a new file beside the target, syncs it and renames it over the
// target; an existing target keeps its permission bits, and a symbolic link
// keeps pointing at the replaced file. Only a regular file is replaced.
// Throws ReplaceFileError with the failing step's reason; the target is then
// untouched and no temporary file is left behind.
void ReplaceFileContent(const QString& path, const void* data, size_t size);

// Replaces a file's whole content without ever leaving it half written.
#pragma once

#include <QString>

#include <cstddef>

// Writes to a new file beside the target, syncs it and renames it over the
// target; an existing target keeps its permission bits, and a symbolic link
// keeps pointing at the replaced file. Throws std::system_error with the
// failing step's reason; the target is then untouched and no temporary file
// is left behind.
void ReplaceFileContent(const QString& path, const void* data, size_t size);

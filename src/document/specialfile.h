// Files that are neither regular files nor folders: devices, FIFOs, sockets.
// A save replaces only a regular file, and opening a FIFO to read it waits
// for a writer, so a command that rewrites a file in place refuses such a
// target before it reads it.
#pragma once

#include <string>

// The reason a save gives when it meets one.
inline constexpr const char* kNotRegularFile = "not a regular file";

// True when path, through every link, names something that exists and is
// neither a regular file nor a folder. A folder is left to the reader, which
// refuses it at once.
bool IsSpecialFile(const std::string& path);

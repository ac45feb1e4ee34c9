// Carries out a checked command line on real files.
#pragma once

#include "cli/commandline.h"

#include <cstdio>

class OBJFile;

// Returns the exit status; results go to out, messages to err.
int RunCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);
// The same with the document the command line reads into, an empty one.
int RunCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err, OBJFile& doc);

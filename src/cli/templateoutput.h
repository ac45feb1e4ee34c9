// --template: the wireframe written as an image or a vector drawing, the
// same one the window saves with those options. Built only with image support.
#pragma once

#include "cli/commandline.h"

#include <cstdio>
#include <string>

class OBJFile;

// Every template of the line can hold its drawing (a transparent background
// needs a format with transparency). Returns kExitOk, or kExitUsage after
// printing the reason to err; run before any operation.
int CheckTemplates(const CommandLine& line, std::FILE* err);

// Returns kExitOk, or kExitCannotWrite after printing the reason to err.
int WriteTemplate(const OBJFile& doc, const std::string& path, const TemplateOptions& options, std::FILE* err);

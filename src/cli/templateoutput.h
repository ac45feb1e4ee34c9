// --template: the wireframe written as an image, the same picture the window
// saves for a display area of that size. Built only with image support.
#pragma once

#include "cli/commandline.h"

#include <cstdio>
#include <string>

class OBJFile;

// Returns kExitOk, or kExitCannotWrite after printing the reason to err.
int WriteTemplate(const OBJFile& doc, const std::string& path, TemplateSize size, std::FILE* err);

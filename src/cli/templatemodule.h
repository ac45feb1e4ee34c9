// The template writer lives in a module of its own, beside the tool, loaded
// only when a --template asks for it: every other run then starts without
// the GUI and image libraries the writer needs.
#pragma once

#include "cli/templateoutput.h"

#include <cstdio>

using TemplateWriter = decltype(&WriteTemplate);

// The module's WriteTemplate, loaded on the first call; nullptr after
// printing the reason to err when the module cannot be loaded.
TemplateWriter LoadTemplateWriter(std::FILE* err);

// The one name the module exports: it hands out its WriteTemplate.
inline constexpr const char* kTemplateWriterEntry = "SkeinTemplateWriter";

// The template writer lives in a module of its own, beside the tool, loaded
// only when a --template asks for it: every other run then starts without
// the GUI and image libraries the writer needs.
#pragma once

#include "cli/templateoutput.h"

#include <cstdio>

// What the module offers.
struct TemplateWriter {
  decltype(&CheckTemplates) Check;
  decltype(&WriteTemplate) Write;
};

// The module's functions, loaded on the first call; nullptr after printing
// the reason to err when the module cannot be loaded.
const TemplateWriter* LoadTemplateWriter(std::FILE* err);

// The one name the module exports: it hands out its TemplateWriter.
inline constexpr const char* kTemplateWriterEntry = "SkeinTemplateWriter";

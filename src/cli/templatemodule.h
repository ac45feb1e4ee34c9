// The template writer lives in a module of its own, beside the tool, loaded
// only when a --template asks for it: every other run then starts without
// the GUI and image libraries the writer needs.
#pragma once

#include "cli/templateoutput.h"

#include <cstdio>
#include <new>
#include <string>

// Not an exit status: what the module returns where the tool throws
// std::bad_alloc.
inline constexpr int kTemplateOutOfMemory = -1;

// What the module offers. The tool has a C++ runtime of its own, linked in,
// and the module the shared one its libraries need: no exception crosses
// between the two. A lack of memory in the module comes back as
// kTemplateOutOfMemory, which Check and Write throw again on this side.
struct TemplateWriter {
  decltype(&CheckTemplates) CheckInModule;
  decltype(&WriteTemplate) WriteInModule;

  int Check(const CommandLine& line, std::FILE* err) const { return Rethrown(CheckInModule(line, err)); }
  int Write(const OBJFile& doc, const std::string& path, const TemplateOptions& options, std::FILE* err) const {
    return Rethrown(WriteInModule(doc, path, options, err));
  }
  static int Rethrown(int status) {
    if (status == kTemplateOutOfMemory) throw std::bad_alloc();
    return status;
  }
};

// The module's functions, loaded on the first call; nullptr after printing
// the reason to err when the module cannot be loaded.
const TemplateWriter* LoadTemplateWriter(std::FILE* err);

// The one name the module exports: it hands out its TemplateWriter.
inline constexpr const char* kTemplateWriterEntry = "SkeinTemplateWriter";

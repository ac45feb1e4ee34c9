// The entry of the template module: everything else in it stays hidden, so
// that its copy of the document code never meets the tool's.
#include "cli/templatemodule.h"

namespace {

// The module's functions with a lack of memory turned into a status, so that
// no exception leaves the module.
int CheckInModule(const CommandLine& line, std::FILE* err) {
  try {
    return CheckTemplates(line, err);
  } catch (const std::bad_alloc&) {
    return kTemplateOutOfMemory;
  }
}

int WriteInModule(const OBJFile& doc, const std::string& path, const TemplateOptions& options, std::FILE* err) {
  try {
    return WriteTemplate(doc, path, options, err);
  } catch (const std::bad_alloc&) {
    return kTemplateOutOfMemory;
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const TemplateWriter* SkeinTemplateWriter() {
  static constexpr TemplateWriter kWriter{&CheckInModule, &WriteInModule};
  return &kWriter;
}

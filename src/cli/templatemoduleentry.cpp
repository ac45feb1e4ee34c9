// The entry of the template module: everything else in it stays hidden, so
// that its copy of the document code never meets the tool's.
#include "cli/templatemodule.h"

extern "C" __attribute__((visibility("default"))) const TemplateWriter* SkeinTemplateWriter() {
  static constexpr TemplateWriter kWriter{&CheckTemplates, &WriteTemplate};
  return &kWriter;
}

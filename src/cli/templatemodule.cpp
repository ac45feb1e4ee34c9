#include "cli/templatemodule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// This program's folder, from the link the kernel keeps to its file.
std::string OwnFolder() {
  std::vector<char> path(4096);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return ".";
  const std::string self(path.data(), static_cast<size_t>(n));
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

}  // namespace

const TemplateWriter* LoadTemplateWriter(std::FILE* err) {
  static const TemplateWriter* writer = nullptr;
  if (writer != nullptr) return writer;
  const std::string path = OwnFolder() + "/" SKEIN_TEMPLATE_MODULE;
  // Kept loaded to the end: the libraries it brings hold state until exit.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = module == nullptr ? nullptr : ::dlsym(module, kTemplateWriterEntry);
  if (entry == nullptr) {
    const char* why = ::dlerror();
    std::fprintf(err, "Cannot write templates: the template writer %s cannot be loaded: %s\n", path.c_str(),
                 why != nullptr ? why : "unknown reason");
    return nullptr;
  }
  writer = reinterpret_cast<const TemplateWriter* (*)()>(entry)();
  return writer;
}

// skein-genobj SIZE_MB OUT.obj [--seed N] [--crlf-every N]
// Writes a realistic OBJ model of about SIZE_MB megabytes (10^6 bytes).
#include "objgen.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Accepts plain decimal digits and nothing else. "12x" parses as 12 but leaves r.ptr at the x, so
// it is refused; an empty string, a sign or a number beyond 64 bits sets r.ec.
bool ParseNumber(std::string_view s, uint64_t& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

int Usage() {
  std::fputs("usage: skein-genobj SIZE_MB OUT.obj [--seed N] [--crlf-every N]\n", stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  uint64_t megabytes = 0;
  if (!ParseNumber(argv[1], megabytes) || megabytes == 0) return Usage();
  ObjGenOptions options;
  options.targetBytes = megabytes * 1000000;
  // Options come in pairs of flag and value. The test for i + 1 comes first, so a flag without a
  // value ends in the usage text before argv is read past its last argument.
  for (int i = 3; i < argc; i += 2) {
    std::string_view flag = argv[i];
    uint64_t value = 0;
    if (i + 1 >= argc || !ParseNumber(argv[i + 1], value)) return Usage();
    if (flag == "--seed") {
      options.seed = value;
    } else if (flag == "--crlf-every" && value <= UINT32_MAX) {
      options.crlfEvery = static_cast<uint32_t>(value);
    } else {
      return Usage();
    }
  }

  const std::string path = argv[2];
  // Opened only once every argument has been accepted, so wrong usage does not empty an existing
  // file. Binary mode keeps the line ends as generated.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "skein-genobj: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return 2;
  }
  bool ok = true;
  const ObjGenStats stats = GenerateObj(options, [&](std::string_view chunk) {
    // After one short write ok stays false and later chunks are skipped; the generator itself
    // still runs to its end.
    ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
  });
  // fclose stands first so that it runs even after a failed write. It also reports errors from
  // flushing the last buffered bytes.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    std::fprintf(stderr, "skein-genobj: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return 2;
  }
  std::printf("%s: %llu bytes, %llu lines, %llu groups (%llu seams), %llu faces, %llu corners\n",
              path.c_str(), (unsigned long long)stats.bytes, (unsigned long long)stats.lines,
              (unsigned long long)stats.groups, (unsigned long long)stats.seamGroups,
              (unsigned long long)stats.faces, (unsigned long long)stats.corners);
  return 0;
}

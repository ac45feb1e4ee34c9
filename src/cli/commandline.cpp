#include "cli/commandline.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "document/cnumbers.h"

#ifdef SKEIN_CLI_TEMPLATES
#include "platform/imagelimits.h"
static_assert(kMaxTemplateSide == kMaxImageSide);
#endif

namespace {

struct SimpleOption {
  std::string_view Name;
  OperationKind Kind;
};

constexpr SimpleOption kSimpleOptions[] = {
    {"--flip", OperationKind::Flip},
    {"--invert", OperationKind::Invert},
    {"--rotate-right", OperationKind::RotateRight},
    {"--rotate-left", OperationKind::RotateLeft},
    {"--shrink", OperationKind::Shrink},
    {"--double", OperationKind::Double},
    {"--tile", OperationKind::Tile},
    {"--expand", OperationKind::Expand},
    {"--info", OperationKind::Info},
};

// Strict: the whole field must be one finite number in from_chars' decimal
// form, optionally preceded by '+'. Typing errors in a script must not turn
// silently into zeros the way atof would.
std::optional<double> ParseFiniteNumber(std::string_view field) {
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    if (!field.empty() && (field.front() == '+' || field.front() == '-')) return std::nullopt;
  }
  if (field.empty()) return std::nullopt;
  double value = 0.0;
  const char* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, value);
  if (ptr != end) return std::nullopt;
  // Out of range is also what from_chars says of a number too small for a
  // double; that one reads as 0 (or the nearest subnormal), as in the tool's
  // edits. Too large stays an error.
  if (ec == std::errc::result_out_of_range) value = AtofView(field);
  else if (ec != std::errc()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// 1 to kMaxTemplateSide in plain decimal digits.
std::optional<int> ParseSide(std::string_view field) {
  if (field.empty() || field.size() > 5) return std::nullopt;
  for (const char c : field)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
  if (value < 1 || value > kMaxTemplateSide) return std::nullopt;
  return value;
}

ParsedCommandLine Failure(std::string message) {
  ParsedCommandLine parsed;
  parsed.Error = std::move(message);
  return parsed;
}

}  // namespace

std::optional<std::array<double, 4>> ParseBox(std::string_view text) {
  std::array<double, 4> box{};
  for (size_t i = 0; i < box.size(); ++i) {
    const size_t comma = text.find(',');
    const bool last = i + 1 == box.size();
    if (last != (comma == std::string_view::npos)) return std::nullopt;
    const std::optional<double> value = ParseFiniteNumber(text.substr(0, comma));
    if (!value) return std::nullopt;
    box[i] = *value;
    if (!last) text.remove_prefix(comma + 1);
  }
  return box;
}

std::optional<TemplateSize> ParseSize(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<int> width = ParseSide(text.substr(0, x));
  const std::optional<int> height = ParseSide(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return TemplateSize{*width, *height};
}

bool TemplatesAvailable() {
#ifdef SKEIN_CLI_TEMPLATES
  return true;
#else
  return false;
#endif
}

ParsedCommandLine ParseCommandLine(std::span<const std::string> args) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.Line;
  bool haveInput = false;
  bool optionsEnded = false;
  bool haveSize = false;
  bool haveTemplate = false;
  bool havePieces = false;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (haveInput) return Failure("more than one input file given: '" + arg + "'");
      line.Input = arg;
      haveInput = true;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help") {
      line.Action = CommandAction::Help;
      return parsed;
    }
    if (arg == "--version") {
      line.Action = CommandAction::Version;
      return parsed;
    }

    bool matched = false;
    for (const SimpleOption& option : kSimpleOptions) {
      if (arg == option.Name) {
        line.Operations.push_back({option.Kind, {}, {}});
        matched = true;
        break;
      }
    }
    if (matched) continue;

    const bool takesValue = arg == "--select" || arg == "--set-bounds" || arg == "--infuse" ||
                            arg == "-o" || arg == "--hide" || arg == "--show" ||
                            arg == "--template" || arg == "--size" || arg == "--pieces";
    if (!takesValue) return Failure("unknown option '" + arg + "'");
    if (arg == "--template" && !TemplatesAvailable())
      return Failure("this skeinwright-cli was built without image support; --template is not available");
    // The value is taken as it stands, even when it starts with '-'
    // (a negative bound, a file named "-x.obj").
    if (i + 1 == args.size()) return Failure("option '" + arg + "' needs an argument");
    const std::string& value = args[++i];

    if (arg == "--pieces") {
      // The pieces are made when the file is read, before any operation.
      if (havePieces) return Failure("option '--pieces' given more than once");
      if (!line.Operations.empty()) return Failure("option '--pieces' must come before the operations");
      const std::optional<PieceMode> mode = ParsePieceMode(value);
      if (!mode) return Failure("option '--pieces' needs groups, objects, islands or auto, not '" + value + "'");
      line.Pieces = *mode;
      havePieces = true;
    } else if (arg == "--select") {
      line.Operations.push_back({OperationKind::Select, value, {}});
    } else if (arg == "--hide") {
      line.Operations.push_back({OperationKind::Hide, value, {}});
    } else if (arg == "--show") {
      line.Operations.push_back({OperationKind::Show, value, {}});
    } else if (arg == "--template") {
      if (value.empty()) return Failure("option '--template' needs a file name");
      line.Operations.push_back({OperationKind::Template, value, {}});
      haveTemplate = true;
    } else if (arg == "--size") {
      if (haveSize) return Failure("option '--size' given more than once");
      const std::optional<TemplateSize> size = ParseSize(value);
      if (!size)
        return Failure("option '--size' needs WIDTHxHEIGHT, two whole numbers from 1 to " +
                       std::to_string(kMaxTemplateSide) + ", not '" + value + "'");
      line.Size = *size;
      haveSize = true;
    } else if (arg == "--infuse") {
      if (value.empty()) return Failure("option '--infuse' needs a file name");
      line.Operations.push_back({OperationKind::Infuse, value, {}});
    } else if (arg == "--set-bounds") {
      const std::optional<std::array<double, 4>> box = ParseBox(value);
      if (!box)
        return Failure("option '--set-bounds' needs four numbers MINU,MINV,MAXU,MAXV, not '" +
                       value + "'");
      line.Operations.push_back({OperationKind::SetBounds, {}, *box});
    } else {
      if (line.Output) return Failure("option '-o' given more than once");
      if (value.empty()) return Failure("option '-o' needs a file name");
      line.Output = value;
    }
  }

  if (haveSize && !haveTemplate) return Failure("option '--size' needs a --template to apply to");
  if (!haveInput) return Failure("no input file given");
  if (line.Input.empty()) return Failure("the input file name is empty");
  return parsed;
}

std::string UsageText() {
  const std::string_view templateNote =
      TemplatesAvailable() ? "" : "\n                       (not available: built without image support)";
  return R"(Usage: skeinwright-cli INPUT.obj [--pieces MODE] [OPERATION...] [-o OUTPUT.obj]

Edits the texture (UV) coordinates of a Wavefront OBJ file. The file's faces
are cut into pieces ("groups" below); operations run left to right on the
selected piece or, while none is selected (the start), on the entire UV map,
hidden pieces included.

Pieces:
  --pieces MODE        how the faces are cut into pieces, given before the
                       operations: groups (its g lines), objects (its o
                       lines), islands (faces joined through shared vt lines,
                       within a group, else an object; named like "Body 1"),
                       or auto (the default): groups when a g line names one,
                       else objects when two or more o lines name one, else
                       islands. --infuse reads its target the same way.

Operations:
  --select NAME        select the piece NAME (a group, object or island name,
                       letter case ignored); "" or a name that no piece has
                       selects the entire UV
  --flip               mirror left to right about the selection's centre
  --invert             mirror upside down about the selection's centre
  --rotate-right       quarter turn clockwise about the selection's centre
  --rotate-left        quarter turn counter-clockwise
  --shrink             halve the selection, about U,V = 0,0
  --double             double the selection, about U,V = 0,0
  --tile               lay every group out in a grid (always the whole map)
  --expand             stretch the whole map to span 0,0 to 1,1
  --set-bounds MINU,MINV,MAXU,MAXV
                       move and stretch the selection into that box
  --infuse TARGET.obj  copy the current mapping into TARGET.obj, a file of the
                       same model, and rewrite TARGET.obj in place
  --info               print a JSON summary of the document to standard output,
                       with "pieces" naming the mode used
  --hide NAME          hide the group NAME from templates (letter case ignored);
                       edits still act on it
  --show NAME          show the group NAME again
  --template FILE      write the wireframe of the map as it stands to the image
                       FILE: visible groups black on white, the selected one
                       red; the format follows the extension (.tif, .tiff,
                       .jpg, .jpeg, .gif, .pcx, .png, .tga; any other gives a
                       Windows bitmap))" + std::string(templateNote) + R"(

Options:
  -o OUTPUT.obj        after all operations, save the document to OUTPUT.obj
                       (it may be INPUT.obj)
  --size WxH           the size of every --template in pixels, each side from
                       1 to 16384 (default 500x500); U,V = 0,0 is the bottom
                       left corner and 1,1 the top right
  --help               print this help and exit
  --version            print the version and exit

A failing operation stops the run; nothing after it is done or saved. Every
NAME of --hide and --show must name a group of INPUT.obj; this is checked
before any operation runs.
Problems met while reading are printed to standard error as FILE:LINE: text.

Exit status: 0 success; 1 usage error, or a --hide or --show NAME that no
group has; 2 a file cannot be opened or is binary; 3 --infuse found the files
not similar; 4 a file (a template included) cannot be written.
)";
}


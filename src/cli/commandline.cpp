/*
 * Turns the command-line tool's arguments into a ParsedCommandLine, in one pass from left to right
 * and without opening a file. The first mistake ends the parse with a message in Error; otherwise
 * Line describes the run. Operations are appended in the order given, while drawing options gather
 * in one running TemplateOptions that each --template copies. The small value parsers return an
 * empty optional for bad text, and ParseCommandLine turns that into a message naming the option.
 * Checks that need the whole line, such as --size without --template, wait until the loop is over.
 */
#include "cli/commandline.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "document/cnumbers.h"

#ifdef SKEIN_CLI_TEMPLATES
#include "platform/imagelimits.h"
// Stops the build if one of the two limits is changed alone, since --size is checked against the
// first only.
static_assert(kMaxTemplateSide == kMaxImageSide);
#endif

namespace {

// An option that takes no value, with the kind of operation it adds.
struct SimpleOption {
  std::string_view Name;
  OperationKind Kind;
};

// ParseCommandLine looks its argument up here, so a further option of this sort needs no branch of
// its own in the parser.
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
  // from_chars does not accept a leading '+', so it is taken off here. The second sign is refused
  // because "+-1" would otherwise be left as "-1" and pass.
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    if (!field.empty() && (field.front() == '+' || field.front() == '-')) return std::nullopt;
  }
  if (field.empty()) return std::nullopt;
  double value = 0.0;
  const char* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, value);
  // Refuses trailing text: "0.5x" stops at the 'x'. Text that is no number at all leaves ptr at
  // the start, so it fails here too.
  if (ptr != end) return std::nullopt;
  // Out of range is also what from_chars says of a number too small for a
  // double; that one reads as 0 (or the nearest subnormal), as in the tool's
  // edits. Too large stays an error.
  if (ec == std::errc::result_out_of_range) value = AtofView(field);
  else if (ec != std::errc()) return std::nullopt;
  // from_chars reads "inf" and "nan" without an error, so they have to be caught here.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// A whole decimal number from lo to hi, nothing else.
std::optional<int> ParseWhole(std::string_view field, int lo, int hi) {
  // Five digits make at most 99999, which fits an int, so the from_chars below cannot overflow and
  // its result needs no check. Leading zeros count towards the five: "00500" is 500, "000500" is
  // refused.
  if (field.empty() || field.size() > 5) return std::nullopt;
  for (const char c : field)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
  if (value < lo || value > hi) return std::nullopt;
  return value;
}

// The options that change how every later --template is drawn.
constexpr std::string_view kTemplateFlags[] = {"--antialias", "--transparent", "--all-pieces"};
// A name added here needs its own branch in ParseCommandLine; without one it falls through to the
// last case, which reads a colour and stores it as SelectionColour.
constexpr std::string_view kTemplateValueOptions[] = {"--line-width", "--fill", "--fill-colours",
                                                      "--line-colour", "--selection-colour"};

// Compares whole arguments, letter case included, so "--fill=50" does not match "--fill".
bool IsOneOf(std::string_view arg, std::span<const std::string_view> names) {
  for (const std::string_view name : names)
    if (arg == name) return true;
  return false;
}

// Starts from a fresh result, so whatever was collected before the mistake is dropped. A caller
// must look at Error before using Line, which holds only defaults here.
ParsedCommandLine Failure(std::string message) {
  ParsedCommandLine parsed;
  parsed.Error = std::move(message);
  return parsed;
}

}  // namespace

// Reads exactly four finite numbers separated by commas, in the order they are written, cutting
// one field off the front of text in each round.
std::optional<std::array<double, 4>> ParseBox(std::string_view text) {
  std::array<double, 4> box{};
  for (size_t i = 0; i < box.size(); ++i) {
    const size_t comma = text.find(',');
    const bool last = i + 1 == box.size();
    // The first three fields must be followed by a comma and the fourth must not: "1,2,3" fails in
    // the third round, "1,2,3,4,5" in the fourth.
    if (last != (comma == std::string_view::npos)) return std::nullopt;
    // In the last round comma is npos, and substr then takes all that is left. An empty field, as
    // in "1,,3,4", is refused by ParseFiniteNumber.
    const std::optional<double> value = ParseFiniteNumber(text.substr(0, comma));
    if (!value) return std::nullopt;
    box[i] = *value;
    if (!last) text.remove_prefix(comma + 1);
  }
  return box;
}

// Splits at the first 'x', in lower case only: "800x600" gives 800 and 600. In "800x600x2" the
// second part is "600x2", which ParseWhole refuses.
std::optional<TemplateSize> ParseSize(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<int> width = ParseWhole(text.substr(0, x), 1, kMaxTemplateSide);
  const std::optional<int> height = ParseWhole(text.substr(x + 1), 1, kMaxTemplateSide);
  if (!width || !height) return std::nullopt;
  return TemplateSize{*width, *height};
}

// Gives the colour as 0xRRGGBB, with the upper eight bits zero.
std::optional<uint32_t> ParseColour(std::string_view text) {
  // Exactly six digits, so neither the short form "f00" nor a leading '#' is accepted.
  if (text.size() != 6) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    // Each digit moves the earlier ones up by four bits: "00FF10" passes through 0xFF and 0xFF1 to
    // 0xFF10.
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

// Settled when the program is built. The parser still knows the template options in a build
// without image support, and asks here so that it can say why they fail instead of calling them
// unknown.
bool TemplatesAvailable() {
#ifdef SKEIN_CLI_TEMPLATES
  return true;
#else
  return false;
#endif
}

// args must begin with the first real argument; a program name in front would be taken for the
// input file.
ParsedCommandLine ParseCommandLine(std::span<const std::string> args) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.Line;
  bool haveInput = false;
  bool optionsEnded = false;
  bool haveSize = false;
  bool haveTemplate = false;
  bool havePieces = false;
  TemplateOptions drawing;  // for the next --template
  std::string waitingFlag;  // a drawing option given since the last --template

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are too short to be options, so both count as the input
    // name. The empty one is refused at the end, with its own message.
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (haveInput) return Failure("more than one input file given: '" + arg + "'");
      line.Input = arg;
      haveInput = true;
      continue;
    }
    // After this every argument is a file name, so an input named "-x.obj" can be given as "--
    // -x.obj", with the options before it.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Returns at once, so later arguments are not looked at and the closing checks, such as the
    // one for a missing input, are skipped. A mistake further left has already been reported.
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
        // The four places are the kind, the name or file, the box and the drawing options; these
        // operations use the kind alone.
        line.Operations.push_back({option.Kind, {}, {}, {}});
        matched = true;
        break;
      }
    }
    if (matched) continue;

    if (IsOneOf(arg, kTemplateFlags)) {
      if (!TemplatesAvailable())
        return Failure("this skeinwright-cli was built without image support; " + arg + " is not available");
      // The last else stands for --all-pieces, so a new entry in kTemplateFlags needs a test of
      // its own before it.
      if (arg == "--antialias") drawing.Antialias = true;
      else if (arg == "--transparent") drawing.Background = TemplateBackground::Transparent;
      else drawing.AllPieces = true;
      // Keeps the earliest option still waiting for a --template, which is the one the error
      // message names.
      if (waitingFlag.empty()) waitingFlag = arg;
      continue;
    }

    const bool drawingValue = IsOneOf(arg, kTemplateValueOptions);
    const bool takesValue = drawingValue || arg == "--select" || arg == "--set-bounds" || arg == "--infuse" ||
                            arg == "-o" || arg == "--hide" || arg == "--show" ||
                            arg == "--template" || arg == "--size" || arg == "--pieces";
    // Comes before the test for a missing value, so a misspelt option at the very end is reported
    // as unknown and not as lacking an argument.
    if (!takesValue) return Failure("unknown option '" + arg + "'");
    if ((arg == "--template" || drawingValue) && !TemplatesAvailable())
      return Failure("this skeinwright-cli was built without image support; " + arg + " is not available");
    // The value is taken as it stands, even when it starts with '-'
    // (a negative bound, a file named "-x.obj").
    if (i + 1 == args.size()) return Failure("option '" + arg + "' needs an argument");
    // Steps over the value so that the loop does not read it as an argument: "--select --flip"
    // selects a piece named "--flip" and adds no flip.
    const std::string& value = args[++i];

    if (arg == "--pieces") {
      // The pieces are made when the file is read, before any operation.
      if (havePieces) return Failure("option '--pieces' given more than once");
      // A --template or --info counts as an operation here, but drawing options, --size and -o add
      // none and may stand before --pieces.
      if (!line.Operations.empty()) return Failure("option '--pieces' must come before the operations");
      const std::optional<PieceMode> mode = ParsePieceMode(value);
      if (!mode) return Failure("option '--pieces' needs groups, objects, islands or auto, not '" + value + "'");
      line.Pieces = *mode;
      havePieces = true;
    } else if (arg == "--select") {
      // An empty name is let through, unlike the empty file names refused for --template, --infuse
      // and -o.
      line.Operations.push_back({OperationKind::Select, value, {}, {}});
    } else if (arg == "--hide") {
      line.Operations.push_back({OperationKind::Hide, value, {}, {}});
    } else if (arg == "--show") {
      line.Operations.push_back({OperationKind::Show, value, {}, {}});
    } else if (arg == "--template") {
      if (value.empty()) return Failure("option '--template' needs a file name");
      // Copies the drawing options as they are now and does not reset them. With "--fill 50
      // --template a.png --antialias --template b.png", a.png is filled, and b.png is both filled
      // and smooth.
      line.Operations.push_back({OperationKind::Template, value, {}, drawing});
      haveTemplate = true;
      // The options given so far now have a template to apply to.
      waitingFlag.clear();
    } else if (drawingValue) {
      if (arg == "--line-width") {
        // The message below spells out 1 to 16, as the help text does, so both must change along
        // with these two constants.
        const std::optional<int> width =
            ParseWhole(value, TemplateOptions::kMinLineWidth, TemplateOptions::kMaxLineWidth);
        if (!width)
          return Failure("option '--line-width' needs a whole number of pixels from 1 to 16, not '" + value + "'");
        drawing.LineWidth = *width;
      } else if (arg == "--fill") {
        const std::optional<int> opacity = ParseWhole(value, 0, 100);
        if (!opacity)
          return Failure("option '--fill' needs an opacity in percent, a whole number from 0 to 100, not '" +
                         value + "'");
        // Giving --fill turns filling on whatever the number, 0 included.
        drawing.Fill = true;
        drawing.FillOpacity = *opacity;
      } else if (arg == "--fill-colours") {
        if (value == "piece") drawing.FillColours = TemplateFillColours::PerPiece;
        else if (value == "single") drawing.FillColours = TemplateFillColours::Single;
        else return Failure("option '--fill-colours' needs 'piece' or 'single', not '" + value + "'");
      } else {
        // Serves both colour options; which field is set is decided only once the value has proved
        // good.
        const std::optional<uint32_t> colour = ParseColour(value);
        if (!colour)
          return Failure("option '" + arg + "' needs a colour RRGGBB of six hexadecimal digits, not '" + value +
                         "'");
        (arg == "--line-colour" ? drawing.LineColour : drawing.SelectionColour) = *colour;
      }
      if (waitingFlag.empty()) waitingFlag = arg;
    } else if (arg == "--size") {
      // One size holds for every template, so unlike a drawing option it may stand anywhere on the
      // line, even after the last --template.
      if (haveSize) return Failure("option '--size' given more than once");
      const std::optional<TemplateSize> size = ParseSize(value);
      if (!size)
        return Failure("option '--size' needs WIDTHxHEIGHT, two whole numbers from 1 to " +
                       std::to_string(kMaxTemplateSide) + ", not '" + value + "'");
      line.Size = *size;
      haveSize = true;
    } else if (arg == "--infuse") {
      if (value.empty()) return Failure("option '--infuse' needs a file name");
      line.Operations.push_back({OperationKind::Infuse, value, {}, {}});
    } else if (arg == "--set-bounds") {
      const std::optional<std::array<double, 4>> box = ParseBox(value);
      if (!box)
        return Failure("option '--set-bounds' needs four numbers MINU,MINV,MAXU,MAXV, not '" +
                       value + "'");
      // The box has its own place in the operation, and the name stays empty.
      line.Operations.push_back({OperationKind::SetBounds, {}, *box, {}});
    } else {
      // Only -o gets this far. Any other option added to takesValue needs a branch above, or its
      // value would be taken for the output file.
      if (line.Output) return Failure("option '-o' given more than once");
      if (value.empty()) return Failure("option '-o' needs a file name");
      line.Output = value;
    }
  }

  // Has to wait for the end of the loop, because --info may come after -o. Without an -o, Output
  // is empty and the comparison is false.
  if (line.Output == kStandardOutputName) {
    for (const Operation& op : line.Operations) {
      if (op.Kind == OperationKind::Info)
        return Failure("'-o -' and --info would both write to standard output; give one of them");
    }
  }
  // haveTemplate stays set once any --template was seen, so the order of the two options does not
  // matter.
  if (haveSize && !haveTemplate) return Failure("option '--size' needs a --template to apply to");
  // Not empty when a drawing option follows the last --template, where it would change nothing:
  // "--template a.png --antialias" fails here.
  if (!waitingFlag.empty()) return Failure("option '" + waitingFlag + "' needs a --template after it to apply to");
  // haveInput tells a missing name from an empty one, so each gets its own message.
  if (!haveInput) return Failure("no input file given");
  if (line.Input.empty()) return Failure("the input file name is empty");
  return parsed;
}

std::string UsageText() {
  // Placed directly behind the description of --template. It brings its own line break and
  // indentation, so a build with image support shows no gap there.
  const std::string_view templateNote =
      TemplatesAvailable() ? "" : "\n                       (not available: built without image support)";
  // In a raw string every space and line break is printed as typed. The limits and defaults in it
  // are plain text, so a change to the constants or to the parser must be repeated here by hand.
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
                       or auto (the default): groups when a g line names one
                       or no face has texture corners, else objects when two
                       or more o lines name one, else islands. --infuse reads
                       its target the same way.

Operations:
  --select NAME        select the piece NAME (a group, object or island name,
                       letter case ignored); "" selects the entire UV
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
                       same model, and rewrite TARGET.obj in place (a regular
                       file, not a device or a FIFO)
  --info               print a JSON summary of the document to standard output,
                       with "pieces" naming the mode used
  --hide NAME          hide the group NAME from templates (letter case ignored);
                       edits still act on it
  --show NAME          show the group NAME again
  --template FILE      write the wireframe of the map as it stands to FILE:
                       visible groups black on white, the selected one red,
                       by the drawing options given before it; .svg and .pdf
                       give vector drawings with one path per face, any other
                       extension a picture (.tif, .tiff, .jpg, .jpeg, .gif,
                       .pcx, .png, .tga; others a Windows bitmap))" + std::string(templateNote) + R"(

Drawing options, each for every later --template:
  --line-width N       lines N pixels wide, 1 to 16 (default 1)
  --antialias          smooth (antialiased) lines and fills
  --transparent        a transparent background instead of white; only for
                       .png, .tif, .tiff, .tga, .svg and .pdf
  --fill OPACITY       fill every face at OPACITY percent, 0 to 100
  --fill-colours piece|single
                       fill each group in its own colour of a fixed palette
                       of twelve (by the group's place in the file), or each
                       face in its line colour (the default)
  --line-colour RRGGBB the lines' colour, six hexadecimal digits (000000)
  --selection-colour RRGGBB
                       the selected group's colour (FF0000)
  --all-pieces         hidden groups too

Options:
  -o OUTPUT.obj        after all operations, save the document to OUTPUT.obj
                       (it may be INPUT.obj; an existing OUTPUT.obj must be
                       a regular file, not a device or a FIFO); -o - writes
                       it to standard output instead (not with --info), and
                       -o ./- to a file named "-"
  --size WxH           the size of every --template in pixels, each side from
                       1 to 16384 (default 500x500); U,V = 0,0 is the bottom
                       left corner and 1,1 the top right, both drawn inside
  --help               print this help and exit
  --version            print the version and exit

A failing operation stops the run; nothing after it is done or saved. An
edit whose result would not be finite (a texture coordinate that overflowed
a double when it was read, or an edit that would overflow one) is refused,
changes nothing and fails the run. Every NAME of --select (but ""), --hide
and --show must name a group of INPUT.obj, and every --template file must
be able to hold its drawing; both are checked before any operation runs.
Problems met while reading are printed to standard error as FILE:LINE: text.

Exit status: 0 success; 1 usage error, a --select, --hide or --show NAME
that no group has, or a --transparent template in a format without
transparency; 2 a file cannot be opened, is binary, does not fit in memory
or changed while it was read; 3 --infuse found the files not similar; 4 a
file (a template or standard output included) cannot be written, or memory
ran out; 5 an edit was refused.
)";
}


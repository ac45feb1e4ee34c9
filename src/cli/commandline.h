// The tool's arguments, checked completely before any file is touched.
#pragma once

#include "document/piecemode.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/templateoptions.h"

enum class OperationKind {
  Select,
  Flip,
  Invert,
  RotateRight,
  RotateLeft,
  Shrink,
  Double,
  Tile,
  Expand,
  SetBounds,
  Infuse,
  Info,
  Hide,
  Show,
  Template,
};

struct Operation {
  OperationKind Kind = OperationKind::Info;
  // Select, Hide, Show: the group name; Infuse: the target path;
  // Template: the image path.
  std::string Argument;
  std::array<double, 4> Box = {};  // SetBounds: MinU, MinV, MaxU, MaxV
  // Template: the drawing options given before it; the size is the line's.
  TemplateOptions Template;
};

enum class CommandAction { Run, Help, Version };

struct TemplateSize {
  int Width = 500;
  int Height = 500;
};

// The largest side a template may have: the largest picture the image
// reader accepts, so that every template can be read back.
inline constexpr int kMaxTemplateSide = 16384;
static_assert(kMaxTemplateSide == TemplateOptions::kMaxSide);

// The -o name that means standard output (a file named so is "./-").
inline constexpr std::string_view kStandardOutputName = "-";

struct CommandLine {
  CommandAction Action = CommandAction::Run;
  std::string Input;
  std::vector<Operation> Operations;  // in the order given
  std::optional<std::string> Output;  // kStandardOutputName: standard output
  PieceMode Pieces = PieceMode::Auto;  // how INPUT (and every --infuse target) is cut
  TemplateSize Size;  // for every --template of the line
};

struct ParsedCommandLine {
  CommandLine Line;
  std::string Error;  // empty when the arguments are good
};

// args excludes the program name.
ParsedCommandLine ParseCommandLine(std::span<const std::string> args);

// "MINU,MINV,MAXU,MAXV": exactly four finite decimal numbers, nothing else.
std::optional<std::array<double, 4>> ParseBox(std::string_view text);

// "WxH": two whole decimal numbers from 1 to kMaxTemplateSide, nothing else.
std::optional<TemplateSize> ParseSize(std::string_view text);

// "RRGGBB": exactly six hexadecimal digits, either letter case.
std::optional<uint32_t> ParseColour(std::string_view text);

// Whether this build can write templates (it needs the image library).
bool TemplatesAvailable();

std::string UsageText();

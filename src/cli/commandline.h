// The tool's arguments, checked completely before any file is touched.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
};

struct Operation {
  OperationKind Kind = OperationKind::Info;
  std::string Argument;             // Select: the name; Infuse: the target path
  std::array<double, 4> Box = {};  // SetBounds: MinU, MinV, MaxU, MaxV
};

enum class CommandAction { Run, Help, Version };

struct CommandLine {
  CommandAction Action = CommandAction::Run;
  std::string Input;
  std::vector<Operation> Operations;  // in the order given
  std::optional<std::string> Output;
};

struct ParsedCommandLine {
  CommandLine Line;
  std::string Error;  // empty when the arguments are good
};

// args excludes the program name.
ParsedCommandLine ParseCommandLine(std::span<const std::string> args);

// "MINU,MINV,MAXU,MAXV": exactly four finite decimal numbers, nothing else.
std::optional<std::array<double, 4>> ParseBox(std::string_view text);

std::string UsageText();

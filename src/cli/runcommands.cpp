#include "cli/runcommands.h"

#include "cli/exitstatus.h"
#include "cli/infojson.h"
#include "document/editcommands.h"
#include "document/objfile.h"
#include "document/specialfile.h"

#ifdef SKEIN_CLI_TEMPLATES
#include "cli/templatemodule.h"
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace {

void PrintLine(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
}

// "FILE:LINE: text", the form that editors and build tools can jump to.
std::string ProblemLine(const std::string& path, const LoadProblem& problem) {
  const std::string number = std::to_string(static_cast<int64_t>(problem.LineIndex) + 1);
  std::string text = DescribeProblem(problem);
  const std::string ownPrefix = "line " + number + ": ";
  if (text.rfind(ownPrefix, 0) == 0) text.erase(0, ownPrefix.size());
  return path + ":" + number + ": " + text;
}

// Reads path into doc, printing what went wrong and every problem met.
// Returns kExitOk when the file was read, problems or not.
int LoadReporting(OBJFile& doc, const std::string& path, PieceMode pieces, std::FILE* err) {
  LoadReport report;
  try {
    report = doc.Load(path, pieces);
  } catch (const std::bad_alloc&) {
    doc.Clear();
    PrintLine(err, "not enough memory to read " + path);
    return kExitCannotRead;
  }
  switch (report.Result) {
    case LoadResult::Read:
      break;
    case LoadResult::Binary:
      PrintLine(err, "This appears to be a binary file.");
      return kExitCannotRead;
    case LoadResult::CannotOpen:
    case LoadResult::Refused:
    case LoadResult::Cancelled: {  // never asked for here
      std::string message = "Error opening file: " + path;
      if (!report.Error.empty()) message += ": " + report.Error;
      PrintLine(err, message);
      return kExitCannotRead;
    }
  }
  for (const LoadProblem& problem : report.Problems) PrintLine(err, ProblemLine(path, problem));
  return kExitOk;
}

int WriteToOutputFailure(const std::string& reason, std::FILE* err) {
  PrintLine(err, "Error writing to standard output: " + reason);
  return kExitCannotWrite;
}

int WriteFailure(const std::string& path, const std::string& reason, std::FILE* err) {
  std::string message = "Error writing file: " + path;
  if (!reason.empty()) message += ": " + reason;
  PrintLine(err, message);
  return kExitCannotWrite;
}

// Stores the edits and saves by save(); `to` names where, for the words of
// a failure, which failed(reason) prints.
template <typename Save, typename Failed>
int StoreAndSave(OBJFile& doc, const std::string& to, Save save, Failed failed, std::FILE* err) {
  SaveReport report;
  try {
    doc.StoreTexCoords();
    report = save();
  } catch (const std::bad_alloc&) {
    PrintLine(err, "not enough memory to save " + to);
    return kExitCannotWrite;
  }
  if (report) return kExitOk;
  return failed(report.Error);
}

int SaveReporting(OBJFile& doc, const std::string& path, std::FILE* err) {
  return StoreAndSave(
      doc, path, [&] { return doc.SaveToFile(path); },
      [&](const std::string& reason) { return WriteFailure(path, reason, err); }, err);
}

// Standard output cannot be replaced whole: the bytes go out as they are made.
int SaveToStandardOutput(OBJFile& doc, std::FILE* out, std::FILE* err) {
  return StoreAndSave(
      doc, "to standard output", [&] { return doc.SaveToStream(out); },
      [&](const std::string& reason) { return WriteToOutputFailure(reason, err); }, err);
}

int Infuse(OBJFile& source, const std::string& targetPath, std::FILE* err) {
  // Refused as its save would refuse it, before reading a FIFO waits for a writer.
  if (IsSpecialFile(targetPath)) return WriteFailure(targetPath, kNotRegularFile, err);
  OBJFile target;
  // The target is cut as the source was, so the faces that count match.
  if (const int status = LoadReporting(target, targetPath, source.Pieces(), err); status != kExitOk) return status;
  if (!target.InfuseFrom(source)) {
    PrintLine(err, kNotSimilarMessage);
    return kExitNotSimilar;
  }
  return SaveReporting(target, targetPath, err);
}

int PrintInfo(OBJFile& doc, std::FILE* out, std::FILE* err) {
  for (const std::string& piece : DocumentSummaryJson(doc)) std::fwrite(piece.data(), 1, piece.size(), out);
  std::fputc('\n', out);
  // Flushed at once so that a full disk or closed pipe is not taken for success.
  if (std::fflush(out) == 0 && !std::ferror(out)) return kExitOk;
  return WriteToOutputFailure(std::strerror(errno), err);
}

// Every --select, --hide and --show name must be a group of the document
// ("" selects the entire UV); checked before the first operation, so that a
// typing error moves and writes nothing.
int CheckGroupNames(const OBJFile& doc, const CommandLine& line, std::FILE* err) {
  for (const Operation& op : line.Operations) {
    const bool named = op.Kind == OperationKind::Hide || op.Kind == OperationKind::Show ||
                       (op.Kind == OperationKind::Select && !op.Argument.empty());
    if (!named || doc.FindGroup(op.Argument) != nullptr) continue;
    const char* option = op.Kind == OperationKind::Hide ? "--hide" : op.Kind == OperationKind::Show ? "--show" : "--select";
    PrintLine(err, std::string(option) + ": no group is named '" + op.Argument + "'");
    return kExitUsage;
  }
  return kExitOk;
}

// The option of an edit, as the user gave it.
const char* EditOption(OperationKind kind) {
  switch (kind) {
    case OperationKind::Flip: return "--flip";
    case OperationKind::Invert: return "--invert";
    case OperationKind::RotateRight: return "--rotate-right";
    case OperationKind::RotateLeft: return "--rotate-left";
    case OperationKind::Shrink: return "--shrink";
    case OperationKind::Double: return "--double";
    case OperationKind::Tile: return "--tile";
    case OperationKind::Expand: return "--expand";
    case OperationKind::SetBounds: return "--set-bounds";
    default: return "an edit";
  }
}

int EditReporting(const EditResult& result, OperationKind kind, std::FILE* err) {
  if (result) return kExitOk;
  PrintLine(err, std::string(EditOption(kind)) + " was refused: " + RefusalReason(result));
  return kExitRefused;
}

// The selected group, and only it, carries the flag that draws it red.
void Select(OBJGroup*& selection, OBJGroup* group) {
  if (selection != nullptr) selection->Selected = false;
  selection = group;
  if (selection != nullptr) selection->Selected = true;
}

int Template([[maybe_unused]] const OBJFile& doc, [[maybe_unused]] const Operation& op,
             [[maybe_unused]] TemplateSize size, std::FILE* err) {
#ifdef SKEIN_CLI_TEMPLATES
  const TemplateWriter* writer = LoadTemplateWriter(err);
  if (writer == nullptr) return kExitCannotWrite;
  TemplateOptions options = op.Template;
  options.Width = size.Width;
  options.Height = size.Height;
  return writer->Write(doc, op.Argument, options, err);
#else
  // Not reached: the parser already refuses --template in this build.
  PrintLine(err, "this skeinwright-cli was built without image support; --template is not available");
  return kExitUsage;
#endif
}

// Every template file must be able to hold its drawing; checked before the
// first operation, like the group names. The writer is loaded only when a
// template is asked for.
int CheckTemplateFiles([[maybe_unused]] const CommandLine& line, [[maybe_unused]] std::FILE* err) {
#ifdef SKEIN_CLI_TEMPLATES
  for (const Operation& op : line.Operations) {
    if (op.Kind != OperationKind::Template) continue;
    const TemplateWriter* writer = LoadTemplateWriter(err);
    if (writer == nullptr) return kExitCannotWrite;
    return writer->Check(line, err);
  }
#endif
  return kExitOk;
}

}  // namespace

int RunCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
  OBJFile doc;
  return RunCommandLine(line, out, err, doc);
}

int RunCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err, OBJFile& doc) {
  if (const int status = LoadReporting(doc, line.Input, line.Pieces, err); status != kExitOk) return status;

  if (const int status = CheckGroupNames(doc, line, err); status != kExitOk) return status;
  if (const int status = CheckTemplateFiles(line, err); status != kExitOk) return status;

  OBJGroup* selection = nullptr;  // none: the entire UV
  for (const Operation& op : line.Operations) {
    int status = kExitOk;
    switch (op.Kind) {
      case OperationKind::Select:
        // FindGroup gives none for "", the entire UV; other names were checked.
        Select(selection, doc.FindGroup(op.Argument));
        break;
      case OperationKind::Hide:
        doc.FindGroup(op.Argument)->Visible = false;
        break;
      case OperationKind::Show:
        doc.FindGroup(op.Argument)->Visible = true;
        break;
      case OperationKind::Template:
        status = Template(doc, op, line.Size, err);
        break;
      case OperationKind::Flip:
        status = EditReporting(FlipSelection(doc, selection), op.Kind, err);
        break;
      case OperationKind::Invert:
        status = EditReporting(InvertSelection(doc, selection), op.Kind, err);
        break;
      case OperationKind::RotateRight:
        status = EditReporting(RotateSelectionRight(doc, selection), op.Kind, err);
        break;
      case OperationKind::RotateLeft:
        status = EditReporting(RotateSelectionLeft(doc, selection), op.Kind, err);
        break;
      case OperationKind::Shrink:
        status = EditReporting(ShrinkSelection(doc, selection), op.Kind, err);
        break;
      case OperationKind::Double:
        status = EditReporting(DoubleSelection(doc, selection), op.Kind, err);
        break;
      case OperationKind::Tile:
        status = EditReporting(TileMap(doc), op.Kind, err);
        break;
      case OperationKind::Expand:
        status = EditReporting(ExpandMap(doc), op.Kind, err);
        break;
      case OperationKind::SetBounds:
        status = EditReporting(SetSelectionBounds(doc, selection, op.Box[0], op.Box[1], op.Box[2], op.Box[3]),
                               op.Kind, err);
        break;
      case OperationKind::Infuse:
        status = Infuse(doc, op.Argument, err);
        break;
      case OperationKind::Info:
        status = PrintInfo(doc, out, err);
        break;
    }
    if (status != kExitOk) return status;
  }

  if (line.Output == kStandardOutputName) return SaveToStandardOutput(doc, out, err);
  if (line.Output) return SaveReporting(doc, *line.Output, err);
  return kExitOk;
}

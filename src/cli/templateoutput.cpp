/*
 * Vets the command line's templates before any work and later writes one of them, turning each
 * refusal or image file error into a line on err and an exit status.
 */
#include "cli/templateoutput.h"

#include "cli/exitstatus.h"
#include "document/objfile.h"
#include "platform/imagefile.h"
#include "platform/templateimage.h"

#include <QByteArray>
#include <QFile>
#include <QString>

int CheckTemplates(const CommandLine& line, std::FILE* err) {
  for (const Operation& op : line.Operations) {
    if (op.Kind != OperationKind::Template) continue;
    // The size belongs to the whole line, not to the operation, so a copy of the options takes it
    // before the check; the first refusal ends the loop.
    TemplateOptions options = op.Template;
    options.Width = line.Size.Width;
    options.Height = line.Size.Height;
    const QString refusal = TemplateRefusal(options, QFile::decodeName(QByteArray::fromStdString(op.Argument)));
    if (refusal.isEmpty()) continue;
    std::fprintf(err, "%s\n", refusal.toLocal8Bit().constData());
    return kExitUsage;
  }
  return kExitOk;
}

int WriteTemplate(const OBJFile& doc, const std::string& path, const TemplateOptions& options, std::FILE* err) {
  const QByteArray bytes = QByteArray::fromStdString(path);
  const QString name = QFile::decodeName(bytes);
  // A name that does not survive the trip through QString would be written
  // under another name.
  if (QFile::encodeName(name) != bytes) {
    std::fprintf(err, "Cannot save \"%s\": the file name is not valid in the system's encoding.\n",
                 path.c_str());
    return kExitCannotWrite;
  }
  // Only ImageFileError becomes a status here; std::bad_alloc passes through to WriteInModule,
  // which turns it into kTemplateOutOfMemory.
  try {
    SaveTemplate(doc, options, name);
  } catch (const ImageFileError& error) {
    std::fprintf(err, "%s\n", error.what());
    return kExitCannotWrite;
  }
  return kExitOk;
}

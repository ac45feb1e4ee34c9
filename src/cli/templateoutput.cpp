#include "cli/templateoutput.h"

#include "cli/exitstatus.h"
#include "document/objfile.h"
#include "platform/imagefile.h"
#include "platform/templateimage.h"

#include <QByteArray>
#include <QFile>
#include <QString>

int WriteTemplate(const OBJFile& doc, const std::string& path, TemplateSize size, std::FILE* err) {
  const QByteArray bytes = QByteArray::fromStdString(path);
  const QString name = QFile::decodeName(bytes);
  // A name that does not survive the trip through QString would be written
  // under another name.
  if (QFile::encodeName(name) != bytes) {
    std::fprintf(err, "Cannot save \"%s\": the file name is not valid in the system's encoding.\n",
                 path.c_str());
    return kExitCannotWrite;
  }
  try {
    SaveTemplate(doc, size.Width, size.Height, name);
  } catch (const ImageFileError& error) {
    std::fprintf(err, "%s\n", error.what());
    return kExitCannotWrite;
  }
  return kExitOk;
}

/*
 * Passes the buffer to AtomicSave in a single append, under the file's encoded name, and turns a
 * failed result into an exception carrying its number and reason.
 */
#include "platform/replacefile.h"

#include "document/atomicsave.h"

#include <QFile>

#include <system_error>

void ReplaceFileContent(const QString& path, const void* data, size_t size) {
  const QByteArray local = QFile::encodeName(path);
  const AtomicSaveResult result =
      AtomicSave(std::string(local.constData(), static_cast<size_t>(local.size())),
                 [&](FileSink& sink) { sink.Append(static_cast<const char*>(data), size); });
  if (!result.Ok) throw ReplaceFileError(result.ErrorNumber, result.Error);
}

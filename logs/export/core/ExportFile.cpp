#include "logs/export/core/ExportFile.h"

#include <QFile>

#include "common/AtomicFile.h"

bool SaveExportFile(const QString& path, std::string_view bytes) {
  return WriteFileAtomically(QFile::encodeName(path).toStdString(), bytes, 0644);
}

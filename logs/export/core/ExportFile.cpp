#include "logs/export/core/ExportFile.h"

#include <QSaveFile>

bool SaveExportFile(const QString& path, std::string_view bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) return false;
  return file.commit();
}

bool SaveExportFile(const QString& path, QIODevice& source) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  char buffer[1 << 16];
  for (;;) {
    const qint64 got = source.read(buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) break;
    if (file.write(buffer, got) != got) return false;
  }
  return file.commit();
}

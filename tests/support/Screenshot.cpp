/*
 * Grabs a shown widget into a PNG file, making the target folder first when needed.
 */
#include "tests/support/Screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

QString SaveScreenshot(QWidget& widget, const QString& name, QSize size) {
  if (size.isValid()) widget.resize(size);
  widget.show();
  // Delivers the pending resize and layout events before the pixels are grabbed.
  QCoreApplication::processEvents();
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  if (!QDir().mkpath(folder)) return {};
  const QString path = folder + u'/' + name + QStringLiteral(".png");
  return widget.grab().save(path, "PNG") ? path : QString();
}

// Renders a widget offscreen to a PNG file under the build folder (beside the test program, in screenshots/),
// so that anyone can look at what a user sees. Test output only; never committed.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

// Shows widget at size (when given), lets it lay out and paint, and saves it as <name>.png. Returns the file's
// path, or an empty text when it could not be written.
inline QString SaveScreenshot(QWidget& widget, const QString& name, QSize size = {}) {
  if (size.isValid()) widget.resize(size);
  widget.show();
  QCoreApplication::processEvents();
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  if (!QDir().mkpath(folder)) return {};
  const QString path = folder + u'/' + name + QStringLiteral(".png");
  return widget.grab().save(path, "PNG") ? path : QString();
}

// Renders a widget offscreen to a PNG file under the build folder (beside the test program, in screenshots/),
// so that anyone can look at what a user sees. Test output only; never committed.
#pragma once

#include <QSize>
#include <QString>

class QWidget;

// Shows widget at size (when given), lets it lay out and paint, and saves it as <name>.png. Returns the file's
// path, or an empty text when it could not be written.
QString SaveScreenshot(QWidget& widget, const QString& name, QSize size = {});

// The console's message boxes. Every box goes through ShowMessageBox, which shows server and user texts as
// plain text under the console's caption (string 346) unless the request names another; tests install a
// responder instead, so a box never blocks a test and every box can be checked.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <string>

class QWidget;

enum class BoxButtons { Ok, YesNo, OkCancel };

struct BoxRequest {
  QString text;
  QString caption;
  BoxButtons buttons = BoxButtons::Ok;
  QMessageBox::Icon icon = QMessageBox::Warning;
};

// The text as a box shows it: a tab stands as one space between the words around it.
QString BoxText(const QString& text);

// Returns QMessageBox::Ok, Yes, No or Cancel.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const BoxRequest& request);
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, BoxButtons buttons = BoxButtons::Ok);
// The text of string-table entry id in a box.
QMessageBox::StandardButton ShowStringBox(QWidget* parent, uint32_t id, BoxButtons buttons = BoxButtons::Ok);

// Replaces the real box (for tests) and returns the responder it replaces. Pass an empty function to restore it.
using BoxResponder = std::function<QMessageBox::StandardButton(const BoxRequest&)>;
BoxResponder SetMessageBoxResponder(BoxResponder responder);

// Ends a modal window as its Cancel would, without a question: a window that implements ICancelNow (whose own
// Cancel waits for or refuses while its reader or copy runs) through CancelNow, a box with Cancel, any other
// dialog by reject.
void EndModalAsCancel(QWidget& window);

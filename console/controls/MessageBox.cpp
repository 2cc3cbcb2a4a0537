#include "console/controls/MessageBox.h"

#include <QDialog>
#include <utility>

#include "console/controls/CancelNow.h"
#include "console/controls/Str.h"
#include "res/ids/MainFrameIds.h"

namespace {

BoxResponder& Responder() {
  static BoxResponder responder;
  return responder;
}

}  // namespace

BoxResponder SetMessageBoxResponder(BoxResponder responder) { return std::exchange(Responder(), std::move(responder)); }

QString BoxText(const QString& text) {
  // A label expands a tab to its next stop, 80 pixels on: a wide gap inside a sentence.
  QString shown = text;
  return shown.replace(u'\t', u' ');
}

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const BoxRequest& asked) {
  BoxRequest request = asked;
  // The console's own caption, as every box of the program carries it.
  if (request.caption.isEmpty()) request.caption = Str(ids::IDS_CAPTION);
  if (Responder()) return Responder()(request);
  QMessageBox box(request.icon, request.caption, BoxText(request.text), QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);  // server texts are never rich text
  switch (request.buttons) {
    case BoxButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case BoxButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case BoxButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
  }
  const auto button = static_cast<QMessageBox::StandardButton>(box.exec());
  // A box ended from outside (a new login, the exit) answers Cancel, which no caller takes for a yes.
  return box.standardButtons().testFlag(button) ? button : QMessageBox::Cancel;
}

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, BoxButtons buttons) {
  return ShowMessageBox(parent, BoxRequest{text, QString(), buttons});
}

QMessageBox::StandardButton ShowStringBox(QWidget* parent, uint32_t id, BoxButtons buttons) {
  return ShowMessageBox(parent, Str(id), buttons);
}

void EndModalAsCancel(QWidget& window) {
  if (auto* held = dynamic_cast<ICancelNow*>(&window)) {
    held->CancelNow();
  } else if (auto* box = qobject_cast<QMessageBox*>(&window)) {
    box->done(QMessageBox::Cancel);
  } else if (auto* dialog = qobject_cast<QDialog*>(&window)) {
    dialog->reject();
  } else {
    window.close();
  }
}

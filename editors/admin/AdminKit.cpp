/*
 * Turns string-table entries into a Yes/No answer or a filled-in text; in the question, an answer
 * other than Yes means false.
 */
#include "editors/admin/AdminKit.h"

#include "common/TextHelpers.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "res/ids/AdminIds.h"

bool AskSendSettings(QWidget* dialog) {
  return ShowStringBox(dialog, ids::IDS_ADMIN_SEND_QUESTION, BoxButtons::YesNo) == QMessageBox::Yes;
}

QString StrWith(uint32_t id, const QString& text) {
  return QString::fromStdU16String(FormatText(LoadStr(id), {text.toStdU16String()}));
}

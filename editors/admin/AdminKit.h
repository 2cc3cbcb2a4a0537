// What the administration dialogs share: the report lists of accounts and users (console/controls/ReportList.h),
// and the question that the settings dialogs ask before anything goes to the server.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "console/controls/ReportList.h"

class CEditListCtrl;
class QWidget;

// String 231 "您确定要传送这些设置到服务器吗?", Yes/No: true on Yes.
bool AskSendSettings(QWidget* dialog);

// The text of a string-table entry with its "%s" filled by text.
QString StrWith(uint32_t id, const QString& text);

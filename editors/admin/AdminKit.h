// What the administration dialogs share: the report lists of accounts and users with their columns, and the
// question that the settings dialogs ask before anything goes to the server.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

class CEditListCtrl;
class QWidget;

// A column of a report list: its string-table header and its width in dialog units.
struct ReportColumn {
  uint32_t headerId;
  int width;
};

// A report list with grid lines, whole rows selected (several with Ctrl and Shift), nothing editable in place,
// and the columns given.
CEditListCtrl* MakeReportList(QWidget* parent, int id, std::span<const ReportColumn> columns);

// String 231 "您确定要传送这些设置到服务器吗?", Yes/No: true on Yes.
bool AskSendSettings(QWidget* dialog);

// The text of a string-table entry with its "%s" filled by text.
QString StrWith(uint32_t id, const QString& text);

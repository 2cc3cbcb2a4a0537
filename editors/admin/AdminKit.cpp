#include "editors/admin/AdminKit.h"

#include <QFontMetrics>
#include <QHeaderView>

#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/EditListCtrl.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "res/ids/AdminIds.h"

namespace {

// A horizontal dialog unit is a quarter of the font's average character width.
int DialogUnitsToPixels(const QWidget* widget, int units) {
  return QFontMetrics(widget->font()).averageCharWidth() * units / 4;
}

}  // namespace

CEditListCtrl* MakeReportList(QWidget* parent, int id, std::span<const ReportColumn> columns) {
  auto* list = new CEditListCtrl(parent);
  SetControlId(list, id);
  list->setShowGrid(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setColumnCount(static_cast<int>(columns.size()));
  for (size_t i = 0; i < columns.size(); ++i) {
    const int column = static_cast<int>(i);
    list->setHorizontalHeaderItem(column, new QTableWidgetItem(Str(columns[i].headerId)));
    list->setColumnWidth(column, DialogUnitsToPixels(list, columns[i].width));
  }
  return list;
}

bool AskSendSettings(QWidget* dialog) {
  return ShowStringBox(dialog, ids::IDS_ADMIN_SEND_QUESTION, BoxButtons::YesNo) == QMessageBox::Yes;
}

QString StrWith(uint32_t id, const QString& text) {
  return QString::fromStdU16String(FormatText(LoadStr(id), {text.toStdU16String()}));
}

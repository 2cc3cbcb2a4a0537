/*
 * Builds the widgets of the list editors and answers what their handlers need to know: which line
 * is selected and whether the user agrees to delete it. The selected text is read first, then
 * confirmed, and the line is taken out last, since removal works on whatever row is current at
 * that moment.
 */
#include "editors/kit/ListEditing.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "res/ids/SharedIds.h"

QListWidget* MakeEntryList(QWidget* parent, int id) {
  auto* list = new QListWidget(parent);
  SetControlId(list, id);
  list->setSortingEnabled(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

QBoxLayout* MakeListColumn(QListWidget* list, QPushButton* add, QPushButton* remove) {
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addWidget(list, 1);
  row->addLayout(buttons);
  return row;
}

QVBoxLayout* MakeListDialogLayout(QWidget* dialog, uint32_t groupTextId, QBoxLayout* listColumn, uint32_t noteTextId) {
  auto* group = MakeControl<QGroupBox>(dialog, 0, groupTextId);
  group->setLayout(listColumn);
  auto* note = MakeControl<QLabel>(dialog, 0, noteTextId);
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(group, 1);
  layout->addWidget(note);
  return layout;
}

QString SelectedEntry(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  // The current item need not be selected, so both are tested; otherwise a line that is not
  // highlighted could be offered for deletion.
  return item && item->isSelected() ? item->text() : QString();
}

// takeItem gives up ownership, so the delete frees the item. Without a current line currentRow is
// -1, takeItem returns null and nothing happens.
void RemoveSelectedEntry(QListWidget* list) { delete list->takeItem(list->currentRow()); }

bool ConfirmDelete(QWidget* parent, const QString& entry) {
  const std::u16string question = FormatText(LoadStr(ids::IDS_DELETE_QUESTION), {entry.toStdU16String()});
  return ShowMessageBox(parent, QString::fromStdU16String(question), BoxButtons::YesNo) == QMessageBox::Yes;
}

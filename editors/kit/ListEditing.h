// What the list editors share: the sorted list box of their entries beside its add and delete buttons, the
// layout of a dialog that is one list, and the delete question (box 149).
#pragma once

#include <QString>
#include <cstdint>

class QBoxLayout;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class QWidget;

// A list box that keeps its lines in text order.
QListWidget* MakeEntryList(QWidget* parent, int id);
// The list with its two buttons stacked on its right.
QBoxLayout* MakeListColumn(QListWidget* list, QPushButton* add, QPushButton* remove);
// The layout of a dialog that is one list: the list column in a group box, and a note below it.
QVBoxLayout* MakeListDialogLayout(QWidget* dialog, uint32_t groupTextId, QBoxLayout* listColumn, uint32_t noteTextId);
// The text of the selected line, or an empty text when no line is selected.
QString SelectedEntry(const QListWidget* list);
void RemoveSelectedEntry(QListWidget* list);

// Yes/No box 149 naming the entry; true on Yes.
bool ConfirmDelete(QWidget* parent, const QString& entry);

/*
 * Lays out one button for each entry of LibraryKinds and runs the library's editor on a click. The
 * kind captured by the button's handler is all that ties the two together, so an entry added to
 * that table gets its button without a change here.
 */
#include "editors/libraries/AllLibManagerDlg.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "common/MachineManager.h"
#include "console/controls/DlgKit.h"
#include "editors/libraries/LibManagerDlg.h"
#include "editors/libraries/core/LibraryEdits.h"
#include "res/ids/PolicyEditorIds.h"

CAllLibManagerDlg::CAllLibManagerDlg(const ConsoleContext& context) : QDialog(context.m_parent), m_context(context) {
  SetControlId(this, ids::IDD_ALL_LIB_MANAGER);
  setWindowTitle(Str(ids::IDS_LIB_HUB_CAPTION));
  constexpr int kColumns = 2;
  auto* grid = new QGridLayout;
  int at = 0;
  for (const LibraryKind& library : LibraryKinds()) {
    auto* button = MakeControl<QPushButton>(this, library.buttonId, library.buttonTextId);
    connect(button, &QPushButton::clicked, this, [this, kind = library.kind] { OpenLibrary(kind); });
    // With two columns the fourth button (at = 3) lands in row 1, column 1.
    grid->addWidget(button, at / kColumns, at % kColumns);
    ++at;
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(MakeOkCancel(this, &QDialog::accept));
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CAllLibManagerDlg::OpenLibrary(int32_t kind) {
  // exec returns only once the editor has closed, so the editor can live on the stack.
  CLibManagerDlg editor(this, m_context.m_store.GetWordLibraries(), m_context.m_link, kind);
  editor.exec();
}

/*
 * Shows one word library as a list and edits it entry by entry. Both handlers take the same
 * course: pass the link gate, ask the user, pass the gate again, have the library functions send
 * the request and change the store, and change the list only when those report success. Entries
 * are ANSI in the store and UTF-16 on screen, so they are converted on the way in and out.
 */
#include "editors/libraries/LibManagerDlg.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/WordLibraries.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MessageBox.h"
#include "console/session/LinkGateBox.h"
#include "editors/kit/EditorLink.h"
#include "editors/kit/ListEditing.h"
#include "editors/libraries/core/LibraryEdits.h"
#include "editors/values/ValueDlgs.h"
#include "link/ServerLink.h"
#include "res/ids/PolicyEditorIds.h"

namespace {

// The entry dialog of the kind; false on Cancel.
bool AskEntry(QWidget* parent, int32_t kind, std::u16string& entry) {
  // Both dialogs are used through their common base, which holds the typed text. Any kind other
  // than the keyword library gets the URL dialog.
  std::unique_ptr<CValueTextDlg> dialog;
  if (kind == kKeywordLibrary) {
    dialog = std::make_unique<CAddKeyWordDlg>(parent);
  } else {
    dialog = std::make_unique<CAddURLDlg>(parent);
  }
  if (dialog->exec() != QDialog::Accepted) return false;
  entry = dialog->m_strText;
  return true;
}

}  // namespace

CLibManagerDlg::CLibManagerDlg(QWidget* parent, CWordLibraries& libraries, CServerLink& link, int32_t kind)
    : QDialog(parent),
      m_libraries(libraries),
      m_link(link),
      m_kind(kind),
      m_list(MakeEntryList(this, ids::IDC_ENTRY_LIST)) {
  SetControlId(this, ids::IDD_LIB_MANAGER);
  const LibraryKind* library = FindLibraryKind(kind);
  setWindowTitle(library ? Str(library->titleId) : QString());

  // A kind without a library gives null here, and the list stays empty.
  if (const CStringLib* set = m_libraries.ForLibType(kind)) {
    std::vector<std::string> entries;
    set->GetAll(entries);
    for (const std::string& entry : entries) m_list->addItem(QString::fromStdU16String(FromAnsi(entry)));
  }

  auto* add = MakeControl<QPushButton>(this, ids::IDC_LIB_ADD, ids::IDS_EDITOR_ADD);
  auto* remove = MakeControl<QPushButton>(this, ids::IDC_LIB_DELETE, ids::IDS_EDITOR_DELETE);
  connect(add, &QPushButton::clicked, this, &CLibManagerDlg::OnAdd);
  connect(remove, &QPushButton::clicked, this, &CLibManagerDlg::OnDelete);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakeListColumn(m_list, add, remove), 1);
  layout->addWidget(MakeOkCancel(this, &QDialog::accept));
  resize(420, 360);
}

void CLibManagerDlg::OnAdd() {
  if (!PassLinkGate(this, &m_link)) return;
  std::u16string typed;
  // The entry dialog runs an event loop, in which the link may drop.
  if (!AskEntry(this, m_kind, typed) || !PassLinkGate(this, &m_link)) return;
  const std::string entry = ToAnsi(typed);
  // The number of lines on show stands for the library's size in the limit check, so the list must
  // stay in step with the store.
  const LibraryAdd added = AddLibraryEntry(m_libraries, m_kind, entry, static_cast<size_t>(m_list->count()),
                                           m_link.Composer(), LinkSender(m_link));
  // kIgnored is handled by neither branch: no line is added and no message appears.
  if (added == LibraryAdd::kAdded) {
    // Shows the entry converted back from ANSI instead of the typed text, so the line matches what
    // the constructor would load from the store.
    m_list->addItem(QString::fromStdU16String(FromAnsi(entry)));
  } else if (added == LibraryAdd::kFull) {
    ShowStringBox(this, ids::IDS_KEYWORDS_FULL);
  }
}

void CLibManagerDlg::OnDelete() {
  const QString line = SelectedEntry(m_list);
  // The tests run from left to right and stop at the first that fails, so no question appears
  // without a selected line and a ready link. The gate comes a second time because the link may
  // drop while the question is open.
  if (line.isEmpty() || !PassLinkGate(this, &m_link) || !ConfirmDelete(this, line) || !PassLinkGate(this, &m_link)) {
    return;
  }
  if (RemoveLibraryEntry(m_libraries, m_kind, ToAnsi(line.toStdU16String()), m_link.Composer(), LinkSender(m_link))) {
    RemoveSelectedEntry(m_list);
  }
}

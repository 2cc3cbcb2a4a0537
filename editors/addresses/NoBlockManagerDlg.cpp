/*
 * Keeps the list, the store's set and the server in step one address at a time. OnAdd and OnDelete
 * both pass the link gate, ask the user, pass the gate again and only then call AddNeverBlocked or
 * RemoveNeverBlocked, which compose the request and change the set. The list changes last, and
 * only when those calls report success. A line's text is the sole record of its address here, so
 * deletion parses it back.
 */
#include "editors/addresses/NoBlockManagerDlg.h"

#include <QListWidget>
#include <vector>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MessageBox.h"
#include "console/session/LinkGateBox.h"
#include "editors/addresses/core/AddressEdits.h"
#include "editors/kit/EditorLink.h"
#include "editors/kit/ListEditing.h"
#include "editors/values/ValueDlgs.h"
#include "link/ServerLink.h"
#include "res/ids/PolicyEditorIds.h"

CNoBlockManagerDlg::CNoBlockManagerDlg(const ConsoleContext& context)
    : QDialog(context.m_parent), m_context(context), m_list(MakeEntryList(this, ids::IDC_ENTRY_LIST)) {
  SetControlId(this, ids::IDD_NO_BLOCK_MANAGER);
  setWindowTitle(Str(ids::IDS_NO_BLOCK_CAPTION));
  std::vector<uint32_t> addresses;
  m_context.m_store.GetNeverBlocked().GetAll(addresses);
  for (uint32_t address : addresses) m_list->addItem(QString::fromStdU16String(IpToWide(address)));

  auto* add = MakeControl<QPushButton>(this, ids::IDC_NO_BLOCK_ADD, ids::IDS_EDITOR_ADD);
  auto* remove = MakeControl<QPushButton>(this, ids::IDC_NO_BLOCK_DELETE, ids::IDS_EDITOR_DELETE);
  connect(add, &QPushButton::clicked, this, &CNoBlockManagerDlg::OnAdd);
  connect(remove, &QPushButton::clicked, this, &CNoBlockManagerDlg::OnDelete);
  MakeListDialogLayout(this, ids::IDS_NO_BLOCK_GROUP, MakeListColumn(m_list, add, remove), ids::IDS_NO_BLOCK_NOTE);
  resize(420, 380);
}

void CNoBlockManagerDlg::OnAdd() {
  if (!PassLinkGate(this, &m_context.m_link)) return;
  if (static_cast<size_t>(m_list->count()) >= kMaxNeverBlocked) {
    ShowStringBox(this, ids::IDS_NO_BLOCK_FULL);
    return;
  }
  CAddNoBlockIPDlg dialog(this);
  // The dialog runs an event loop, in which the link may drop.
  if (dialog.exec() != QDialog::Accepted || !PassLinkGate(this, &m_context.m_link)) return;
  // False covers an address the set already holds, so a duplicate adds no second line and sends
  // nothing.
  if (AddNeverBlocked(m_context.m_store.GetNeverBlocked(), dialog.m_dwInputIp, m_context.m_link.Composer(),
                      LinkSender(m_context.m_link))) {
    m_list->addItem(QString::fromStdU16String(IpToWide(dialog.m_dwInputIp)));
  }
}

void CNoBlockManagerDlg::OnDelete() {
  const QString line = SelectedEntry(m_list);
  // The terms run left to right: an empty line ends it quietly, the first gate spares the question
  // when the link is down, and the second catches a link lost while the question was open.
  if (line.isEmpty() || !PassLinkGate(this, &m_context.m_link) || !ConfirmDelete(this, line) ||
      !PassLinkGate(this, &m_context.m_link)) {
    return;
  }
  const std::optional<uint32_t> address = ParseIp(line.toStdString());
  if (address && RemoveNeverBlocked(m_context.m_store.GetNeverBlocked(), *address, m_context.m_link.Composer(),
                                    LinkSender(m_context.m_link))) {
    RemoveSelectedEntry(m_list);
  }
}

/*
 * Edits the store's idle ranges through a list that mirrors them line for line. The constructor
 * copies the ranges into the list; after that OnAdd and OnDelete change the store first and the
 * list second, and raise m_modified. OnOK goes by that flag alone: untouched ranges close the
 * dialog without a link, changed ones must pass the link gate first.
 */
#include "editors/addresses/IdleIPSectMgrDlg.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/MachineManager.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MessageBox.h"
#include "console/session/LinkGateBox.h"
#include "editors/addresses/core/AddressEdits.h"
#include "editors/kit/EditorLink.h"
#include "editors/kit/ListEditing.h"
#include "editors/values/ValueDlgs.h"
#include "link/ServerLink.h"
#include "res/ids/PolicyEditorIds.h"
#include "res/ids/SharedIds.h"

CIdleIPSectMgrDlg::CIdleIPSectMgrDlg(const ConsoleContext& context)
    : QDialog(context.m_parent), m_context(context), m_list(MakeEntryList(this, ids::IDC_IDLE_LIST)) {
  SetControlId(this, ids::IDD_IDLE_IP_SECT_MGR);
  setWindowTitle(Str(ids::IDS_IDLE_CAPTION));
  std::vector<std::string> ranges;
  m_context.m_store.GetIdleRanges().GetAll(ranges);
  for (const std::string& range : ranges) m_list->addItem(QString::fromStdString(range));

  auto* add = MakeControl<QPushButton>(this, ids::IDC_IDLE_ADD, ids::IDS_IDLE_ADD);
  auto* remove = MakeControl<QPushButton>(this, ids::IDC_IDLE_DELETE, ids::IDS_IDLE_DELETE);
  connect(add, &QPushButton::clicked, this, &CIdleIPSectMgrDlg::OnAdd);
  connect(remove, &QPushButton::clicked, this, &CIdleIPSectMgrDlg::OnDelete);
  QVBoxLayout* layout =
      MakeListDialogLayout(this, ids::IDS_IDLE_GROUP, MakeListColumn(m_list, add, remove), ids::IDS_IDLE_NOTE);
  layout->addWidget(MakeOkCancel(this, &CIdleIPSectMgrDlg::OnOK));
  resize(420, 380);
}

void CIdleIPSectMgrDlg::OnAdd() {
  // One line stands for one range, so the line count serves as the number held: at 20 lines the
  // 21st is refused before a range is asked for.
  if (static_cast<size_t>(m_list->count()) >= kMaxIdleRanges) {
    ShowStringBox(this, ids::IDS_RANGES_FULL);
    return;
  }
  CAddIPSectDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  // A nonzero result is the message to show; the range was refused, so no line may appear and
  // m_modified keeps its value.
  if (const uint32_t box = AddIdleRange(m_context.m_store.GetIdleRanges(), dialog.m_dwStartIp, dialog.m_dwEndIp)) {
    ShowStringBox(this, box);
    return;
  }
  m_list->addItem(QString::fromStdString(IpRangeText(dialog.m_dwStartIp, dialog.m_dwEndIp)));
  m_modified = true;
}

void CIdleIPSectMgrDlg::OnDelete() {
  const QString line = SelectedEntry(m_list);
  if (line.isEmpty() || !ConfirmDelete(this, line)) return;
  RemoveIdleRange(m_context.m_store.GetIdleRanges(), line.toStdString());
  RemoveSelectedEntry(m_list);
  m_modified = true;
}

void CIdleIPSectMgrDlg::OnOK() {
  if (m_modified) {
    // A closed gate leaves the dialog open and m_modified set, so OK can be pressed again and
    // still sends the whole list.
    if (!PassLinkGate(this, &m_context.m_link)) return;
    SendIdleRanges(m_context.m_store.GetIdleRanges(), m_context.m_link.Composer(), LinkSender(m_context.m_link));
  }
  accept();
}

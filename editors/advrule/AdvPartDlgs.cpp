/*
 * Builds one dialog for several parts of an advanced rule from a form that describes its boxes,
 * radios and lists. Each box has a mode and an allowed list, and some have a blocked list too.
 * Clicks change the rule at once, so OK only asks its closing questions and Cancel does not put
 * earlier values back. The rule is looked up afresh for each action and again after a nested
 * dialog, because it may disappear while an event loop runs. List items carry their own key, which
 * ties a row to the rule's entry.
 */
#include "editors/advrule/AdvPartDlgs.h"

#include <QByteArray>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <optional>

#include "common/AdvRule.h"
#include "common/TextHelpers.h"
#include "console/controls/DlgKit.h"
#include "console/controls/MessageBox.h"
#include "editors/values/ValueDlgs.h"
#include "res/StringTable.h"
#include "res/ids/AdvRuleIds.h"
#include "res/ids/SharedIds.h"

namespace {

// The list entry's narrow text, by which it is removed.
constexpr int kKeyRole = Qt::UserRole;

// The value of a value dialog closed with OK.
template <typename Dialog, typename Read>
std::optional<PartValue> Ask(QWidget* parent, Read read) {
  // The dialog lives only in this call, so read has to copy the value out before it returns.
  Dialog dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return read(dialog);
}

PartValue TextOf(const CValueTextDlg& dialog) { return {0, 0, dialog.m_strText}; }

// The value dialog of a list kind; none unless it closed with OK.
std::optional<PartValue> AskPartValue(QWidget* parent, PartListKind kind) {
  // Single numbers use the first field and ranges the first two, whether they are addresses or
  // ports; words use the text field alone.
  switch (kind) {
    case PartListKind::kAddresses:
      return Ask<CAddNoBlockIPDlg>(parent, [](const auto& d) { return PartValue{d.m_dwInputIp, 0, {}}; });
    case PartListKind::kAddressRanges:
      return Ask<CAddIPSectDlg>(parent, [](const auto& d) { return PartValue{d.m_dwStartIp, d.m_dwEndIp, {}}; });
    case PartListKind::kPorts:
      return Ask<CAddNoBlockPortDlg>(parent, [](const auto& d) { return PartValue{d.m_nPort, 0, {}}; });
    case PartListKind::kPortRanges:
      return Ask<CAddPortSectDlg>(parent, [](const auto& d) { return PartValue{d.m_nStartPort, d.m_nEndPort, {}}; });
    case PartListKind::kSiteWords:
      return Ask<CAddKeyWordDlg>(parent, TextOf);
    case PartListKind::kExtensions:
      return Ask<CAddFileExternDlg>(parent, TextOf);
    case PartListKind::kMailDomains:
      return Ask<CAddMailDlg>(parent, TextOf);
  }
  return std::nullopt;
}

bool IsRangeKind(PartListKind kind) {
  return kind == PartListKind::kAddressRanges || kind == PartListKind::kPortRanges;
}

}  // namespace

CAdvPartDlg::CAdvPartDlg(QWidget* parent, AdvRuleFinder rule, AdvPart part)
    : QDialog(parent), m_form(PartEditorFormOf(part)), m_part(part), m_rule(std::move(rule)) {
  SetControlId(this, m_form.templateId);
  setWindowTitle(Str(m_form.captionId));
  auto* layout = new QVBoxLayout(this);
  // The full size is set before any box is built, since MakeBox holds a reference into this vector
  // and later growth would invalidate it.
  m_boxes.resize(m_form.boxes.size());
  for (size_t b = 0; b < m_form.boxes.size(); ++b) layout->addWidget(MakeBox(b));
  if (m_form.noteId != 0) layout->addWidget(MakeControl<QLabel>(this, 0, m_form.noteId));
  QDialogButtonBox* buttons = MakeOkCancel(this, ids::IDS_AR_OK, ids::IDS_AR_CANCEL, &CAdvPartDlg::OnOK);
  // The port editor's OK and Cancel have ids of their own.
  if (m_form.okId != 1) SetControlId(FindById<QPushButton>(buttons, 1), m_form.okId);
  if (m_form.cancelId != 2) SetControlId(FindById<QPushButton>(buttons, 2), m_form.cancelId);
  layout->addWidget(buttons);

  CAdvRule* found = m_rule();
  // Without a rule this is empty, the loop below does nothing, and the dialog opens with no mode
  // chosen and empty lists.
  const std::vector<PartBoxRef> parts = found ? BindPart(m_part, *found) : std::vector<PartBoxRef>{};
  for (size_t b = 0; b < m_boxes.size() && b < parts.size(); ++b) {
    const int32_t mode = OpeningMode(m_form.boxes[b], *parts[b].mode);
    // setChecked does not emit clicked, so OnMode is not run and the mode and list states are set
    // by hand below. The opening mode must be one that has a radio button, since the other slots
    // hold null.
    m_boxes[b].radios[static_cast<size_t>(mode)]->setChecked(true);
    // The opening mode goes into the rule, as a click would put it.
    *parts[b].mode = mode;
    ShowMode(b, mode);
    for (int l = 0; l < 2; ++l) {
      QListWidget* list = m_boxes[b].lists[l].list;
      if (!list) continue;
      for (const PartEntry& entry : PartEntries(l == 0 ? parts[b].allowed : parts[b].blocked)) Append(*list, entry);
    }
  }
}

// Binds the part to the rule as it is now. An empty result means that the rule is gone and the
// dialog has been rejected, so callers must return at once. The pointers are good only until
// control goes back to an event loop.
std::vector<PartBoxRef> CAdvPartDlg::Parts() {
  CAdvRule* rule = m_rule();
  if (rule) return BindPart(m_part, *rule);
  reject();
  return {};
}

QWidget* CAdvPartDlg::MakeBox(size_t index) {
  const PartBoxForm& form = m_form.boxes[index];
  BoxWidgets& widgets = m_boxes[index];
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* modes = MakeControl<QGroupBox>(row, 0, form.groupTextId);
  auto* radios = new QVBoxLayout(modes);
  // There is a slot for every mode, null where the form has no button, so the mode number can
  // serve directly as the index.
  widgets.radios.assign(kModeCount, nullptr);
  for (int32_t mode = 0; mode < kModeCount; ++mode) {
    const int id = form.radioIds[static_cast<size_t>(mode)];
    if (id == 0) continue;
    auto* radio = MakeControl<QRadioButton>(modes, id, form.radioTextIds[static_cast<size_t>(mode)]);
    radios->addWidget(radio);
    // clicked is used because toggled would also fire for the button being switched off and for
    // setChecked in the constructor.
    connect(radio, &QRadioButton::clicked, this, [this, index, mode](bool checked) {
      if (checked) OnMode(index, mode);
    });
    widgets.radios[static_cast<size_t>(mode)] = radio;
  }
  radios->addStretch();
  layout->addWidget(modes);
  layout->addWidget(MakeList(form.allowed, widgets.lists[0], index, true), 1);
  // Without a blocked list the second slot gets no widgets; the constructor and ShowMode test its
  // list pointer before using it.
  if (form.hasBlocked) layout->addWidget(MakeList(form.blocked, widgets.lists[1], index, false), 1);
  return row;
}

QWidget* CAdvPartDlg::MakeList(const PartListForm& form, ListWidgets& widgets, size_t box, bool allowed) {
  auto* group = MakeControl<QGroupBox>(this, 0, form.groupTextId);
  auto* layout = new QVBoxLayout(group);
  widgets.list = new QListWidget(group);
  SetControlId(widgets.list, form.listId);
  // Sorting moves rows as items are added, so a row number says nothing about the position in the
  // rule; the key in each item does that job.
  widgets.list->setSortingEnabled(true);
  widgets.add = MakeControl<QPushButton>(group, form.addId, form.addTextId);
  widgets.remove = MakeControl<QPushButton>(group, form.deleteId, form.deleteTextId);
  // The lambdas capture the box index and side by value, which lets the same two handlers serve
  // all the lists.
  connect(widgets.add, &QPushButton::clicked, this, [this, box, allowed] { OnAdd(box, allowed); });
  connect(widgets.remove, &QPushButton::clicked, this, [this, box, allowed] { OnDelete(box, allowed); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(widgets.add);
  buttons->addWidget(widgets.remove);
  layout->addWidget(widgets.list);
  layout->addLayout(buttons);
  return group;
}

void CAdvPartDlg::Append(QListWidget& list, const PartEntry& entry) {
  auto* item = new QListWidgetItem(QString::fromStdU16String(entry.text));
  // The key is kept as raw bytes beside the display text, so removal needs no conversion back from
  // what is shown.
  item->setData(kKeyRole, QByteArray::fromStdString(entry.key));
  list.addItem(item);
}

void CAdvPartDlg::OnMode(size_t box, int32_t mode) {
  // The mode is written to the rule before the controls follow, and neither happens once the rule
  // is gone.
  const std::vector<PartBoxRef> parts = Parts();
  if (parts.empty()) return;
  *parts[box].mode = mode;
  ShowMode(box, mode);
}

void CAdvPartDlg::ShowMode(size_t box, int32_t mode) {
  for (int l = 0; l < 2; ++l) {
    const ListWidgets& widgets = m_boxes[box].lists[l];
    if (!widgets.list) continue;
    // The list and its two buttons switch together, and each side is decided separately from the
    // same mode.
    const bool enabled = ListEnabled(mode, l == 0);
    for (QWidget* control : {static_cast<QWidget*>(widgets.list), static_cast<QWidget*>(widgets.add),
                             static_cast<QWidget*>(widgets.remove)}) {
      control->setEnabled(enabled);
    }
  }
}

void CAdvPartDlg::OnAdd(size_t box, bool allowed) {
  const PartListForm& form = allowed ? m_form.boxes[box].allowed : m_form.boxes[box].blocked;
  const std::vector<PartBoxRef> before = Parts();
  if (before.empty()) return;
  if (IsRangeKind(form.kind)) {
    // A range list without room is reported before the value dialog opens, so nobody types a range
    // in vain.
    if (const uint32_t full = CheckRangeRoom(allowed ? before[box].allowed : before[box].blocked)) {
      ShowStringBox(this, full);
      return;
    }
  }
  const std::optional<PartValue> value = AskPartValue(this, form.kind);
  if (!value) return;
  // The value dialog ran a loop of its own: the rule is looked up again.
  const std::vector<PartBoxRef> parts = Parts();
  if (parts.empty()) return;
  const PartAdd added = AddPartValue(allowed ? parts[box].allowed : parts[box].blocked, *value);
  // Message and entry are tested separately, so a message does not by itself keep an entry off the
  // list. The bound pointers are not used after the message box, which runs its own loop.
  if (added.box != 0) ShowStringBox(this, added.box);
  if (added.entry) Append(*m_boxes[box].lists[allowed ? 0 : 1].list, *added.entry);
}

void CAdvPartDlg::OnDelete(size_t box, bool allowed) {
  QListWidget& list = *m_boxes[box].lists[allowed ? 0 : 1].list;
  QListWidgetItem* item = list.currentItem();
  // Qt can have a current item that is not selected; without this test, Delete could act on a row
  // that is not highlighted.
  if (!item || !item->isSelected()) return;
  const std::u16string question = FormatText(LoadStr(ids::IDS_DELETE_QUESTION), {item->text().toStdU16String()});
  if (ShowMessageBox(this, QString::fromStdU16String(question), BoxButtons::YesNo) != QMessageBox::Yes) return;
  // The rule is bound only after the question is answered, as it may have gone in the meantime.
  const std::vector<PartBoxRef> parts = Parts();
  if (parts.empty()) return;
  // The view passed below points into these bytes, so they need a variable that outlives the call.
  const QByteArray key = item->data(kKeyRole).toByteArray();
  if (RemovePartEntry(allowed ? parts[box].allowed : parts[box].blocked,
                      std::string_view(key.constData(), static_cast<size_t>(key.size())))) {
    // Deleting the item also takes it out of the list widget. It happens only after the rule gave
    // up the entry, which keeps the two in step.
    delete item;
  }
}

void CAdvPartDlg::OnOK() {
  const std::vector<PartBoxRef> parts = Parts();
  if (parts.empty()) return;
  // Any answer but Yes leaves the dialog open and skips the remaining questions; with no questions
  // it closes straight away.
  for (uint32_t question : OkQuestions(m_form, parts)) {
    if (ShowStringBox(this, question, BoxButtons::YesNo) != QMessageBox::Yes) return;
  }
  accept();
}

/*
 * Joins four line edits into one IPv4 box that takes and gives dotted text or a 32-bit address,
 * and lets typing flow from octet to octet. An event filter sees the keys before the line edits do
 * and handles separators and moves across field borders. Keys it lets through edit the field,
 * whose textEdited signal leads to OnFieldEdited for the range check and the automatic move. The
 * two share m_movedTo, so that a separator typed after an automatic move does not skip a field.
 */
#include "console/controls/IpAddressEdit.h"

#include <arpa/inet.h>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <utility>

#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "res/ids/ControlsIds.h"

CIpAddressEdit::CIpAddressEdit(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setFocusPolicy(Qt::StrongFocus);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(0);
  auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
  const int width = QFontMetrics(font()).horizontalAdvance(QStringLiteral("0000"));
  for (int i = 0; i < kFieldCount; ++i) {
    if (i > 0) {
      auto* dot = new QLabel(QStringLiteral("."), this);
      dot->setBackgroundRole(QPalette::Base);
      layout->addWidget(dot);
    }
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("field%1").arg(i));
    field->setFrame(false);
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(3);
    field->setValidator(validator);
    field->setMinimumWidth(width);
    field->installEventFilter(this);
    // textEdited fires for the user's edits but not for setText, so SetField, SetText and
    // SetAddress emit no fieldChanged.
    connect(field, &QLineEdit::textEdited, this, [this, i] { OnFieldEdited(i); });
    layout->addWidget(field, 1);
    m_fields[i] = field;
  }
  // Focus given to the box as a whole lands in the first octet.
  setFocusProxy(m_fields[0]);
}

QString CIpAddressEdit::text() const {
  QString out;
  for (int i = 0; i < kFieldCount; ++i) {
    if (i > 0) out += u'.';
    out += QString::number(std::max(Field(i), 0));
  }
  return out;
}

// Reads one to three digits per octet, with a dot before all but the first. Leading zeros are
// decimal, so "010" is 10. In "1.2.3.0045" the last octet stops after "004", and the leftover "5"
// fails the end check; "1.2.3" fails for want of a third dot.
std::optional<std::array<uint8_t, 4>> CIpAddressEdit::ParseDotted(std::u16string_view dotted) {
  std::array<uint8_t, 4> octets{};
  size_t at = 0;
  for (int i = 0; i < kFieldCount; ++i) {
    if (i > 0) {
      if (at >= dotted.size() || dotted[at] != u'.') return std::nullopt;
      ++at;
    }
    int value = 0;
    size_t digits = 0;
    while (at < dotted.size() && dotted[at] >= u'0' && dotted[at] <= u'9' && digits < 3) {
      value = value * 10 + (dotted[at] - u'0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    octets[i] = static_cast<uint8_t>(value);
  }
  if (at != dotted.size()) return std::nullopt;
  return octets;
}

bool CIpAddressEdit::SetText(std::u16string_view dotted) {
  const auto octets = ParseDotted(dotted);
  if (!octets) {
    Clear();
    return false;
  }
  for (int i = 0; i < kFieldCount; ++i) SetField(i, (*octets)[i]);
  return true;
}

uint32_t CIpAddressEdit::Address() const {
  uint32_t host = 0;
  for (int i = 0; i < kFieldCount; ++i) host = (host << 8) | static_cast<uint32_t>(std::max(Field(i), 0));
  return htonl(host);
}

void CIpAddressEdit::SetAddress(uint32_t addressNetworkOrder) {
  const uint32_t host = ntohl(addressNetworkOrder);
  // The shift runs 24, 16, 8, 0, so field 0 takes the top byte.
  for (int i = 0; i < kFieldCount; ++i) SetField(i, static_cast<int>((host >> (24 - 8 * i)) & 0xFF));
}

void CIpAddressEdit::Clear() {
  for (QLineEdit* field : m_fields) field->clear();
}

bool CIpAddressEdit::IsBlank() const {
  for (const QLineEdit* field : m_fields) {
    if (!field->text().isEmpty()) return false;
  }
  return true;
}

int CIpAddressEdit::Field(int index) const {
  const QString text = m_fields.at(index)->text();
  return text.isEmpty() ? -1 : std::min(text.toInt(), 255);
}

void CIpAddressEdit::SetField(int index, int value) {
  QLineEdit* field = m_fields.at(index);
  if (value < 0) {
    field->clear();
  } else {
    field->setText(QString::number(std::min(value, 255)));
  }
}

int CIpAddressEdit::IndexOf(const QObject* field) const {
  for (int i = 0; i < kFieldCount; ++i) {
    if (m_fields[i] == field) return i;
  }
  return -1;
}

void CIpAddressEdit::FocusField(int index, bool atEnd) {
  if (index < 0 || index >= kFieldCount) return;
  QLineEdit* field = m_fields[index];
  // The filter takes this focus reason as a move made by the box itself and leaves m_movedTo
  // alone.
  field->setFocus(Qt::OtherFocusReason);
  if (atEnd) {
    field->end(false);
  } else {
    field->selectAll();
  }
}

void CIpAddressEdit::OnFieldEdited(int index) {
  QLineEdit* field = m_fields[index];
  const QString typed = field->text();
  if (!typed.isEmpty() && typed.toInt() > 255) {
    // As the system's control does: 255, a word on the range, and the field keeps the focus (selected, so the
    // next digit starts afresh and the next separator moves on).
    field->setText(QStringLiteral("255"));
    emit fieldChanged(index, Field(index));
    ShowMessageBox(this, Str(ids::IDS_IP_FIELD_RANGE).replace(QStringLiteral("%s"), typed));
    FocusField(index, false);
    return;
  }
  emit fieldChanged(index, Field(index));
  // Moves on only when the third digit was typed at the end; a digit inserted in the middle of the
  // octet leaves the cursor where the user is working.
  if (typed.size() == 3 && field->cursorPosition() == 3 && index + 1 < kFieldCount) {
    FocusField(index + 1, false);
    // Set after the key press that caused the move has cleared it, so it lasts until the next key.
    m_movedTo = index + 1;
  }
}

bool CIpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
  const int index = IndexOf(watched);
  if (index < 0) return QFrame::eventFilter(watched, event);
  // A click, or focus arriving by Tab or window activation, means the user chose the field, so a
  // separator no longer belongs to the octet before.
  if (event->type() == QEvent::MouseButtonPress ||
      (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::OtherFocusReason)) {
    m_movedTo = -1;
  }
  if (event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
  // Only the key right after the automatic move counts as following it.
  const bool justMoved = std::exchange(m_movedTo, -1) == index;
  auto* key = static_cast<QKeyEvent*>(event);
  QLineEdit* field = m_fields[index];
  const bool atStart = field->cursorPosition() == 0 && !field->hasSelectedText();
  const bool atEnd = field->cursorPosition() == field->text().size() && !field->hasSelectedText();
  switch (key->key()) {
    case Qt::Key_Period:
    case Qt::Key_Space:
      // The separator moves on once the field holds a value. Typed right after three digits moved on by
      // themselves it ends that octet, so it stays: the selected old value is then typed over.
      if (!justMoved && !field->text().isEmpty()) FocusField(index + 1, false);
      // Separators are swallowed even when no move follows, as in a blank field or the last one,
      // where FocusField rejects index 4.
      return true;
    case Qt::Key_Backspace:
      if (atStart && index > 0) {
        FocusField(index - 1, true);
        return true;
      }
      break;
    case Qt::Key_Left:
      if (atStart && index > 0) {
        FocusField(index - 1, true);
        return true;
      }
      break;
    case Qt::Key_Right:
      if (atEnd && index + 1 < kFieldCount) {
        FocusField(index + 1, false);
        // FocusField has selected the whole octet; home drops the selection and puts the cursor
        // before its first digit, as if the arrow had crossed the dot.
        m_fields[index + 1]->home(false);
        return true;
      }
      break;
    default:
      break;
  }
  return QFrame::eventFilter(watched, event);
}

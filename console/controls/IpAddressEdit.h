// The IPv4 address box of every dialog that asks for an address: four octet fields with dots between them.
// Blank fields read as 0, so an empty box reads "0.0.0.0", as the system's address control does. A typed value
// above 255 becomes 255 with a box that names the range; the field keeps the focus.
#pragma once

#include <QFrame>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QLineEdit;

class CIpAddressEdit : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kFieldCount = 4;

  explicit CIpAddressEdit(QWidget* parent = nullptr);

  // The dotted text; a blank field counts as 0.
  QString text() const;
  std::u16string Text() const { return text().toStdU16String(); }
  // Shows a strict dotted quad ("a.b.c.d", each 0..255); any other text blanks the box. False then.
  bool SetText(std::u16string_view dotted);
  uint32_t Address() const;  // network byte order
  void SetAddress(uint32_t addressNetworkOrder);
  void Clear();
  bool IsBlank() const;

  // A field's value, or -1 while it is blank.
  int Field(int index) const;
  void SetField(int index, int value);
  QLineEdit* FieldEdit(int index) const { return m_fields.at(index); }

  // The four octets of a strict dotted quad.
  static std::optional<std::array<uint8_t, 4>> ParseDotted(std::u16string_view dotted);

 signals:
  // The user changed a field (IPN_FIELDCHANGED); value is -1 for a blank field.
  void fieldChanged(int field, int value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int IndexOf(const QObject* field) const;
  void OnFieldEdited(int index);
  void FocusField(int index, bool atEnd);

  std::array<QLineEdit*, kFieldCount> m_fields{};
  // The field that three typed digits moved the focus to, until the next key; -1 for none.
  int m_movedTo = -1;
};

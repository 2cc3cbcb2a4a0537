// The modeless dialog that sends a pop-up note to the checked machines: a check-box tree of the groups the
// console user may manage and their machines, the sender's and the receiver's nicknames and the text. It is
// created once and afterwards only hidden and shown.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

struct ConsoleContext;
class CMachineTreeEx;
class QLineEdit;
class QPlainTextEdit;

class CSendMsgDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr size_t kMaxNickname = 14;  // characters
  static constexpr size_t kMaxText = 1024;    // characters

  // The millisecond tick count read before each note.
  using TickSource = std::function<uint32_t()>;

  // The context's store must outlive the dialog.
  CSendMsgDlg(QWidget* parent, const ConsoleContext& context);

  // The tree anew from the store: the permitted groups and their machines, the root expanded.
  void RebuildTree();
  // The same while the dialog is open and the groups change: the machines checked before stay checked.
  void RefreshTree();
  CMachineTreeEx* GetMachineTree() const { return tree_; }
  // Tests replace the system's tick count.
  void SetTickSource(TickSource source);

  // 0 when the nicknames and the text may go, otherwise the string id of the box that refuses them.
  static uint32_t CheckTexts(std::u16string_view sender, std::u16string_view receiver, std::u16string_view text);

 public slots:
  // Button 1009: the checks, one note per checked machine in tree order, then the dialog hides.
  void OnSend();
  // Button 1003: hides the dialog when it is visible and shows it when it is not.
  void OnClose();

 private:
  CMachineTreeEx* tree_;
  QLineEdit* sender_;
  QLineEdit* receiver_;
  QPlainTextEdit* text_;
  TickSource tick_;
};

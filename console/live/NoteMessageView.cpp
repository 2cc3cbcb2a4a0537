#include "console/live/NoteMessageView.h"

#include <QTextBlock>
#include <QTextCursor>

#include "console/controls/ControlId.h"
#include "link/RecordText.h"
#include "res/ids/LiveIds.h"

CNoteMessageView::CNoteMessageView(QWidget* parent) : QPlainTextEdit(parent) {
  SetControlId(this, ids::IDC_ALARM_EDIT);
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::NoWrap);
}

CNoteMessageView::~CNoteMessageView() = default;

int CNoteMessageView::LineCount() const { return document()->blockCount(); }

void CNoteMessageView::ClearAlarms() { clear(); }

bool CNoteMessageView::OnAlarmRecord(const PacketHeader& header, const FieldList& fields) {
  if (LineCount() > kMaxLines) ClearAlarms();
  // Server text: inserted as plain text, the newest line first.
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(QString::fromStdU16String(FormatAlarmLine(header, fields)) + u'\n');
  return true;
}

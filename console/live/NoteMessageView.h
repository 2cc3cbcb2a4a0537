// The alarm window: a read-only text of one line per alarm record, the newest at the top. Once it holds more
// than 1,000 lines the next alarm empties it first.
#pragma once

#include <QPlainTextEdit>

#include "link/EventLink.h"

class CNoteMessageView : public QPlainTextEdit, public ILiveRecordSink {
  Q_OBJECT

 public:
  static constexpr int kMaxLines = 1000;

  explicit CNoteMessageView(QWidget* parent = nullptr);
  ~CNoteMessageView() override;

  // Record kind 5010.  // WM_USER+210
  bool OnAlarmRecord(const PacketHeader& header, const FieldList& fields);
  void OnLiveRecord(const PacketHeader& header, const FieldList& fields) override { OnAlarmRecord(header, fields); }

  void ClearAlarms();
  // Lines as a multi-line edit counts them: the text's line breaks plus one.
  int LineCount() const;
};

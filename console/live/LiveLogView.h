// The real-time log windows (web and telnet, chat content, chat behaviour, games, file transfer, mail) as one
// view configured per record kind (LiveViewTraits): a column tree whose machines each keep their eight latest
// records as rows, filled by the view's window-free row logic (CLiveRows).
#pragma once

#include <QUrl>
#include <functional>
#include <optional>

#include "console/live/LogView.h"
#include "console/live/core/LiveRows.h"
#include "console/live/core/LiveViewTraits.h"
#include "link/EventLink.h"

class QMenu;

class CLiveLogView : public CLogView, public ILiveRecordSink {
  Q_OBJECT

 public:
  explicit CLiveLogView(const LiveViewTraits& traits, QWidget* parent = nullptr);
  ~CLiveLogView() override;

  const LiveViewTraits& Traits() const { return m_rows.Traits(); }
  CLiveRows& Rows() { return m_rows; }

  // A record of the view's kind: true when it was decoded, false when a bad "tp" dropped it. A decoded
  // record that names no machine of the tree is not shown.  // WM_USER+210
  bool HandleRecord(const PacketHeader& header, const FieldList& fields) { return m_rows.HandleRecord(header, fields); }
  void OnLiveRecord(const PacketHeader& header, const FieldList& fields) override { HandleRecord(header, fields); }

  // The chat content view sends chat behaviour services to this view (the chat behaviour window).
  void SetBehaviourView(CLiveLogView* view) { m_rows.SetBehaviourRows(view ? &view->m_rows : nullptr); }

  // Command 32982: opens the page of the selected row's page column.
  void OpenSelectedPage();
  // The page of a row's text: trimmed, the case kept, "http://" put in front of a text without a scheme;
  // only a valid http or https address with a host is opened, never another scheme.
  static std::optional<QUrl> PageUrl(const QString& text);
  // Replaces QDesktopServices::openUrl (for tests); an empty function restores it. False: nothing could open
  // the page, which a box then says.
  using UrlOpener = std::function<bool(const QUrl&)>;
  static void SetUrlOpener(UrlOpener opener);

  QMenu* ContextMenu() const { return m_menu; }

 private:
  void OnContextMenu(const QPoint& position);

  CLiveRows m_rows;
  QMenu* m_menu = nullptr;  // web view only: menu 165
};

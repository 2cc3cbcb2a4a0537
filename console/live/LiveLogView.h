// The real-time log windows (web and telnet, chat content, chat behaviour, games, file transfer, mail) as one
// view configured per record kind: its columns, where the decoded texts go, and which body texts fill which
// column. Every machine keeps its eight latest records as rows.
#pragma once

#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

#include "console/live/LogView.h"
#include "console/live/RecordText.h"
#include "link/EventLink.h"

class QMenu;

// Where one layout puts the decoded texts (-1: not shown). Source and destination IP are columns 1 and 2.
struct LiveRowLayout {
  int service;
  int protocol;
  int action;
  int dstPort;
  int srcPort;
  int srcMac;
  int dstMac;
};

// One column filled from the body: the first text when it is not empty, else the fallbacks joined.
struct LiveColumnFill {
  int column;
  BodyText text;
  std::vector<BodyText> fallback = {};
};

struct LiveViewSpec {
  uint32_t kind;
  uint32_t caption;  // string id of the frame's caption
  std::vector<CLogView::Column> columns;
  LiveRowLayout layout;
  std::vector<LiveColumnFill> fills;
  int pageColumn = -1;               // the column whose page the context menu opens
  bool routesChatBehaviour = false;  // chat behaviour services go to the behaviour view

  static const LiveViewSpec& Web();
  static const LiveViewSpec& Chat();
  static const LiveViewSpec& QQ();
  static const LiveViewSpec& Game();
  static const LiveViewSpec& UpDown();
  static const LiveViewSpec& Mail();
};

class CLiveLogView : public CLogView, public ILiveRecordSink {
  Q_OBJECT

 public:
  explicit CLiveLogView(const LiveViewSpec& spec, QWidget* parent = nullptr);
  ~CLiveLogView() override;

  const LiveViewSpec& Spec() const { return m_spec; }

  // A record of the view's kind: true when it was decoded, false when a bad "tp" dropped it. A decoded
  // record that names no machine of the tree is not shown.  // WM_USER+210
  bool HandleRecord(const PacketHeader& header, const FieldList& fields);
  void OnLiveRecord(const PacketHeader& header, const FieldList& fields) override { HandleRecord(header, fields); }

  // The add-row step and the view's own columns; the row, or null when no machine matches.
  CColumnTreeItem* ShowRecord(const PacketHeader& header, const RecordTexts& texts);

  // The chat content view sends chat behaviour services to this view (the chat behaviour window).
  void SetBehaviourView(CLiveLogView* view) { m_behaviourView = view; }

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

  const LiveViewSpec& m_spec;
  CLiveLogView* m_behaviourView = nullptr;
  QMenu* m_menu = nullptr;  // web view only: menu 165
};

#include "console/live/LiveWindows.h"

#include <type_traits>
#include <utility>

#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ConsoleIcons.h"
#include "console/live/LiveLogView.h"
#include "console/live/LogChildFrame.h"
#include "console/live/NbtInfoView.h"
#include "console/live/NoteMessageView.h"
#include "link/EventLink.h"
#include "res/ids/LiveIds.h"

namespace {

// The icon of each real-time window, by its caption.
QIcon WindowIcon(uint32_t caption) {
  static const std::pair<uint32_t, const char*> icons[] = {
      {ids::IDS_WEB_LOG_CAPTION, "internet-web-browser"},
      {ids::IDS_CHAT_LOG_CAPTION, "internet-group-chat"},
      {ids::IDS_QQ_LOG_CAPTION, "system-users"},
      {ids::IDS_GAME_LOG_CAPTION, "input-gaming"},
      {ids::IDS_UPDOWN_CAPTION, "network-transmit-receive"},
      {ids::IDS_MAIL_LOG_CAPTION, "internet-mail"},
      {ids::IDS_NBTINFO_CAPTION, "x-office-spreadsheet"},
      {ids::IDS_NOTE_CAPTION, "dialog-warning"},
  };
  for (const auto& [id, name] : icons) {
    if (id == caption) return ThemeIcon(QString::fromLatin1(name));
  }
  return {};
}

}  // namespace

template <typename View>
View* CLiveWindows::AddFrame(uint32_t caption, View* view, QWidget* parent) {
  if constexpr (std::is_base_of_v<CLogView, View>) view->Tree().SetMachineRows(m_machines);
  auto* frame = new CLogChildFrame(caption, view, parent);
  frame->setWindowIcon(WindowIcon(caption));
  m_frames.emplace_back(frame);
  m_doc.AddView(view);
  return view;
}

CLiveLogView* CLiveWindows::AddLiveView(const LiveViewTraits& traits, QWidget* parent) {
  return AddFrame(traits.caption, new CLiveLogView(traits), parent);
}

CLiveWindows::CLiveWindows(QWidget* parent)
    : m_machines(std::make_shared<CMachineRows>()),
      m_statistics(AddFrame(ids::IDS_NBTINFO_CAPTION, new CNbtInfoView, parent)),
      m_alarms(AddFrame(ids::IDS_NOTE_CAPTION, new CNoteMessageView, parent)),
      m_web(AddLiveView(LiveViewTraits::Web(), parent)),
      m_upDown(AddLiveView(LiveViewTraits::UpDown(), parent)),
      m_game(AddLiveView(LiveViewTraits::Game(), parent)),
      m_qq(AddLiveView(LiveViewTraits::QQ(), parent)),
      m_chat(AddLiveView(LiveViewTraits::Chat(), parent)),
      m_mail(AddLiveView(LiveViewTraits::Mail(), parent)) {
  m_chat->SetBehaviourView(m_qq);
}

CLiveWindows::~CLiveWindows() {
  // Frames that a parent has not already destroyed go with the windows.
  for (QPointer<CLogChildFrame>& frame : m_frames) delete frame.data();
}

std::vector<CLiveLogView*> CLiveWindows::LiveViews() const { return {m_web, m_chat, m_qq, m_game, m_upDown, m_mail}; }

std::vector<CLogChildFrame*> CLiveWindows::Frames() const {
  std::vector<CLogChildFrame*> frames;
  for (const QPointer<CLogChildFrame>& frame : m_frames) {
    if (frame) frames.push_back(frame);
  }
  return frames;
}

CLogChildFrame* CLiveWindows::FrameOf(const QWidget* view) const {
  for (CLogChildFrame* frame : Frames()) {
    if (frame->widget() == view) return frame;
  }
  return nullptr;
}

void CLiveWindows::ClearAlarms() { m_alarms->ClearAlarms(); }
void CLiveWindows::RefreshStatisticsGroups(const CPolicyStore& store) { m_statistics->RefreshGroups(store); }
void CLiveWindows::RefreshStatisticsMachines(const CPolicyStore& store) { m_statistics->RefreshMachines(store); }

void CLiveWindows::ConnectSinks(CEventLink& link) const {
  for (CLiveLogView* view : LiveViews()) link.SetSink(view->Traits().kind, view);
  link.SetSink(kRecordAlarm, m_alarms);
}

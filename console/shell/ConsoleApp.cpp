#include "console/shell/ConsoleApp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>

#include "console/controls/ConsoleIcons.h"
#include "console/controls/MessageBox.h"
#include "console/machines/MachineChildFrm.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/ExternalProgram.h"
#include "console/session/LoginDlg.h"
#include "console/session/NoteMessenger.h"
#include "console/shell/InterfaceLanguage.h"
#include "console/shell/MainFrame.h"
#include "res/ids/MainFrameIds.h"

namespace {

// In registration order. The log document's generic frame opens no window of its own.
const std::vector<CConsoleApp::DocTemplate> kTemplates = {
    {"CMachineDoc", "CMachineChildFrm", "CMachineTreeView"},
    {"CLogDoc", "CNoteChildFrm", "CNoteMessageView"},
    {"CLogDoc", "CLogChildFrame", "CLogView"},
    {"CLogDoc", "CWebLogFrm", "CWebLogView"},
    {"CLogDoc", "CChatLogFrm", "CChatLogView"},
    {"CLogDoc", "CUPDownFrm", "CUPDownLogView"},
    {"CLogDoc", "CGameLogFrm", "CGameLogView"},
    {"CLogDoc", "CQQLogFrm", "CQQLogView"},
    {"CLogDoc", "CMailLogFrm", "CMailLogView"},
    {"CLogDoc", "CNbtInfoFrm", "CNbtInfoView"},
};

}  // namespace

CConsoleApp::CConsoleApp(CConsoleSettings& settings) : CConsoleApp(settings, Options()) {}

CConsoleApp::CConsoleApp(CConsoleSettings& settings, Options options)
    : m_settings(settings), m_options(std::move(options)) {}

CConsoleApp::~CConsoleApp() { m_frame.reset(); }

CConsoleApp::LoginDialog CConsoleApp::Login() {
  if (m_options.login) return m_options.login;
  return [this](QWidget* parent) { return RunLoginDialog(parent, m_settings); };
}

bool CConsoleApp::InitInstance() {
  m_settings.Load();
  InstallQtTranslation(LoadInterfaceLanguage(m_settings) ? LanguageFileCode(m_settings.Language) : std::u16string());
  // Closing the frame only hides it, and a login dialog may be the only window: the loop ends at exit only.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // Every window, the login dialog first, carries the program's icon.
  QGuiApplication::setWindowIcon(ConsoleIcon(ids::IDR_MAINFRAME));
  if (IsAlreadyRunning()) return false;
  const LoginDialog login = Login();
  if (!login(nullptr)) return false;
  if (!AddDocTemplates()) {
    ShowMessageBox(nullptr, QStringLiteral("AddMultiDocTemplate Failed"));
    return false;
  }

  m_frame = std::make_unique<CMainFrame>(m_settings);
  std::function<void()> endLoop = m_options.endLoop ? m_options.endLoop : [] { QCoreApplication::exit(0); };
  m_frame->SetExitHooks({[this] { m_instance->Release(); }, std::move(endLoop)});
  if (!m_frame->Create()) {
    m_frame.reset();
    return false;
  }
  if (m_options.registerDialogs) m_options.registerDialogs(*m_frame);
  ShowMainFrame();
  m_frame->StartMachineDocument(login);
  m_settings.SaveAll(false);
  CNoteMessenger::Instance().Init();
  return true;
}

bool CConsoleApp::IsAlreadyRunning() {
  m_instance = std::make_unique<CSingleInstance>(m_options.instanceName, m_options.instanceFolder);
  // A later start reaches this console once its main window is up; before that it is refused with box 182.
  m_instance->SetShowHandler([this] {
    if (!m_frame || !m_shown) return false;
    m_frame->showMaximized();
    m_frame->raise();
    m_frame->activateWindow();
    return true;
  });
  switch (m_instance->Acquire(m_options.answerWait)) {
    case CSingleInstance::Start::First:
      return false;
    case CSingleInstance::Start::ShownOther:
      return true;
    case CSingleInstance::Start::HeldNoAnswer:
      break;
  }
  ShowStringBox(nullptr, ids::IDS_ALREADY_RUNNING);
  return true;
}

bool CConsoleApp::AddDocTemplates() {
  m_templates = kTemplates;
  return true;
}

void CConsoleApp::ShowMainFrame() {
  if (!m_frame) return;
  m_frame->CreateChildFrames();
  if (m_frame->MachineFrame()) m_frame->MdiArea()->setActiveSubWindow(m_frame->MachineFrame());
  m_frame->showMaximized();
  m_shown = true;
}

int CConsoleApp::ExitInstance() {
  const bool restart = m_frame && m_frame->RestartRequested();
  m_frame.reset();
  m_shown = false;
  if (m_instance) m_instance->Release();
  // Only now: the new instance must not find this one's window or lock.
  if (restart) RestartProgram();
  return 0;
}

bool CConsoleApp::RestartProgram() { return StartExternalProgram(nullptr, QCoreApplication::applicationFilePath()); }

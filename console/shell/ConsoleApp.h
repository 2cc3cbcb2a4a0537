// The console's application: the order in which the console comes up (settings, interface language, the
// single-instance test, the login dialog, the main frame and its windows, the machine document with both
// links, the messenger library), one console per user, and the end of the program with the restart that a
// language switch asks for.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/SingleInstance.h"

class CConsoleSettings;
class CMainFrame;
class QWidget;

class CConsoleApp : public QObject {
  Q_OBJECT

 public:
  using LoginDialog = std::function<bool(QWidget* parent)>;

  struct Options {
    QString instanceName = CSingleInstance::kDefaultName;
    QString instanceFolder;  // empty: the user's runtime folder
    std::chrono::milliseconds answerWait{3000};
    LoginDialog login;              // empty: the login dialog on the settings
    std::function<void()> endLoop;  // empty: QCoreApplication::exit(0)
    // The program's dialogs of the editors and the log queries, registered with the frame once it exists.
    std::function<void(CMainFrame&)> registerDialogs;
  };

  // A document template: the document, the child frame and the view of one kind of window.
  struct DocTemplate {
    const char* document;
    const char* frame;
    const char* view;
  };

  // settings must outlive the application.
  explicit CConsoleApp(CConsoleSettings& settings);
  CConsoleApp(CConsoleSettings& settings, Options options);
  ~CConsoleApp() override;

  // True to run the message loop, false to end the program.
  bool InitInstance();
  // True when another console runs: it was asked to show itself, or it holds the lock without answering
  // (box 182).
  bool IsAlreadyRunning();
  bool AddDocTemplates();
  const std::vector<DocTemplate>& DocTemplates() const { return m_templates; }
  // The frame's nine child windows, the machine window activated, the frame maximised.
  void ShowMainFrame();
  // After the message loop: the frame destroyed, the lock given up, and the program started anew when a
  // language switch asked for it. Returns the exit code.
  int ExitInstance();

  CMainFrame* MainFrame() const { return m_frame.get(); }
  // Starts the program's own file anew, without parameters.
  static bool RestartProgram();

 private:
  LoginDialog Login();

  CConsoleSettings& m_settings;
  Options m_options;
  std::unique_ptr<CSingleInstance> m_instance;
  std::vector<DocTemplate> m_templates;
  std::unique_ptr<CMainFrame> m_frame;
  bool m_shown = false;
};

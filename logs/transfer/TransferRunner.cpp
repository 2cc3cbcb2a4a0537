#include "logs/transfer/TransferRunner.h"

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <memory>

#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "console/session/ConsoleSettings.h"
#include "console/session/ExternalProgram.h"
#include "console/session/core/EnvironmentPort.h"
#include "res/ids/LogQueryIds.h"

namespace {

// What is kept of the program's error stream: its beginning, which says what went wrong first.
constexpr qsizetype kKeptMessageBytes = 2048;

class CProcessTransferRunner : public QObject, public ITransferRunner {
 public:
  explicit CProcessTransferRunner(QObject* parent) : QObject(parent) {}

  ~CProcessTransferRunner() override {
    // The console is ending: its transfers end with it, each waited for.
    for (QProcess* process : findChildren<QProcess*>()) {
      QObject::disconnect(process, nullptr, this, nullptr);
      process->kill();
      process->waitForFinished();
    }
  }

  bool Start(QWidget* parent, const QString& program, const QStringList& arguments, EndHandler onEnd) override {
    const QString path = FindExternalProgram(parent, program);
    if (path.isEmpty()) return false;
    auto* process = new QProcess(this);
    process->setProgram(path);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    auto message = std::make_shared<QByteArray>();
    // One byte past the kept ones tells that the words go on.
    auto keep = [process, message] {
      const QByteArray bytes = process->readAllStandardError();
      message->append(bytes.left(std::max<qsizetype>(0, kKeptMessageBytes + 1 - message->size())));
    };
    connect(process, &QProcess::readyReadStandardError, this, keep);
    connect(process, &QProcess::finished, this,
            [process, message, keep, onEnd = std::move(onEnd)](int code, QProcess::ExitStatus status) {
              keep();
              TransferEnd end;
              end.exitCode = code;
              end.crashed = status != QProcess::NormalExit;
              end.message = TransferMessageText(*message, kKeptMessageBytes);
              process->deleteLater();
              onEnd(end);
            });
    process->start();
    if (process->waitForStarted()) return true;
    QObject::disconnect(process, nullptr, this, nullptr);
    delete process;
    ShowProgramFailedBox(parent, program);
    return false;
  }
};

ITransferRunner*& TestRunner() {
  static ITransferRunner* runner = nullptr;
  return runner;
}

}  // namespace

ITransferRunner& TransferRunner() {
  if (ITransferRunner* runner = TestRunner()) return *runner;
  // One for the program's life, ended with the application.
  static QPointer<QObject> process;
  if (!process) process = new CProcessTransferRunner(QCoreApplication::instance());
  return *static_cast<CProcessTransferRunner*>(process.data());
}

void SetTransferRunner(ITransferRunner* runner) { TestRunner() = runner; }

uint16_t LogTransferPort() { return PortFromEnvironment(kLogPortVariable).value_or(TransferRequest::kDefaultPort); }

QString TransferProgram(const CConsoleSettings& settings) {
  return QString::fromStdU16String(settings.Path) + QStringLiteral("/Haulmark.exe");
}

TransferRequest SessionTransferRequest(const CConsoleSettings& settings, std::string startDay, std::string endDay,
                                       std::u16string folder, std::u16string_view subtype) {
  TransferRequest request;
  request.server = settings.strServer;
  request.port = LogTransferPort();
  request.startDay = std::move(startDay);
  request.endDay = std::move(endDay);
  request.folder = std::move(folder);
  request.subtype = std::u16string(subtype);
  request.user = settings.strUserName;
  request.password = settings.TypedPassword;
  return request;
}

QString TransferMessageText(const QByteArray& words, qsizetype keptBytes) {
  bool cut = words.size() > keptBytes;
  QString text = QString::fromUtf8(words.left(keptBytes));
  // A character cut by the bound is dropped.
  while (cut && text.endsWith(QChar::ReplacementCharacter)) text.chop(1);
  text = text.trimmed();
  QStringList lines;
  for (QString line : text.split(u'\n')) {
    line = line.trimmed();
    // A run without a break would make the box as wide as it is long.
    while (line.size() > kTransferMessageLineChars) {
      qsizetype at = line.lastIndexOf(u' ', kTransferMessageLineChars);
      if (at <= 0) at = kTransferMessageLineChars;
      lines << line.left(at);
      line = line.mid(at).trimmed();
    }
    lines << line;
  }
  if (lines.size() > kTransferMessageLines) {
    lines.resize(kTransferMessageLines);
    cut = true;
  }
  text = lines.join(u'\n');
  if (cut) text += QStringLiteral("…");
  return text;
}

void ShowTransferEndBox(const QPointer<QWidget>& parent, const TransferEnd& end) {
  QString text = end.crashed
                     ? Str(ids::IDS_TRANSFER_CRASHED)
                     : Str(ids::IDS_TRANSFER_FAILED).replace(QStringLiteral("%d"), QString::number(end.exitCode));
  if (!end.message.isEmpty()) text += QStringLiteral("\r\n") + end.message;
  QWidget* over = parent ? parent.data() : QApplication::activeModalWidget();
  ShowMessageBox(over ? over : QApplication::activeWindow(), text);
}

// Bytes of any shape from the server on the event link, delivered in pieces as a socket reads them: the link frames
// them, decodes the records on its threads and routes each kind to the real-time windows, whose views find the
// record's machine among the demo data's and fill its row. Input: a byte that sets the size of the pieces (0: all
// at once), then the stream. Entry points: the link's sinks as the console connects them (CLiveWindows::
// ConnectSinks); a close routes everything framed, after which nothing is left in flight.
#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console/live/LiveWindows.h"
#include "link/EventLink.h"
#include "link/LinkTransport.h"
#include "sim/DemoData.h"
#include "sim/SimData.h"

namespace {

// The stream of the current input, read as the link asks for it.
class FuzzTransport final : public ILinkTransport {
 public:
  void Connect(const std::string&, uint16_t, ILinkTransportEvents& events) override { m_events = &events; }
  int64_t Write(const uint8_t*, size_t size) override { return static_cast<int64_t>(size); }
  int64_t Read(uint8_t* data, size_t size) override {
    const size_t n = std::min(size, m_waiting.size() - m_read);
    std::memcpy(data, m_waiting.data() + m_read, n);
    m_read += n;
    return static_cast<int64_t>(n);
  }
  void Close() override { m_events = nullptr; }

  void Deliver(const uint8_t* data, size_t size) {
    m_waiting.append(reinterpret_cast<const char*>(data), size);
    if (m_events) m_events->OnTransportReadable();
  }
  ILinkTransportEvents* Events() const { return m_events; }

 private:
  ILinkTransportEvents* m_events = nullptr;
  std::string m_waiting;
  size_t m_read = 0;
};

struct Console {
  Console() {
    static int argc = 1;
    static char name[] = "fuzz_EventLinkRowsFuzz";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = std::make_unique<QApplication>(argc, argv);
    FillDemoData(data);
    windows = std::make_unique<CLiveWindows>();
    windows->Doc().RebuildViews(data.Store());
    link.SetAddress("127.0.0.1");
    link.SetTransportFactory([this] {
      auto made = std::make_unique<FuzzTransport>();
      transport = made.get();
      return made;
    });
    windows->ConnectSinks(link);
  }

  std::unique_ptr<QApplication> app;
  CSimData data;
  std::unique_ptr<CLiveWindows> windows;
  CEventLink link;
  FuzzTransport* transport = nullptr;  // owned by the link while it is connected
};

}  // namespace

// Fontconfig keeps what it allocates when Qt first lays out text, beyond the leak checker's sight.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Console* console = new Console;  // lives until the program ends, like the windows
  const size_t piece = data[0] == 0 ? size : data[0];
  ++data, --size;
  console->link.ConnectToServer();
  FuzzTransport* transport = console->transport;
  if (!transport || !transport->Events()) __builtin_trap();
  transport->Events()->OnTransportConnected();
  for (size_t at = 0; at < size; at += piece) transport->Deliver(data + at, std::min(piece, size - at));
  QCoreApplication::processEvents();
  console->link.Close();
  QCoreApplication::processEvents();
  if (console->link.RecordsInFlight() != 0) __builtin_trap();
  return 0;
}

/*
 * Turns one environment setting into the capture device the whole process shares: QXCapEmuDevice
 * builds it on its first call, and QXCapDriver returns the same object through the driver
 * interface. A static object offers the test control table while the library loads, without
 * creating the device.
 */
#include "capture/DriverSelect.h"

#include <cstdlib>
#include <string_view>

#include "capture/EmuControl.h"
#include "capture/PacketDevice.h"

extern "C" __attribute__((weak, visibility("default"))) void QXCapEmuAttach(const QXCapEmuControl* control);

namespace {

CEmuDevice* CreateDevice() {
  bool packetBackend = false;
  const auto interfaces = ParseDriverSetting(std::getenv("QXCAP_DRIVER"), packetBackend);
  // An unreadable setting still yields a device, one that refuses every Open, so callers meet an
  // ordinary open failure.
  if (!interfaces) return new CEmuDevice(false);
  if (packetBackend) return new CPacketDevice(*interfaces);
  return new CEmuDevice();
}

// Hands the test control table to a test-support library when the process has one.
struct AttachTestSupport {
  AttachTestSupport() {
    // The weak symbol's address is null when nothing in the process defines it, so the test must
    // precede the call.
    if (QXCapEmuAttach) QXCapEmuAttach(&QXCapEmuControlTable());
  }
} g_attachTestSupport;

}  // namespace

std::optional<std::vector<std::string>> ParseDriverSetting(const char* value, bool& packetBackend) {
  packetBackend = false;
  const std::string_view text = value ? value : "";
  if (text.empty() || text == "emulated") return std::vector<std::string>{};
  constexpr std::string_view kPrefix = "afpacket:";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  std::vector<std::string> interfaces;
  std::string_view rest = text.substr(kPrefix.size());
  // Empty items are skipped: "afpacket:eth0,,eth1" gives eth0 and eth1, and "afpacket:" gives an
  // empty list with packetBackend still true.
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    if (!name.empty()) interfaces.emplace_back(name);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  packetBackend = true;
  return interfaces;
}

// Created once and never destroyed: library threads may still run while the process exits.
CEmuDevice& QXCapEmuDevice() {
  static CEmuDevice* device = CreateDevice();
  return *device;
}

IQXCapDriver& QXCapDriver() { return QXCapEmuDevice(); }

// The process's capture driver backend, chosen on first use from the QXCAP_DRIVER environment variable (see the
// header comment of QXCapDll.h), and the test control table handed to a test-support library.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "capture/EmuDevice.h"

struct QXCapEmuControl;

// The emulated device behind QXCapDriver() (the AF_PACKET backend is one too).
CEmuDevice& QXCapEmuDevice();

// The test control table over QXCapEmuDevice() (EmuControl.h).
const QXCapEmuControl& QXCapEmuControlTable();

// Unset or "emulated": no interfaces; "afpacket:IF1,IF2": those interfaces, packetBackend := true; anything
// else: nullopt (no device).
std::optional<std::vector<std::string>> ParseDriverSetting(const char* value, bool& packetBackend);

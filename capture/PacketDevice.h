// The emulated capture device fed from AF_PACKET sockets: each adapter is a named network interface. Frames that
// the interface receives fill the adapter's receive ring (kind 1, or kind 4 for frames this host sent out, which
// are never forwarded), and frames drained from the send ring go out on the interface.
#pragma once

#include <string>
#include <vector>

#include "capture/EmuDevice.h"

class CPacketDevice : public CEmuDevice {
 public:
  explicit CPacketDevice(const std::vector<std::string>& interfaces);
  ~CPacketDevice() override;

 protected:
  bool AttachAdapter(EmuAdapter& adapter) override;
  void DetachAdapter(EmuAdapter& adapter) override;
  bool StartFeed(EmuAdapter& adapter) override;
  void StopFeed(EmuAdapter& adapter) override;
  void SetPromiscuous(EmuAdapter& adapter) override;
  void Transmit(EmuAdapter& adapter, const uint8_t* frame, uint32_t length, uint8_t kind, uint8_t flag) override;

 private:
  void FeedLoop(EmuAdapter* adapter);
};

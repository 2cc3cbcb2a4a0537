// Traffic over a veth pair for the capture benchmarks: a sender on the peer side that sends rounds of tagged frames
// at a steady rate, the tally that every receiver feeds, and the accounting of a round: frames sent and got, the
// receive side's CPU time (the whole process's less the sender's and the bench thread's) and the time the round took.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Counts the frames of the current round; every receiver calls it once per frame it takes.
class CVethTally {
 public:
  static void Count(const uint8_t* frame, size_t length);
  static void StartRound(uint32_t round);
  static uint64_t Got();
  static uint32_t Round();
};

struct VethRoundResult {
  uint64_t sent = 0;
  uint64_t got = 0;
  uint64_t forwarded = 0;    // frames that left the capture side during the round
  int64_t receiveCpuNs = 0;  // CPU of everything in the process but the sender and the bench thread
  int64_t sendCpuNs = 0;     // the sender's, with the kernel's delivery to the receivers that runs in its context
  int64_t wallNs = 0;        // from the first frame sent to the last one got
};

// The sending side of the pair, bound to the peer interface.
class CVethSender {
 public:
  CVethSender(const char* peer, const char* captureSide);
  ~CVethSender();
  CVethSender(const CVethSender&) = delete;
  CVethSender& operator=(const CVethSender&) = delete;
  bool ok() const { return socket_ >= 0; }
  // The CPU the sending thread keeps to (-1: any).
  static void PinTo(int cpu);

  // Sends frames of length bytes at rate frames/s (0: as fast as the sender goes) and waits until the receivers
  // got them all or stopped getting more.
  VethRoundResult Round(size_t length, uint64_t frames, uint64_t rate);

 private:
  int64_t Send(uint32_t round, size_t length, uint64_t frames, uint64_t rate);

  int socket_ = -1;
  std::string captureSide_;
};

// The CPUs this thread may run on, and keeping it (and the threads it starts from then on) to one of them.
std::vector<int> VethAllowedCpus();
void VethPinThisThread(int cpu);

// A raw socket bound to the interface, with the receive buffer of the capture backend's sockets; -1 on failure.
int VethPacketSocket(const char* interface);

// The console's one wrapper of the messenger library that pops notes up on LAN machines: opened once at the
// end of start-up, one call per note, closed at program end.
#pragma once

#include <cstdint>
#include <string_view>

class CNoteMessenger {
 public:
  static CNoteMessenger& Instance();

  // Closes the library when it was opened.
  ~CNoteMessenger();

  void Init();
  // Texts are narrow, in the ANSI code page; address is dotted text. The library's result is not read.
  void Send(std::string_view sender, std::string_view receiver, std::string_view address, std::string_view text,
            uint32_t tick, uint32_t flag);

 private:
  CNoteMessenger() = default;
  bool open_ = false;
};

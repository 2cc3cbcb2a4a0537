// The side of the command link that the reply dispatcher uses: the composer, sending, and the state and
// status of a handled login. CServerReplyLink puts it over the real link; tests record what is sent.
#pragma once

#include <cstdint>
#include <string>

class CRequestComposer;
class CServerLink;

class IReplyLink {
 public:
  virtual ~IReplyLink() = default;
  virtual CRequestComposer& Composer() = 0;
  // Sends one whole packet; an empty one is dropped.
  virtual void SendString(std::string packet) = 0;
  virtual void SetState(uint32_t state) = 0;
  // The status code and its text to the main window's status line.
  virtual void ReportLinkStatus(int code) = 0;
};

class CServerReplyLink final : public IReplyLink {
 public:
  explicit CServerReplyLink(CServerLink& link) : m_link(link) {}
  CRequestComposer& Composer() override;
  void SendString(std::string packet) override;
  void SetState(uint32_t state) override;
  void ReportLinkStatus(int code) override;

 private:
  CServerLink& m_link;
};

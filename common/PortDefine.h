// The server's port settings: the local ports of its HTTP, FTP, SMTP and POP3 proxies, an address the console
// only carries, and four port sets by which the server recognises traffic (two of them the P2P TCP/UDP ports).
#pragma once

#include <cstdint>
#include <memory>

#include "common/LockedSets.h"

class CXmlElement;

class CPortDefine {
 public:
  CPortDefine() = default;
  virtual ~CPortDefine() = default;

  // Either the whole element or null: a shortened element would empty port sets on the server.
  std::unique_ptr<CXmlElement> ToXml() const;
  bool FromXml(const CXmlElement* element);

  int32_t m_nFtpProxyPort = 2100;
  int32_t m_nHttpProxyPort = 8080;
  int32_t m_nSmtpProxyPort = 2500;
  int32_t m_nPop3ProxyPort = 1100;
  uint32_t m_ip = 0;    // network byte order; not shown, sent back as read
  CIntManager m_BTTCP;  // TCP ports of P2P software
  CIntManager m_BTUDP;  // UDP ports of P2P software
  CIntManager m_ED;     // carried without being shown
  CIntManager m_GT;     // carried without being shown
};

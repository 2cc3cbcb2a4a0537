// One named, time-bounded advanced rule of a group's or the whole network's rule set: time window, IP and
// port filters, masks, key words, file transfer by extension and mail by mailbox. Editors change it in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/LockedSets.h"

class CPolicyStore;
class CXmlElement;

class CAdvRule {
 public:
  static constexpr int64_t kDefaultBackupMask = 0x0E5777F10EFFF038;

  // m_nCtrlType of every part: 0 no filtering, 1 allow only what is listed, 2 block what is listed.
  struct WordPart {
    int32_t m_nCtrlType = 0;
    CStringLib allow{'/'};
    CStringLib block{'/'};
  };
  struct FilePart : WordPart {
    int32_t m_nFileSize = 0;  // kilobytes
  };
  struct MailPart {
    WordPart sBox;
    WordPart rBox;
  };
  struct AddressPart {
    int32_t m_nCtrlType = 0;
    CIPMangager addresses;
    CIPSectManager ranges;
  };
  struct PortPart {
    int32_t m_nCtrlType = 0;
    CIntManager ports;
    CIntSectManager ranges;
  };

  explicit CAdvRule(CPolicyStore* store);
  virtual ~CAdvRule() = default;
  CAdvRule(const CAdvRule&) = delete;
  CAdvRule& operator=(const CAdvRule&) = delete;

  // Back to the default values; the sets keep their content.
  void Init(CPolicyStore* store);

  std::unique_ptr<CXmlElement> ToXml() const;
  // Reads the children it knows without resetting the rule first; false when the tag is not "CAdvRule".
  bool FromXml(const CXmlElement* element);

  std::string m_strName;  // ANSI; rules of one list are told apart by it, ignoring ASCII case
  int32_t m_nTimeEnable = 0;
  int32_t m_nWeekdays = 31;  // bit 0 Monday ... bit 6 Sunday
  int32_t m_nStartHour = 8, m_nStartMinute = 0, m_nStartSecond = 0;
  int32_t m_nEndHour = 18, m_nEndMinute = 0, m_nEndSecond = 0;
  int32_t m_nStartOfDay = 0, m_nEndOfDay = 0;  // seconds since midnight, computed when a TimeRule is read
  AddressPart m_ipRule;
  PortPart m_tcpRule;
  PortPart m_udpRule;
  int64_t m_nAS = 0;
  int64_t m_nAB = kDefaultBackupMask;
  int64_t m_nAI = 0;  // no editor changes it; carried back unchanged
  WordPart m_keyRule;
  FilePart m_fileDown;
  FilePart m_fileUp;
  MailPart m_sendMail;
  MailPart m_recvMail;
  CPolicyStore* m_pStore;  // not owned

 private:
  void ReadTimeRule(const CXmlElement& element);
  void ReadPorts(const CXmlElement& element);
  void ReadApps(const CXmlElement& element);
};

// The server's logical drives as the settings reply lists them: root, description, sizes and the server's
// log and library folders on each drive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CXmlElement;

class CLogicDriverInfo {
 public:
  CLogicDriverInfo() = default;
  virtual ~CLogicDriverInfo() = default;
  CLogicDriverInfo(const CLogicDriverInfo&) = default;
  CLogicDriverInfo& operator=(const CLogicDriverInfo&) = default;

  // False with nothing changed on another tag. A missing free-space attribute leaves the free space unknown.
  bool FromXml(const CXmlElement* element);

  std::optional<uint64_t> m_u64FreeSpaceSize;  // bytes; unknown unless the server sends it
  uint64_t m_u64TotoalSpaceSize = 0;           // bytes
  std::u16string m_Name;                       // the drive's root, e.g. "D:\"
  std::u16string m_strDiskCrp;                 // description
  std::u16string m_sLogPath;                   // the server's log folder on this drive
  std::u16string m_sLibPath;                   // the server's library folder on this drive
};

class CLogicDriverInfoMgr {
 public:
  CLogicDriverInfoMgr() = default;
  virtual ~CLogicDriverInfoMgr() = default;

  // Appends one drive per "CLogicDriverInfo" child; other children add nothing.
  bool FromXml(const CXmlElement* element);
  void RemoveAll() { m_Drives.clear(); }
  size_t GetCount() const { return m_Drives.size(); }

  std::vector<CLogicDriverInfo> m_Drives;
};

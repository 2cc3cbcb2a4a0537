// The console's copy of the server program's own settings: the general, update and network sections, the
// monitored subnets, the machine groups as text lines, the server's network adapters and its logical drives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/LockedSets.h"
#include "common/LogicDriverInfo.h"

class CXmlElement;

class CSettingsMgr {
 public:
  // Element "Gernel"; members are named after their attributes.
  struct General {
    uint32_t bEMailWarn = 0;
    uint32_t bAutoRun = 0;
    uint32_t Debug = 0;
    uint32_t DiskSpaceWarning = 0;  // 1: warn when free disk space falls below DiskSpaceSize
    uint32_t DiskSpaceSize = 0;     // megabytes
    uint32_t LogSaveData = 0;       // days that logs are kept
    std::u16string Path;
    std::u16string ArrayPath;
    std::u16string RulePath;
    std::u16string LogPath;
    std::u16string DebugPath;
    std::u16string PluginsPath;
    std::u16string LibPath;
    std::u16string strExportLibPath;
    std::u16string strIxPortLibPath;
    std::u16string strEMailWarn;
    uint32_t bControlAll = 0;
    uint32_t bSecurityCheck = 0;
    uint32_t bForbidenRomoteManager = 0;
    uint32_t bAccountManager = 0;  // account-based management on
  };

  // Element "LiveUpdata": read only.
  struct LiveUpdate {
    int32_t nRunCount = 0;
    int32_t AutoUpdate = 0;
    int32_t AutoCheckTime = 0;
    std::u16string NewStartUpTime;
    std::u16string NewUpdataDate;
  };

  // Element "NetWorkSetting".
  struct Network {
    uint32_t nBufferSize = 0;
    uint32_t nWorkMode = 0;  // 0 bypass listening, 1 transparent bridge, 2 firewall
    uint32_t bMirror = 0;
    uint32_t nProxyPort = 0;
    uint32_t bHaveProxy = 0;
    uint32_t bSuccessFul = 0;
    uint32_t bNeedSubNetCap = 0;  // monitor only the listed subnets
    uint32_t bNetWorkMode = 0;    // 0 normal, 1 secure network mode
    int32_t bStopCap = 0;         // 1: the server's service is stopped
    std::u16string strCapIP;
    std::u16string strComIP;
    std::u16string strGateIP;
    std::u16string strInGateIP;
    std::u16string strProxyIP;
    std::u16string strAllNetMask;
  };

  static constexpr const char* kAllGroupLine = "-1 [] All Group";

  CSettingsMgr() = default;
  virtual ~CSettingsMgr() = default;

  void ClearLists();
  bool FromXml(const CXmlElement* element);
  void GeneralFromXml(const CXmlElement* element);
  void LiveUpdateFromXml(const CXmlElement* element);
  void NetworkFromXml(const CXmlElement* element);
  bool GroupsFromXml(const CXmlElement* element);
  bool AdaptersFromXml(const CXmlElement* element);
  void SetGroupList(const std::vector<std::string>& lines) { m_GroupList = lines; }

  // The server's folders are sent back as they were read, so saving never blanks them.
  std::unique_ptr<CXmlElement> GeneralToXml() const;
  std::unique_ptr<CXmlElement> NetworkToXml() const;

  General m_General;
  LiveUpdate m_LiveUpdate;
  Network m_Network;
  CStringLib m_SubNets{'/'};             // entries "subnet:mask", both dotted
  std::vector<std::string> m_GroupList;  // "%d [] %s" lines, the first the all-groups line (index -1)
  std::vector<std::string> m_AdapterList;
  CLogicDriverInfoMgr m_Drives;
};

// Resource ids of the machine dialogs: adding a machine or an address range, finding a machine and modifying
// a machine's information. Numbers of our own lie in 52650-52699.
#pragma once

namespace ids {

// The add-machine dialog (modeless, owned by the machine tree view).
inline constexpr int IDD_MACHINE_ADD = 124;
inline constexpr int IDC_ADD_ADDRESS = 1023;
inline constexpr int IDC_ADD_MAC = 1011;
inline constexpr int IDC_ADD_HOST = 1012;
inline constexpr int IDC_ADD_GROUP = 1462;
inline constexpr int IDC_ADD_QUERY_MAC = 1019;
inline constexpr int IDC_ADD_MACHINE = 1021;
inline constexpr int IDC_ADD_RANGE_START = 1017;
inline constexpr int IDC_ADD_RANGE_END = 1018;
inline constexpr int IDC_ADD_RANGE_GROUP = 1461;
inline constexpr int IDC_ADD_RANGE = 1022;

// The find dialog.
inline constexpr int IDD_MACHINE_FIND = 248;
inline constexpr int IDC_FIND_BY_ADDRESS = 1390;
inline constexpr int IDC_FIND_BY_MAC = 1391;
inline constexpr int IDC_FIND_BY_NAME = 1392;
inline constexpr int IDC_FIND_BY_MARK = 1393;
inline constexpr int IDC_FIND_ADDRESS = 1132;
inline constexpr int IDC_FIND_MAC = 1011;
inline constexpr int IDC_FIND_NAME = 1014;
inline constexpr int IDC_FIND_MARK = 1462;

// The modify dialog.
inline constexpr int IDD_MACHINE_MODIFY = 195;
inline constexpr int IDC_MODIFY_MARK = 1288;
inline constexpr int IDC_MODIFY_NAME = 1014;
inline constexpr int IDC_MODIFY_ADDRESS = 1132;
inline constexpr int IDC_MODIFY_BOUND = 1133;
inline constexpr int IDC_MODIFY_MAC = 1011;

inline constexpr int IDC_MACHINE_OK = 1;
inline constexpr int IDC_MACHINE_CANCEL = 2;

// Boxes.
inline constexpr int IDS_MACHINE_EMPTY_ADDRESS = 136;
inline constexpr int IDS_MACHINE_QUERY_FAILED = 137;
inline constexpr int IDS_MACHINE_ZERO_MAC = 139;
inline constexpr int IDS_MACHINE_MOVE_RANGE = 145;  // Yes/No, formatted with the start and the end address
inline constexpr int IDS_MACHINE_MARK_TOO_LONG = 171;
inline constexpr int IDS_MACHINE_ADDRESS_TAKEN = 52674;  // the new address is 0 or another machine's

// The templates' texts.
inline constexpr int IDS_ADD_CAPTION = 52650;
inline constexpr int IDS_ADD_ADDRESS_LABEL = 52651;
inline constexpr int IDS_ADD_MAC_LABEL = 52652;
inline constexpr int IDS_ADD_HOST_LABEL = 52653;
inline constexpr int IDS_ADD_GROUP_LABEL = 52654;
inline constexpr int IDS_ADD_QUERY_MAC = 52655;
inline constexpr int IDS_ADD_MACHINE = 52656;
inline constexpr int IDS_ADD_RANGE_START_LABEL = 52657;
inline constexpr int IDS_ADD_RANGE_END_LABEL = 52658;
inline constexpr int IDS_ADD_RANGE_GROUP_LABEL = 52659;
inline constexpr int IDS_ADD_RANGE = 52660;
inline constexpr int IDS_FIND_CAPTION = 52661;
inline constexpr int IDS_FIND_BY_ADDRESS = 52662;
inline constexpr int IDS_FIND_BY_MAC = 52663;
inline constexpr int IDS_FIND_BY_MARK = 52665;
inline constexpr int IDS_MODIFY_CAPTION = 52666;
inline constexpr int IDS_MODIFY_MARK_LABEL = 52667;
inline constexpr int IDS_MODIFY_NAME_LABEL = 52668;
inline constexpr int IDS_MODIFY_ADDRESS_LABEL = 52669;
inline constexpr int IDS_MODIFY_BOUND_LABEL = 52670;
inline constexpr int IDS_MODIFY_NOTE = 52671;
inline constexpr int IDS_MACHINE_OK = 52672;
inline constexpr int IDS_MACHINE_CANCEL = 52673;

}  // namespace ids

// Resource ids that the rule editors share: the check-box machine tree of their dialogs and the texts of
// their checks and questions.
#pragma once

namespace ids {

inline constexpr int IDC_RULE_TREE = 1025;  // the check-box machine tree

inline constexpr int IDS_RULE_APPLY_TO = 181;  // "您确定要把选定的规则应用到:\r\n"

}  // namespace ids

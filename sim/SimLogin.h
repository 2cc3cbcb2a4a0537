// The server's check of a login request: the rights record of the "xml" field against the console users.
#pragma once

#include <memory>
#include <string_view>

#include "link/FieldList.h"

class CPurViewManager;
class CUserManager;

// The stored record of the user whose name and digest the request carries, or null. The empty password is
// good only when the request comes from the server's own machine, as the login dialog says.
std::shared_ptr<CPurViewManager> CheckLogin(const FieldList& request, const CUserManager& users,
                                            bool fromServerMachine);
// The same check of a name (ANSI) and a digest, as the log port's requests carry them.
std::shared_ptr<CPurViewManager> CheckUser(std::string_view name, std::string_view digest, const CUserManager& users,
                                           bool fromServerMachine);

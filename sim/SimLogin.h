// The server's check of a login request: the rights record of the "xml" field against the console users.
#pragma once

#include <memory>

#include "link/FieldList.h"

class CPurViewManager;
class CUserManager;

// The stored record of the user whose name and digest the request carries, or null. The empty password is
// good only when the request comes from the server's own machine, as the login dialog says.
std::shared_ptr<CPurViewManager> CheckLogin(const FieldList& request, const CUserManager& users,
                                            bool fromServerMachine);

// Reads the console users file: a packet header, then the users element encrypted with the users-file key.
// CUserManager::WriteFile writes it.
#pragma once

#include <string>
#include <string_view>

class CUserManager;

// False, with users unchanged, when the file is missing, damaged or encrypted with another key.
bool ReadUsersFile(const std::string& path, std::string_view key, CUserManager& users);

// Reads the console users file: a packet header, then the users element encrypted with the users-file key.
// CUserManager::WriteFile writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CUserManager;

// False, with users unchanged, when the file is missing, damaged or encrypted with another key.
bool ReadUsersFile(const std::string& path, std::string_view key, CUserManager& users);
// The same over the file's bytes.
bool ReadUsersBytes(const uint8_t* bytes, size_t size, std::string_view key, CUserManager& users);

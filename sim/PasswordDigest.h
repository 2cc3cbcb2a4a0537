// The digest that stands for a console user's password: the first 20 characters of the lower-case MD5 of the
// password in the ANSI code page, as the console sends it at login and the server stand-in stores it.
#pragma once

#include <string>
#include <string_view>

std::string PasswordDigest(std::string_view ansiPassword);

/*
 * Hashes the password and keeps only the digest's first kPasswordBytes characters.
 */
#include "sim/PasswordDigest.h"

#include "common/PurViewManager.h"
#include "common/codec/Md5.h"

std::string PasswordDigest(std::string_view ansiPassword) {
  return Md5String(ansiPassword).substr(0, CPurViewManager::kPasswordBytes);
}

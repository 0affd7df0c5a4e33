/*
 * Makes a fresh minisign key pair in the key's temporary folder at construction. It signs bytes by
 * writing them to a file there, running minisign -S on that file and reading back the .minisig it
 * writes.
 */
#include "tests/support/MinisignKey.h"

#include <cstdlib>
#include <stdexcept>

namespace tombal::testing {

namespace {

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // Single-quotes text for the shell and writes each quote inside it as '\'', so it's becomes
  // 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

MinisignKey::MinisignKey() {
  Run("minisign -G -W -p " + Quoted(PublicKeyFile()) + " -s " + Quoted(dir_.Join("minisign.key")) + " >/dev/null");
}

std::string MinisignKey::SignBytes(const std::string& bytes, bool legacy) const {
  const std::string message = dir_.Join("message");
  WriteFileBytes(message, bytes);
  Run(std::string("minisign -S") + (legacy ? " -l" : "") + " -s " + Quoted(dir_.Join("minisign.key")) + " -m " +
      Quoted(message) + " -x " + Quoted(message + ".minisig") + " -t " + Quoted(kTestTrustedComment) + " >/dev/null");
  return ReadFileBytes(message + ".minisig");
}

}  // namespace tombal::testing

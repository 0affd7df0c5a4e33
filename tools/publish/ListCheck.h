#pragma once
#include <string>
#include <vector>

namespace tombal::publish {

struct CheckOptions {
  std::string listPath;
  std::string packagesFolder;
  std::string publicKeyPath;  // "" checks no signature
};

// Everything the updater would check before it trusts and installs what the
// list names: the list's parse code, plain package names, each package's
// size and SHA-256, and, given a public key, the list's signature in
// listPath + ".minisig". One message per problem; none when all is well.
std::vector<std::string> CheckPublication(const CheckOptions& options);

}  // namespace tombal::publish

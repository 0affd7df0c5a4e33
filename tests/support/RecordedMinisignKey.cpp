/*
 * Finds recorded minisign test vectors under the source tree and signs only the one recorded list,
 * by returning its stored signature for the key's role and legacy choice.
 */
#include "tests/support/RecordedMinisignKey.h"

#include <stdexcept>

#include "tests/support/TempDir.h"

namespace tombal::testing {

std::string MinisignVectorPath(const std::string& name) {
  // A Windows test runs under Wine, where the source tree is on drive Z:.
#ifdef _WIN32
  const std::string root = "Z:";
#else
  const std::string root;
#endif
  return root + TOMBAL_SOURCE_DIR + "/tests/data/minisign/" + name;
}

std::string RecordedList() {
  const std::string list = ReadFileBytes(MinisignVectorPath("list.vmq"));
  // An empty read is taken as a missing file, so the test stops and names the path.
  if (list.empty()) throw std::runtime_error("the recorded list is missing: " + MinisignVectorPath("list.vmq"));
  return list;
}

std::string RecordedMinisignKey::SignBytes(const std::string& bytes, bool legacy) const {
  if (bytes != RecordedList())
    throw std::logic_error("only the recorded list has a recorded signature (tests/data/minisign/make_vectors.sh)");
  // For example, the vendor key with legacy set reads list.vmq.vendor.legacy.minisig.
  return ReadFileBytes(MinisignVectorPath("list.vmq." + role_ + (legacy ? ".legacy" : "") + ".minisig"));
}

}  // namespace tombal::testing

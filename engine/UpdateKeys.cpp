#include "engine/UpdateKeys.h"

namespace tombal {

UpdateKeys ParseUpdateKeys(std::string_view setting) {
  UpdateKeys result;
  while (!setting.empty()) {
    const std::size_t end = setting.find(';');
    const std::string_view item = setting.substr(0, end);
    if (item.find_first_not_of(" \t") != std::string_view::npos) {
      // A key that does not parse still demands signatures: it fails closed.
      result.required = true;
      if (auto key = ParseMinisignPublicKey(item)) result.keys.push_back(*key);
    }
    if (end == std::string_view::npos) break;
    setting.remove_prefix(end + 1);
  }
  return result;
}

}  // namespace tombal

#pragma once
#include <string_view>
#include <vector>

#include "formats/Minisign.h"

namespace tombal {

// The public keys the vendor's updates must be signed with. With none
// configured, nothing is verified and the run is the unsigned one.
struct UpdateKeys {
  bool required = false;  // set by any configured text, even one that does not parse
  std::vector<MinisignPublicKey> keys;
};

// Keys as the build setting gives them: base64 lines separated by ';'.
UpdateKeys ParseUpdateKeys(std::string_view setting);

}  // namespace tombal

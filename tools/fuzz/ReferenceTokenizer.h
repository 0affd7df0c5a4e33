#pragma once
#include <string_view>

#include "formats/TagReader.h"

namespace tombal::fuzz {

// The tokenizer's state table read one character at a time, with no counting
// scan and no runs: the oracle that the product's tokenizer is compared with.
TagTokens ReferenceTokenize(std::wstring_view text);

}  // namespace tombal::fuzz

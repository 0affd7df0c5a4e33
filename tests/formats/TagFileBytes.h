#pragma once
#include <string>

namespace tombal::testing {

// The bytes of a tag-markup file holding text, in one of its two encodings.
enum class TagFileEncoding { EightBit, Utf16 };

std::string TagFileBytes(const std::wstring& text, TagFileEncoding encoding);

}  // namespace tombal::testing

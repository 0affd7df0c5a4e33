#pragma once
#include <string_view>

#include "formats/TagReader.h"

namespace tombal {

// Splits a tag-markup text, up to its first NUL, into tokens: "<" and the
// tag name (blanks removed) for an opening tag, "</" for a closing tag, and
// the trimmed text between tags. Comments ("//" up to the line end) exist
// only outside tags and values. A ">" inside a value leaves the value open,
// so whatever follows is appended to it. Accepts every text.
//
// A token still unfinished when the text ends (a tag name without its ">",
// or text after the last tag) is dropped: such a text has been cut off, and
// a cut-off path must not become a step's value.
TagTokens TokenizeTagText(std::wstring_view text);

}  // namespace tombal

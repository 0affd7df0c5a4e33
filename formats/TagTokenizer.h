#pragma once
#include <cstddef>
#include <string_view>

#include "formats/TagTokens.h"

namespace tombal {

// Splits a tag-markup text into tokens: "<" and the tag name (blanks removed)
// for an opening tag, "</" for a closing tag, and the trimmed text between
// tags. Comments ("//" up to the line end) exist only outside tags and values.
// A ">" inside a value leaves the value open, so whatever follows is appended
// to it. Accepts every text.
//
// The text may come in pieces, so that a file is tokenized while it is
// decoded and its whole text is never held. A token still unfinished when the
// text ends (a tag name without its ">", or text after the last tag) is
// dropped: such a text has been cut off, and a cut-off path must not become a
// step's value.
class TagTokenizer {
 public:
  explicit TagTokenizer(TagTokens& tokens) : tokens_(tokens) {}

  // Scans a piece of the text. The last character may need the next one to
  // be understood, so it is left: the result is how many characters were
  // used, and the rest must begin the next piece.
  std::size_t Feed(std::wstring_view piece);
  // Scans the last piece of the text, all of it.
  void Finish(std::wstring_view piece);

 private:
  enum class State { Outside, InName, InClose, InValue };

  void Scan(std::wstring_view piece, std::size_t usable);
  bool NextIs(wchar_t c) const;
  std::wstring_view TakeRunUntil(const wchar_t* stops);
  void Outside(wchar_t c);
  void InName(wchar_t c);
  void InClose(wchar_t c);
  void InValue(wchar_t c);

  TagTokens& tokens_;
  std::wstring_view piece_;
  std::size_t usable_ = 0;
  std::size_t position_ = 0;
  State state_ = State::Outside;
  bool comment_ = false;
};

// The tokens of a whole text, up to its first NUL.
TagTokens TokenizeTagText(std::wstring_view text);

}  // namespace tombal

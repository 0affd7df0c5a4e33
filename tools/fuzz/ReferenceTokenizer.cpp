/*
 * Splits decoded tag text into tokens one character at a time: a "<" or "</" outside a value
 * becomes a token, the tag's name (spaces dropped) the next one, and text from the first non-blank
 * after a tag up to the next "<" a value token with trailing blanks trimmed. Outside tags, "//"
 * hides the rest of its line.
 */
#include "tools/fuzz/ReferenceTokenizer.h"

namespace tombal::fuzz {

namespace {

bool IsWhiteSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

TagTokens ReferenceTokenize(std::wstring_view text) {
  enum { Outside, InName, InClose, InValue } state = Outside;
  bool comment = false;
  TagTokens tokens;
  std::wstring current;
  // complete() pushes current even when it holds nothing but the "<" just added.
  auto complete = [&] {
    tokens.push_back(current);
    current.clear();
  };
  // Reading stops at the first NUL, as if the text ended there.
  for (std::size_t i = 0; i < text.size() && text[i] != L'\0'; ++i) {
    wchar_t c = text[i];
    wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
    if (state == InValue) {
      // For "<size>12 \r\n<data>", the value token is "12".
      if (c == L'<') {
        while (!current.empty() && IsWhiteSpace(current.back())) current.pop_back();
        complete();
        state = Outside;  // and the "<" is read again as Outside reads it
      } else {
        if (c == L'>') state = Outside;
        else current.push_back(c);
        continue;
      }
    }
    if (state == InName) {
      if (c == L'>') {
        complete();
        state = Outside;
      } else if (c != L' ') {
        current.push_back(c);
      }
    } else if (state == InClose) {
      if (c == L'>') state = Outside;
    } else if (comment) {
      if (c == L'\n') comment = false;
    } else if (c == L'<') {
      current += next == L'/' ? L"</" : L"<";
      complete();
      state = next == L'/' ? InClose : InName;
    } else if (c == L'/' && next == L'/') {
      comment = true;
    } else if (!IsWhiteSpace(c) && c != L'>') {
      current.push_back(c);
      state = InValue;
    }
  }
  return tokens;  // an unfinished last token is dropped
}

}  // namespace tombal::fuzz

#include "formats/TagTokenizer.h"

#include <algorithm>

namespace tombal {

namespace {

bool IsWhiteSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

std::size_t TagTokenizer::Feed(std::wstring_view piece) {
  if (piece.empty()) return 0;
  Scan(piece, piece.size() - 1);
  return piece.size() - 1;
}

void TagTokenizer::Finish(std::wstring_view piece) {
  Scan(piece, piece.size());
  tokens_.DropOpenToken();
}

void TagTokenizer::Scan(std::wstring_view piece, std::size_t usable) {
  piece_ = piece;
  usable_ = usable;
  for (position_ = 0; position_ < usable_; ++position_) {
    wchar_t c = piece_[position_];
    switch (state_) {
      case State::Outside: Outside(c); break;
      case State::InName: InName(c); break;
      case State::InClose: InClose(c); break;
      case State::InValue: InValue(c); break;
    }
  }
}

bool TagTokenizer::NextIs(wchar_t c) const { return position_ + 1 < piece_.size() && piece_[position_ + 1] == c; }

// The characters from the current one up to any of stops (or the end of what
// may be used), all treated alike by the current state; the scan goes on at
// the last of them.
std::wstring_view TagTokenizer::TakeRunUntil(const wchar_t* stops) {
  std::size_t end = std::min(piece_.find_first_of(stops, position_), usable_);
  std::wstring_view run = piece_.substr(position_, end - position_);
  position_ = end - 1;
  return run;
}

void TagTokenizer::Outside(wchar_t c) {
  if (comment_) {
    if (c == L'\n') {
      comment_ = false;
    } else {
      TakeRunUntil(L"\n");
    }
  } else if (c == L'<' && NextIs(L'/')) {
    // Appended to a value that a ">" left open, if there is one.
    tokens_.AppendToOpenToken(L"</");
    tokens_.CloseOpenToken();
    state_ = State::InClose;  // the "/" is read next, as part of the closing tag
  } else if (c == L'<') {
    tokens_.AppendToOpenToken(L"<");
    tokens_.CloseOpenToken();
    state_ = State::InName;
  } else if (c == L'/' && NextIs(L'/')) {
    comment_ = true;
  } else if (!IsWhiteSpace(c) && c != L'>') {
    tokens_.AppendToOpenToken({&c, 1});
    state_ = State::InValue;
  }
}

void TagTokenizer::InName(wchar_t c) {
  if (c == L'>') {
    tokens_.CloseOpenToken();
    state_ = State::Outside;
  } else if (c != L' ') {
    tokens_.AppendToOpenToken(TakeRunUntil(L" >"));
  }
}

void TagTokenizer::InClose(wchar_t c) {
  if (c == L'>') {
    state_ = State::Outside;
  } else {
    TakeRunUntil(L">");  // the closing tag's name is dropped
  }
}

void TagTokenizer::InValue(wchar_t c) {
  if (c == L'<') {
    tokens_.TrimOpenToken();
    tokens_.CloseOpenToken();
    state_ = State::Outside;
    Outside(c);
  } else if (c == L'>') {
    state_ = State::Outside;  // the value stays open: what follows is appended to it
  } else {
    tokens_.AppendToOpenToken(TakeRunUntil(L"<>"));
  }
}

TagTokens TokenizeTagText(std::wstring_view text) {
  TagTokens tokens;
  TagTokenizer(tokens).Finish(text.substr(0, text.find(L'\0')));
  return tokens;
}

}  // namespace tombal

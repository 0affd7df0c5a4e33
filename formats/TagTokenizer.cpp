#include "formats/TagTokenizer.h"

#include <algorithm>
#include <cstddef>

namespace tombal {

namespace {

enum class ScanState { Outside, InName, InClose, InValue };

bool IsWhiteSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The first scan only counts the tokens, so that the list is allocated once
// at its exact size.
class TokenCounter {
 public:
  void Append(wchar_t) {}
  void Append(std::wstring_view) {}
  void TrimTrailingWhiteSpace() {}
  void Complete() { ++count_; }
  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
};

// The second scan fills the tokens in. The token being built is kept apart
// and moved into the list when complete, so an unfinished last token is
// never written into it.
class TokenCollector {
 public:
  explicit TokenCollector(TagTokens& tokens) : tokens_(tokens) {}
  void Append(wchar_t c) { current_.push_back(c); }
  void Append(std::wstring_view characters) { current_.append(characters); }
  void TrimTrailingWhiteSpace() {
    while (!current_.empty() && IsWhiteSpace(current_.back())) current_.pop_back();
  }
  void Complete() {
    tokens_.push_back(std::move(current_));
    current_.clear();
  }

 private:
  TagTokens& tokens_;
  std::wstring current_;
};

template <typename Sink>
class Scanner {
 public:
  Scanner(std::wstring_view text, Sink& sink) : text_(text), sink_(sink) {}

  void Run() {
    for (position_ = 0; position_ < text_.size(); ++position_) {
      wchar_t c = text_[position_];
      switch (state_) {
        case ScanState::Outside: Outside(c); break;
        case ScanState::InName: InName(c); break;
        case ScanState::InClose: InClose(c); break;
        case ScanState::InValue: InValue(c); break;
      }
    }
  }

 private:
  bool NextIs(wchar_t c) const { return position_ + 1 < text_.size() && text_[position_ + 1] == c; }

  // The characters from the current one up to any of stops (or the end), all
  // treated alike by the current state; the scan goes on at the last of them.
  std::wstring_view TakeRunUntil(const wchar_t* stops) {
    std::size_t end = std::min(text_.find_first_of(stops, position_), text_.size());
    std::wstring_view run = text_.substr(position_, end - position_);
    position_ = end - 1;
    return run;
  }

  void Outside(wchar_t c) {
    if (comment_) {
      if (c == L'\n') {
        comment_ = false;
      } else {
        TakeRunUntil(L"\n");
      }
    } else if (c == L'<' && NextIs(L'/')) {
      sink_.Append(L"</");
      sink_.Complete();
      state_ = ScanState::InClose;  // the "/" is read next, as part of the closing tag
    } else if (c == L'<') {
      sink_.Append(c);
      sink_.Complete();
      state_ = ScanState::InName;
    } else if (c == L'/' && NextIs(L'/')) {
      comment_ = true;
    } else if (!IsWhiteSpace(c) && c != L'>') {
      sink_.Append(c);
      state_ = ScanState::InValue;
    }
  }

  void InName(wchar_t c) {
    if (c == L'>') {
      sink_.Complete();
      state_ = ScanState::Outside;
    } else if (c != L' ') {
      sink_.Append(TakeRunUntil(L" >"));
    }
  }

  void InClose(wchar_t c) {
    if (c == L'>') {
      state_ = ScanState::Outside;
    } else {
      TakeRunUntil(L">");  // the closing tag's name is dropped
    }
  }

  void InValue(wchar_t c) {
    if (c == L'<') {
      sink_.TrimTrailingWhiteSpace();
      sink_.Complete();
      state_ = ScanState::Outside;
      Outside(c);
    } else if (c == L'>') {
      state_ = ScanState::Outside;  // the value stays open: what follows is appended to it
    } else {
      sink_.Append(TakeRunUntil(L"<>"));
    }
  }

  std::wstring_view text_;
  Sink& sink_;
  std::size_t position_ = 0;
  ScanState state_ = ScanState::Outside;
  bool comment_ = false;
};

template <typename Sink>
void Scan(std::wstring_view text, Sink& sink) {
  Scanner<Sink>(text, sink).Run();
}

}  // namespace

TagTokens TokenizeTagText(std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  TokenCounter counter;
  Scan(text, counter);
  TagTokens tokens;
  tokens.reserve(counter.count());
  TokenCollector collector(tokens);
  Scan(text, collector);
  return tokens;
}

}  // namespace tombal

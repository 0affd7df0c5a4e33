#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace tombal {

// The flat token list of a tag-markup file: "<" and the tag name for an
// opening tag, "</" for a closing tag, and the text values between tags.
//
// The characters of all tokens are kept together in one compact multi-byte
// form (the UTF-8 scheme, each wide code unit on its own), so that a list
// takes about as much memory as its file, not many times more; a token is
// widened when it is read. Tokens are built in place: characters go to the
// open token until it is closed, which makes it the last token, or dropped.
class TagTokens {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::wstring;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::wstring;

    const_iterator(const TagTokens* tokens, std::size_t index) : tokens_(tokens), index_(index) {}
    std::wstring operator*() const { return (*tokens_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) { return {tokens_, index_++}; }
    bool operator==(const const_iterator& other) const = default;

   private:
    const TagTokens* tokens_;
    std::size_t index_;
  };
  using iterator = const_iterator;
  using value_type = std::wstring;

  TagTokens() = default;
  TagTokens(std::initializer_list<std::wstring_view> tokens);

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::wstring operator[](std::size_t index) const;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void push_back(std::wstring_view token);  // after the open token's characters, if any
  std::size_t Count(std::wstring_view token) const;  // how many tokens are equal to it
  void clear();  // and gives the memory back

  void AppendToOpenToken(std::wstring_view characters);
  void TrimOpenToken();  // drops its trailing blanks, tabs, CR and LF
  void CloseOpenToken();
  void DropOpenToken();

  friend bool operator==(const TagTokens& left, const TagTokens& right) = default;

 private:
  std::size_t OpenTokenStart() const { return ends_.empty() ? 0 : ends_.back(); }

  // Blocks, not one array: growing never copies the whole, which would need
  // the memory twice for a moment.
  std::deque<char> bytes_;
  // Where each token ends in bytes_. A list holds few enough bytes for this:
  // the reader refuses files that could need more.
  std::deque<std::uint32_t> ends_;
};

}  // namespace tombal

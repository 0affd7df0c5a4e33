/*
 * Turns a requested wide path into the UTF-8 name that a package entry is stored under, resolving
 * dot segments.
 */
#include "steps/PackageEntryName.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/TextConversion.h"

namespace tombal {

namespace {

std::vector<std::string_view> ResolvedSegments(std::string_view path) {
  std::vector<std::string_view> segments;
  for (;;) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    const bool last = slash == std::string_view::npos;
    // For example, "a/./b/../c" gives a, then b, which ".." removes, then c. A ".." with nothing
    // before it is dropped.
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (segment != ".") {
      segments.push_back(segment);
    }
    if (last) return segments;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace

std::string PackageEntryName(const std::wstring& requested) {
  std::string path = ToUtf8(requested);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string_view rest = path;
  // Only one leading slash is dropped, so "//a" becomes "/a".
  if (rest.starts_with('/')) rest.remove_prefix(1);
  std::string name;
  const std::vector<std::string_view> segments = ResolvedSegments(rest);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) name += '/';
    name += segments[i];
  }
  return name;
}

}  // namespace tombal

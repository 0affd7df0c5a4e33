/*
 * Turns a program path into a Linux path: UTF-8, with every backslash made a slash.
 */
#include "platform/OsPath.h"

#include "platform/TextConversion.h"

namespace tombal {

OsPath ToOsPath(const std::wstring& path) {
  std::string os = ToUtf8(path);
  for (char& c : os)
    if (c == '\\') c = '/';
  return os;
}

}  // namespace tombal

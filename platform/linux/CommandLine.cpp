/*
 * Walks the string once, building the current argument; quoted says whether blanks are taken
 * literally and inArgument whether anything, even an empty pair of quotes, has begun an argument.
 */
#include "platform/linux/CommandLine.h"

namespace tombal {

std::vector<std::wstring> SplitCommandLine(const std::wstring& parameters) {
  std::vector<std::wstring> arguments;
  std::wstring current;
  bool inArgument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < parameters.size();) {
    wchar_t c = parameters[i];
    if ((c == L' ' || c == L'\t') && !quoted) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
      ++i;
      continue;
    }
    // Set before the quote branch, so "" on its own still yields an empty argument.
    inArgument = true;
    if (c == L'\\') {
      std::size_t run = 0;
      while (i < parameters.size() && parameters[i] == L'\\') ++run, ++i;
      if (i < parameters.size() && parameters[i] == L'"') {
        current.append(run / 2, L'\\');
        if (run % 2 == 1) {
          current.push_back(L'"');
          ++i;
        }
      } else {
        current.append(run, L'\\');
      }
      // An even run's quote is not consumed, so the quote branch below handles it next.
      continue;
    }
    if (c == L'"') {
      if (quoted && i + 1 < parameters.size() && parameters[i + 1] == L'"') {
        current.push_back(L'"');  // "" inside quotes is a literal quote
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    current.push_back(c);
    ++i;
  }
  if (inArgument) arguments.push_back(current);
  return arguments;
}

}  // namespace tombal

#pragma once
#include <string>
#include <vector>

namespace tombal {

// Splits a parameter string into arguments the way Windows programs do:
// blanks and tabs separate, double quotes group, backslashes escape a quote.
std::vector<std::wstring> SplitCommandLine(const std::wstring& parameters);

}  // namespace tombal

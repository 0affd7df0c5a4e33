#pragma once
#include <ctime>

namespace tombal::testing {

// Thursday, 7 December 2017, 09:05:03: a clock for logs whose header is compared.
inline std::tm FixedLogTime() {
  std::tm time{};
  time.tm_year = 2017 - 1900;
  time.tm_mon = 11;
  time.tm_mday = 7;
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 3;
  time.tm_wday = 4;
  return time;
}

}  // namespace tombal::testing

#pragma once

// The platform of the target the tests run on; fakes build on it.
#ifdef _WIN32
#include "platform/windows/WindowsPlatform.h"
namespace tombal::testing {
using NativePlatform = WindowsPlatform;
}
#else
#include "platform/linux/LinuxPlatform.h"
namespace tombal::testing {
using NativePlatform = LinuxPlatform;
}
#endif

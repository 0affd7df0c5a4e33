#pragma once

// The system services of the target being built, for programs that run on
// either (the publishing command, the tests' platforms).
#ifdef _WIN32
#include "platform/windows/WindowsPlatform.h"
namespace tombal {
using NativePlatform = WindowsPlatform;
}
#else
#include "platform/linux/LinuxPlatform.h"
namespace tombal {
using NativePlatform = LinuxPlatform;
}
#endif

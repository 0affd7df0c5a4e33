#pragma once
#include <windows.h>

#include "platform/windows/WindowsPlatform.h"

namespace tombal {

// The application: decides the process's role, opens the window, starts the
// worker and runs the message loop until the window is gone.
class MyApp {
 public:
  explicit MyApp(HINSTANCE instance) : m_instance(instance) {}
  // The process's exit code.
  int Run();

 private:
  int SwitchToWorkingCopy();

  HINSTANCE m_instance;
  WindowsPlatform m_platform;
};

}  // namespace tombal

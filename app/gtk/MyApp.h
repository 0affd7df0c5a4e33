#pragma once
#include <wx/app.h>

#include <memory>

#include "app/GuiThreadWindow.h"
#include "platform/linux/LinuxPlatform.h"

namespace tombal {

class MainFrame;
class UpdateThread;

// The application: decides the process's role, opens the window and starts the worker.
class MyApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

 private:
  int SwitchToWorkingCopy();

  MainFrame* m_frame = nullptr;
  UpdateThread* m_thread = nullptr;  // owned; joined at exit
  std::shared_ptr<GuiThreadWindow> m_workerWindow;
  LinuxPlatform m_platform;
};

}  // namespace tombal

wxDECLARE_APP(tombal::MyApp);

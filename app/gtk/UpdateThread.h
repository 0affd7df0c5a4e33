#pragma once
#include <wx/thread.h>

#include <memory>

#include "ui/WindowOperations.h"
#include "platform/linux/LinuxPlatform.h"

namespace tombal {

class MainFrame;

// The one worker: runs the whole update and leaves its outcome in the window.
// Joinable, so that the program can wait for it at exit: after the run has
// asked the window to close, the worker still finishes while the event loop
// ends, and a thread still ending while the process exits crashes the
// toolkit's clean-up.
class UpdateThread : public wxThread {
 public:
  UpdateThread() : wxThread(wxTHREAD_JOINABLE) {}
  // Called on the GUI thread before the thread is created.
  void SetFrame(MainFrame* frame);

 protected:
  ExitCode Entry() override;

 private:
  int RunUpdate();

  // The window as the worker may use it, safe also once the frame is destroyed.
  std::shared_ptr<WindowOperations> m_frame;
  LinuxPlatform m_platform;
};

}  // namespace tombal

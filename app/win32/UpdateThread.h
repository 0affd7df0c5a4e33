#pragma once
#include <memory>
#include <thread>

#include "platform/windows/WindowsPlatform.h"
#include "ui/WindowOperations.h"

namespace tombal {

// The one worker: runs the whole update and leaves its outcome in the window.
// Joined at exit: after the run has asked the window to close, the worker
// still finishes while the message loop ends.
class UpdateThread {
 public:
  // Called on the window thread; `frame` is the window as the worker may use
  // it, safe also once the window is destroyed.
  explicit UpdateThread(std::shared_ptr<WindowOperations> frame) : m_frame(std::move(frame)) {}
  UpdateThread(const UpdateThread&) = delete;
  UpdateThread& operator=(const UpdateThread&) = delete;
  ~UpdateThread() { Join(); }

  // False when the system could not make the thread.
  bool Start();
  void Join();

 private:
  void Entry();
  int RunUpdate();

  std::shared_ptr<WindowOperations> m_frame;
  WindowsPlatform m_platform;
  std::thread m_thread;
};

}  // namespace tombal

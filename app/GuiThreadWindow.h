#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "ui/WindowOperations.h"

namespace tombal {

// The window as the worker thread sees it. GTK must only be called from the GUI
// thread, so each operation is handed to the GUI thread and the worker waits
// until it has run there. Once the window is closed (it is being destroyed or
// the program is ending), every operation returns at once, without effect,
// and a worker still waiting for a handed-over operation is woken.
class GuiThreadWindow : public WindowOperations, public std::enable_shared_from_this<GuiThreadWindow> {
 public:
  // Hands a call to the GUI thread's event loop; safe to call from any thread.
  using Post = std::function<void(std::function<void()>)>;

  // Made on the GUI thread; `window` is used only there and only until Close.
  static std::shared_ptr<GuiThreadWindow> Create(WindowOperations& window, Post post);

  // Worker thread only: waiting on the GUI thread for itself would never end.
  void AddText(const std::wstring& text) override;
  void SetProgress(int value) override;
  void EnableQuit(bool enable) override;
  void ApplyLanguage() override;
  void RequestClose() override;

  // GUI thread only.
  void Close();

 private:
  using Call = std::function<void(WindowOperations&)>;

  GuiThreadWindow(WindowOperations& window, Post post) : window_(window), post_(std::move(post)) {}
  void RunOnGuiThread(Call call);
  void RunHandedOver(const Call& call, bool& done);

  WindowOperations& window_;
  const Post post_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;
};

}  // namespace tombal

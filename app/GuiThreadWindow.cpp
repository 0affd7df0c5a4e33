#include "app/GuiThreadWindow.h"

namespace tombal {

std::shared_ptr<GuiThreadWindow> GuiThreadWindow::Create(WindowOperations& window, Post post) {
  return std::shared_ptr<GuiThreadWindow>(new GuiThreadWindow(window, std::move(post)));
}

void GuiThreadWindow::AddText(const std::wstring& text) {
  RunOnGuiThread([text](WindowOperations& window) { window.AddText(text); });
}

void GuiThreadWindow::SetProgress(int value) {
  RunOnGuiThread([value](WindowOperations& window) { window.SetProgress(value); });
}

void GuiThreadWindow::EnableQuit(bool enable) {
  RunOnGuiThread([enable](WindowOperations& window) { window.EnableQuit(enable); });
}

void GuiThreadWindow::ApplyLanguage() {
  RunOnGuiThread([](WindowOperations& window) { window.ApplyLanguage(); });
}

void GuiThreadWindow::RequestClose() {
  RunOnGuiThread([](WindowOperations& window) { window.RequestClose(); });
}

void GuiThreadWindow::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

void GuiThreadWindow::RunOnGuiThread(Call call) {
  auto done = std::make_shared<bool>(false);
  std::unique_lock lock(mutex_);
  // Handing over under the lock: once Close has run, nothing reaches the event
  // loop any more, which may then already be gone.
  if (closed_) return;
  post_([self = shared_from_this(), call = std::move(call), done] { self->RunHandedOver(call, *done); });
  changed_.wait(lock, [&] { return *done || closed_; });
}

void GuiThreadWindow::RunHandedOver(const Call& call, bool& done) {
  {
    // Close runs on this same thread, so the window cannot go away between
    // this test and the call.
    std::lock_guard lock(mutex_);
    if (closed_) return;
  }
  call(window_);
  {
    std::lock_guard lock(mutex_);
    done = true;
  }
  changed_.notify_all();
}

}  // namespace tombal

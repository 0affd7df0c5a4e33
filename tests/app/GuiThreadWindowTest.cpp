#include "app/GuiThreadWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "tests/support/WindowRecorder.h"

namespace tombal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands in for the toolkit's event loop: calls handed over from the worker
// wait here until the test, playing the GUI thread, takes and runs them.
class EventLoop {
 public:
  GuiThreadWindow::Post Poster() {
    return [this](std::function<void()> call) {
      {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
      }
      posted_.notify_all();
    };
  }

  std::function<void()> NextCall() {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [this] { return !calls_.empty(); });
    auto call = std::move(calls_.front());
    calls_.pop_front();
    return call;
  }

  std::size_t Pending() {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> calls_;
};

class GuiThreadWindowTest : public ::testing::Test {
 protected:
  testing::WindowRecorder frame_;
  EventLoop loop_;
  std::shared_ptr<GuiThreadWindow> window_ = GuiThreadWindow::Create(frame_, loop_.Poster());
};

TEST_F(GuiThreadWindowTest, EachOperationRunsOnTheGuiThreadWhileTheWorkerWaits) {
  std::thread worker([window = window_] {
    window->AddText(L"Checking available updates ...");
    window->SetProgress(33);
    window->ApplyLanguage();
    window->EnableQuit(true);
    window->RequestClose();
  });
  for (std::size_t handedOver = 0; handedOver < 5; ++handedOver) {
    auto call = loop_.NextCall();
    // The worker is still waiting for this one, so it cannot have handed over the next.
    EXPECT_EQ(loop_.Pending(), 0u);
    EXPECT_EQ(frame_.calls.size(), handedOver);
    call();
  }
  worker.join();
  EXPECT_THAT(frame_.calls, ElementsAre(L"AddText:Checking available updates ...", L"SetProgress:33", L"ApplyLanguage",
                                        L"EnableQuit:1", L"RequestClose"));
}

TEST_F(GuiThreadWindowTest, ClosingReleasesAWorkerWhoseCallHasNotRunYet) {
  std::thread worker([window = window_] { window->AddText(L"too late"); });
  auto staleCall = loop_.NextCall();
  window_->Close();
  worker.join();
  // The frame is gone by now; the call still queued must not reach it.
  window_.reset();
  staleCall();
  EXPECT_THAT(frame_.calls, IsEmpty());
}

TEST_F(GuiThreadWindowTest, AfterClosingNothingIsHandedOver) {
  window_->Close();
  std::thread worker([window = window_] {
    window->AddText(L"\r\nUpdate successfull.");
    window->SetProgress(100);
    window->ApplyLanguage();
    window->EnableQuit(true);
    window->RequestClose();
  });
  worker.join();
  EXPECT_EQ(loop_.Pending(), 0u);
  EXPECT_THAT(frame_.calls, IsEmpty());
}

}  // namespace
}  // namespace tombal

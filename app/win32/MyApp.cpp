#include "app/win32/MyApp.h"

#include <commctrl.h>

#include "app/SwitchToWorkingCopy.h"
#include "app/win32/MainFrame.h"
#include "app/win32/UpdateThread.h"

namespace tombal {

namespace {

void ShowErrorBox(const std::wstring& text, const std::wstring& caption) {
  MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR);
}

void InitCommonControls() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&controls);
}

// Tab moves between the message area and the Quit button.
int RunMessageLoop(HWND frame) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(frame, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int MyApp::Run() {
  // The launcher and a refused start end here, without any window.
  if (SwitchToWorkingCopy() == SwitchEnd) return 0;
  InitCommonControls();
  MainFrame frame(m_instance);
  if (!frame.IsCreated()) return 1;
  frame.Show();
  // Not reported when it cannot start: the window stays open with Quit disabled.
  UpdateThread worker(frame.WorkerWindow());
  worker.Start();
  const int exitCode = RunMessageLoop(frame.Handle());
  // A worker still finishing must not wait for a message loop that has ended.
  frame.WorkerWindow()->Close();
  worker.Join();
  return exitCode;
}

int MyApp::SwitchToWorkingCopy() { return tombal::SwitchToWorkingCopy(m_platform, ShowErrorBox); }

}  // namespace tombal

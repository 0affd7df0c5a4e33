#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "app/GuiThreadWindow.h"
#include "ui/WindowOperations.h"

namespace tombal {

// The program's one window: banner, separator, message area, gauge, notice
// line and Quit button. Its window operations act on the controls directly and
// belong to the window thread; the worker thread reaches them through
// WorkerWindow().
class MainFrame : public WindowOperations {
 public:
  // Builds and lays out the whole window without showing it.
  explicit MainFrame(HINSTANCE instance);
  ~MainFrame() override;
  MainFrame(const MainFrame&) = delete;
  MainFrame& operator=(const MainFrame&) = delete;

  bool IsCreated() const { return m_window != nullptr; }
  void Show();
  // For the message loop's keyboard navigation between the controls.
  HWND Handle() const { return m_window; }

  // The window as the worker may use it, also once the window is gone.
  std::shared_ptr<GuiThreadWindow> WorkerWindow() const { return m_workerWindow; }

  void AddText(const std::wstring& text) override;
  void SetProgress(int value) override;
  void EnableQuit(bool enable) override;
  void ApplyLanguage() override;
  void RequestClose() override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls(HINSTANCE instance);
  HWND CreateChild(HINSTANCE instance, const wchar_t* className, const wchar_t* text, DWORD style,
                   DWORD extendedStyle = 0, int id = 0);
  void CreateBanner();
  void LayOutControls();
  void CentreOnScreen();
  void CloseAsQuitDoes();
  void OnDestroy();

  void PostToWindowThread(std::function<void()> call);
  void DropPostedCalls();

  HWND m_window = nullptr;
  HWND m_banner = nullptr;
  HWND m_separator = nullptr;
  HWND m_messageArea = nullptr;
  HWND m_gauge = nullptr;
  HWND m_notice = nullptr;
  HWND m_quitButton = nullptr;
  HFONT m_font = nullptr;
  HBITMAP m_bannerBitmap = nullptr;
  bool m_closeRequested = false;
  bool m_destroyed = false;
  std::shared_ptr<GuiThreadWindow> m_workerWindow;
};

}  // namespace tombal

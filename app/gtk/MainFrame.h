#pragma once
#include <wx/frame.h>

#include <memory>

#include "app/GuiThreadWindow.h"
#include "ui/WindowOperations.h"

class wxButton;
class wxGauge;
class wxPanel;
class wxStaticBitmap;
class wxStaticLine;
class wxStaticText;
class wxTextCtrl;

namespace tombal {

// The program's one window: banner, message area, gauge, notice line and Quit
// button. Its window operations act on the controls directly and belong to the
// GUI thread; the worker thread reaches them through WorkerWindow().
class MainFrame : public wxFrame, public WindowOperations {
 public:
  // Builds and lays out the whole window without showing it; the style is fixed.
  MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize);
  ~MainFrame() override;

  // The window as the worker may use it, also once the frame is gone.
  std::shared_ptr<GuiThreadWindow> WorkerWindow() const { return m_workerWindow; }

  void AddText(const std::wstring& text) override;
  void SetProgress(int value) override;
  void EnableQuit(bool enable) override;
  void ApplyLanguage() override;
  void RequestClose() override;

 private:
  void CreateControls();
  void LayOutControls();
  void CloseAsQuitDoes();
  void OnQuit(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

  wxPanel* m_panel = nullptr;
  wxStaticBitmap* m_banner = nullptr;
  wxStaticLine* m_separator = nullptr;
  wxTextCtrl* m_messageArea = nullptr;
  wxGauge* m_gauge = nullptr;
  wxStaticText* m_notice = nullptr;
  wxButton* m_quitButton = nullptr;
  bool m_closeRequested = false;
  std::shared_ptr<GuiThreadWindow> m_workerWindow;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace tombal

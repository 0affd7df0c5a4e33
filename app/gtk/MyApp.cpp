#include "app/gtk/MyApp.h"

#include <wx/image.h>
#include <wx/msgdlg.h>

#include "app/gtk/MainFrame.h"
#include "app/SwitchToWorkingCopy.h"
#include "app/gtk/UpdateThread.h"

wxIMPLEMENT_APP(tombal::MyApp);

namespace tombal {

namespace {

void ShowErrorBox(const std::wstring& text, const std::wstring& caption) {
  wxMessageBox(text, caption, wxOK | wxICON_ERROR);
}

}  // namespace

bool MyApp::OnInit() {
  const bool mustEnd = SwitchToWorkingCopy() == SwitchEnd;
  wxInitAllImageHandlers();
  m_frame = new MainFrame(nullptr, wxID_ANY, wxEmptyString);
  m_workerWindow = m_frame->WorkerWindow();
  SetTopWindow(m_frame);
  if (mustEnd) {
    // Never shown; once it is destroyed no window is left and the event loop
    // ends. No worker is made: a thread created but never run crashes the
    // toolkit's clean-up at exit.
    m_frame->RequestClose();
    return true;
  }
  m_frame->Show();
  m_thread = new UpdateThread();
  m_thread->SetFrame(m_frame);
  if (m_thread->Create() == wxTHREAD_NO_ERROR) {
    m_thread->Run();
  } else {
    // Not reported: the window stays open with Quit disabled.
    delete m_thread;
    m_thread = nullptr;
  }
  return true;
}

int MyApp::OnExit() {
  // A worker still finishing must not wait for an event loop that has ended,
  // and must have ended before the process does.
  m_workerWindow->Close();
  if (m_thread) {
    m_thread->Wait();
    delete m_thread;
  }
  return wxApp::OnExit();
}

int MyApp::SwitchToWorkingCopy() { return tombal::SwitchToWorkingCopy(m_platform, ShowErrorBox); }

}  // namespace tombal

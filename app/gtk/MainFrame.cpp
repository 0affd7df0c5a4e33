#include "app/gtk/MainFrame.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "BuildSettings.h"
#include "ui/DisplayPieces.h"
#include "ui/MessageCatalogue.h"
#include "resources/Banner.xpm"

namespace tombal {

namespace {

constexpr wxWindowID kQuitButtonId = 1001;
// A title bar with the minimise box only: no close box, no resize border, no
// maximise box. Without wxSIMPLE_BORDER, which would make GTK drop the title
// bar altogether.
constexpr long kFrameStyle = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX;
constexpr int kInitialGaugeRange = 10;
constexpr int kGaugeRange = 100;
constexpr int kPanelMinWidth = 444;
constexpr int kPanelMinHeight = 400;
// Longer pieces make Pango shape more again for each row it wraps, shorter
// ones make the text view slow with their number (tools/bench/long_name.sh).
constexpr std::size_t kDisplayPiece = 1024;

void PostToGuiThread(std::function<void()> call) { wxTheApp->CallAfter(std::move(call)); }

}  // namespace

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
  EVT_BUTTON(kQuitButtonId, MainFrame::OnQuit)
  EVT_CLOSE(MainFrame::OnClose)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size)
    : wxFrame(parent, id, title, pos, size, kFrameStyle),
      m_workerWindow(GuiThreadWindow::Create(*this, PostToGuiThread)) {
  CreateControls();
  SetTitle(Msg(MsgWindowTitle));
  m_panel->SetMinSize(wxSize(kPanelMinWidth, kPanelMinHeight));
  m_quitButton->Disable();
  LayOutControls();
  m_gauge->SetRange(kGaugeRange);
  m_gauge->SetValue(0);
  GetSizer()->Fit(this);
  Layout();
  Centre(wxBOTH);
}

MainFrame::~MainFrame() { m_workerWindow->Close(); }

// The order of creation is also the keyboard's tab order.
void MainFrame::CreateControls() {
  m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  m_banner = new wxStaticBitmap(m_panel, wxID_ANY, wxBitmap(wxImage(Banner_xpm)), wxDefaultPosition,
                                wxDefaultSize, 0);
  m_separator = new wxStaticLine(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
  m_messageArea = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY);
  m_gauge = new wxGauge(m_panel, wxID_ANY, kInitialGaugeRange, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
  m_notice = new wxStaticText(m_panel, wxID_ANY, wxString::FromUTF8(settings::NoticeUtf8), wxDefaultPosition,
                              wxDefaultSize, 0);
  m_quitButton = new wxButton(m_panel, kQuitButtonId, Msg(MsgQuit), wxDefaultPosition, wxDefaultSize, 0);
}

// The message area is the only item that grows: it takes the height the others leave.
void MainFrame::LayOutControls() {
  auto* bottomRow = new wxBoxSizer(wxHORIZONTAL);
  bottomRow->Add(m_notice, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  bottomRow->Add(m_quitButton, 0, wxALL, 3);

  auto* inner = new wxBoxSizer(wxVERTICAL);
  inner->Add(m_banner, 0, wxALIGN_CENTER | wxALL, 1);
  inner->Add(m_separator, 0, wxEXPAND, 0);
  inner->Add(m_messageArea, 5, wxEXPAND | wxALL, 3);
  inner->Add(m_gauge, 0, wxEXPAND | wxALL, 3);
  inner->Add(bottomRow, 0, wxEXPAND, 0);
  m_panel->SetSizer(inner);

  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(m_panel, 1, wxEXPAND, 0);
  SetSizer(outer);
}

// A long text goes in pieces, every other one marked with the control's own
// font. Pango lays out each run of equal attributes on its own, so wrapping a
// long line costs time in proportion to its length; the mark changes nothing
// that is shown or copied.
void MainFrame::AddText(const std::wstring& text) {
  const auto pieces = SplitIntoDisplayPieces(text, kDisplayPiece);
  if (pieces.size() == 1) {
    m_messageArea->WriteText(text);
    return;
  }
  wxTextAttr ownFont;
  ownFont.SetFont(m_messageArea->GetFont());
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    m_messageArea->SetDefaultStyle(index % 2 == 0 ? wxTextAttr() : ownFont);
    m_messageArea->WriteText(wxString(pieces[index].data(), pieces[index].size()));
  }
  m_messageArea->SetDefaultStyle(wxTextAttr());
}

void MainFrame::SetProgress(int value) {
  if (m_gauge->GetValue() != value) m_gauge->SetValue(value);
}

void MainFrame::EnableQuit(bool enable) { m_quitButton->Enable(enable); }

void MainFrame::ApplyLanguage() {
  SetTitle(Msg(MsgWindowTitle));
  m_quitButton->SetLabel(Msg(MsgQuit));
}

void MainFrame::RequestClose() { CloseAsQuitDoes(); }

void MainFrame::CloseAsQuitDoes() {
  m_closeRequested = true;
  Close(false);
}

void MainFrame::OnQuit(wxCommandEvent&) { CloseAsQuitDoes(); }

void MainFrame::OnClose(wxCloseEvent& event) {
  // Without a close box the window must not close from outside the program,
  // yet on GTK the window manager still offers it.
  if (event.CanVeto() && !m_closeRequested) {
    event.Veto();
    return;
  }
  event.Skip();
}

}  // namespace tombal

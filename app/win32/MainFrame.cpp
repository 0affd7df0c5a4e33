#include "app/win32/MainFrame.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "BuildSettings.h"
#include "app/win32/BannerBitmap.h"
#include "platform/TextConversion.h"
#include "ui/DisplayPieces.h"
#include "ui/MessageCatalogue.h"

namespace tombal {

namespace {

constexpr wchar_t kClassName[] = L"TombalOnlineUpdateFrame";
constexpr int kQuitButtonId = 1001;
// Hands a call from the worker to the window thread; lParam owns it.
constexpr UINT kCallMessage = WM_APP + 1;

// A title bar with the minimise box only: no close box, no resize border, no
// maximise box. The class's CS_NOCLOSE greys Close in the system menu.
constexpr DWORD kFrameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFrameExtendedStyle = 0;

constexpr int kClientWidth = 444;
constexpr int kClientHeight = 400;
constexpr int kBannerWidth = 442;
constexpr int kBannerHeight = 70;
constexpr int kBannerBorder = 1;
constexpr int kSeparatorHeight = 2;
constexpr int kBorder = 3;
constexpr int kInitialGaugeRange = 10;
constexpr int kGaugeRange = 100;
// Longer pieces make the edit control measure more for each row it wraps,
// shorter ones make it go over the whole text more often (measured under Wine
// with tools/bench/long_name.sh).
constexpr std::size_t kDisplayPiece = 1024;

// Sizes the system's guidelines give in dialog units: a progress bar 8 units
// high, a push button 50 by 14.
constexpr int kGaugeHeightUnits = 8;
constexpr int kButtonWidthUnits = 50;
constexpr int kButtonHeightUnits = 14;

struct FontMetrics {
  int charHeight = 0;
  int averageCharWidth = 0;
};

FontMetrics MeasureFont(HWND window, HFONT font) {
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE alphabet{};
  constexpr wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32W(dc, kAlphabet, 52, &alphabet);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return {metrics.tmHeight, (alphabet.cx / 26 + 1) / 2};
}

int TextWidth(HWND control, HFONT font) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(length + 1, L'\0');
  GetWindowTextW(control, text.data(), length + 1);
  HDC dc = GetDC(control);
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), length, &size);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return size.cx;
}

// The font the system uses for message boxes, which is what its own dialogs show.
HFONT MakeSystemFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

void Place(HWND control, int x, int y, int width, int height) {
  SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool RegisterFrameClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  if (GetClassInfoExW(instance, kClassName, &windowClass)) return true;
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_NOCLOSE;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

MainFrame::MainFrame(HINSTANCE instance)
    : m_workerWindow(GuiThreadWindow::Create(*this, [this](std::function<void()> call) {
        PostToWindowThread(std::move(call));
      })) {
  if (!RegisterFrameClass(instance, WindowProcedure)) return;
  m_window = CreateWindowExW(kFrameExtendedStyle, kClassName, L"", kFrameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (!m_window) return;
  m_font = MakeSystemFont();
  CreateControls(instance);
  SetWindowTextW(m_window, Msg(MsgWindowTitle).c_str());
  EnableWindow(m_quitButton, FALSE);
  SendMessageW(m_gauge, PBM_SETRANGE32, 0, kGaugeRange);
  SendMessageW(m_gauge, PBM_SETPOS, 0, 0);
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kFrameStyle, FALSE, kFrameExtendedStyle);
  SetWindowPos(m_window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  LayOutControls();
  CentreOnScreen();
}

MainFrame::~MainFrame() {
  if (m_window && !m_destroyed) DestroyWindow(m_window);
  if (m_font) DeleteObject(m_font);
  if (m_bannerBitmap) DeleteObject(m_bannerBitmap);
}

void MainFrame::Show() {
  ShowWindow(m_window, SW_SHOW);
  UpdateWindow(m_window);
}

HWND MainFrame::CreateChild(HINSTANCE instance, const wchar_t* className, const wchar_t* text, DWORD style,
                            DWORD extendedStyle, int id) {
  HWND child = CreateWindowExW(extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, m_window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (child && m_font) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
  return child;
}

// The order of creation is also the keyboard's tab order.
void MainFrame::CreateControls(HINSTANCE instance) {
  m_banner = CreateChild(instance, WC_STATICW, nullptr, SS_BITMAP);
  CreateBanner();
  m_separator = CreateChild(instance, WC_STATICW, nullptr, SS_ETCHEDHORZ);
  m_messageArea = CreateChild(instance, WC_EDITW, L"",
                              WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL,
                              WS_EX_CLIENTEDGE);
  // Lifts the edit control's limit of 32767 characters for what it is given.
  SendMessageW(m_messageArea, EM_SETLIMITTEXT, 0, 0);
  m_gauge = CreateChild(instance, PROGRESS_CLASSW, nullptr, 0);
  SendMessageW(m_gauge, PBM_SETRANGE32, 0, kInitialGaugeRange);
  m_notice = CreateChild(instance, WC_STATICW, FromUtf8(settings::NoticeUtf8).c_str(), SS_LEFT | SS_NOPREFIX);
  m_quitButton =
      CreateChild(instance, WC_BUTTONW, Msg(MsgQuit).c_str(), WS_TABSTOP | BS_PUSHBUTTON, 0, kQuitButtonId);
}

void MainFrame::CreateBanner() {
  m_bannerBitmap = MakeBannerBitmap(GetSysColor(COLOR_BTNFACE));
  if (m_bannerBitmap) SendMessageW(m_banner, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_bannerBitmap));
}

// From the top: banner, separator, the message area taking all height the
// others leave, gauge, and a bottom row of notice line and Quit button.
void MainFrame::LayOutControls() {
  RECT client{};
  GetClientRect(m_window, &client);
  const int width = client.right;
  const int height = client.bottom;
  const FontMetrics font = MeasureFont(m_window, m_font);

  const int buttonWidth = std::max(MulDiv(kButtonWidthUnits, font.averageCharWidth, 4),
                                   TextWidth(m_quitButton, m_font) + 4 * font.averageCharWidth);
  const int buttonHeight = MulDiv(kButtonHeightUnits, font.charHeight, 8);
  const int rowHeight = std::max(buttonHeight, font.charHeight) + 2 * kBorder;
  const int rowTop = height - rowHeight;
  const int gaugeHeight = MulDiv(kGaugeHeightUnits, font.charHeight, 8);
  const int gaugeTop = rowTop - kBorder - gaugeHeight;
  const int separatorTop = kBannerHeight + 2 * kBannerBorder;
  const int messageTop = separatorTop + kSeparatorHeight + kBorder;

  Place(m_banner, (width - kBannerWidth) / 2, kBannerBorder, kBannerWidth, kBannerHeight);
  Place(m_separator, 0, separatorTop, width, kSeparatorHeight);
  Place(m_messageArea, kBorder, messageTop, width - 2 * kBorder, gaugeTop - kBorder - kBorder - messageTop);
  Place(m_gauge, kBorder, gaugeTop, width - 2 * kBorder, gaugeHeight);
  Place(m_notice, kBorder, rowTop + (rowHeight - font.charHeight) / 2,
        width - buttonWidth - 4 * kBorder, font.charHeight);
  Place(m_quitButton, width - kBorder - buttonWidth, rowTop + kBorder, buttonWidth, buttonHeight);
}

void MainFrame::CentreOnScreen() {
  RECT frame{};
  GetWindowRect(m_window, &frame);
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  const int x = area.left + (area.right - area.left - (frame.right - frame.left)) / 2;
  const int y = area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2;
  SetWindowPos(m_window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Writes at the insertion point, replacing a selection, and leaves the
// insertion point behind the text, as typing would. A long text goes in
// pieces: the control wraps again only the rows an insertion reaches, but for
// each of them it measures the rest of the paragraph, so a long paragraph
// handed over at once costs time that grows with the square of its length.
void MainFrame::AddText(const std::wstring& text) {
  for (std::wstring_view piece : SplitIntoDisplayPieces(text, kDisplayPiece)) {
    const std::wstring terminated(piece);
    SendMessageW(m_messageArea, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(terminated.c_str()));
  }
}

void MainFrame::SetProgress(int value) {
  if (SendMessageW(m_gauge, PBM_GETPOS, 0, 0) != value) SendMessageW(m_gauge, PBM_SETPOS, value, 0);
}

void MainFrame::EnableQuit(bool enable) { EnableWindow(m_quitButton, enable ? TRUE : FALSE); }

void MainFrame::ApplyLanguage() {
  SetWindowTextW(m_window, Msg(MsgWindowTitle).c_str());
  SetWindowTextW(m_quitButton, Msg(MsgQuit).c_str());
  // A longer label needs a wider button.
  LayOutControls();
}

void MainFrame::RequestClose() { CloseAsQuitDoes(); }

// The window closes once the message loop comes back to it, as a click on a
// close box would have it.
void MainFrame::CloseAsQuitDoes() {
  m_closeRequested = true;
  PostMessageW(m_window, WM_CLOSE, 0, 0);
}

void MainFrame::PostToWindowThread(std::function<void()> call) {
  auto owned = std::make_unique<std::function<void()>>(std::move(call));
  if (PostMessageW(m_window, kCallMessage, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

// Calls handed over but not run: their worker has been woken by Close.
void MainFrame::DropPostedCalls() {
  MSG message;
  while (PeekMessageW(&message, m_window, kCallMessage, kCallMessage, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(message.lParam);
  }
}

void MainFrame::OnDestroy() {
  m_workerWindow->Close();
  DropPostedCalls();
  PostQuitMessage(0);
}

LRESULT CALLBACK MainFrame::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* frame = static_cast<MainFrame*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
  }
  auto* frame = reinterpret_cast<MainFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!frame) return DefWindowProcW(window, message, wParam, lParam);
  return frame->HandleMessage(window, message, wParam, lParam);
}

LRESULT MainFrame::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kCallMessage: {
      const std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
      (*call)();
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kQuitButtonId && HIWORD(wParam) == BN_CLICKED) CloseAsQuitDoes();
      return 0;
    case WM_CLOSE:
      // Neither the system menu nor its keystroke closes the window: only
      // Quit, or the run once it has started the updater anew.
      if (m_closeRequested) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_NCDESTROY:
      m_destroyed = true;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tombal

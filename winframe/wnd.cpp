#include "winframe/wnd.h"

#include "winframe/win_app.h"

namespace {

// The window property that holds the CWnd attached to a window.
constexpr char kObjectProperty[] = "winframe.CWnd";

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

UINT CWnd::HelpContextMessage() {
  static const UINT message = ::RegisterWindowMessageA("winframe.HelpContext");
  return message;
}

void CWnd::Attach(HWND hwnd) {
  m_hWnd = hwnd;
  ::SetPropA(hwnd, kObjectProperty, this);
  m_windowOwnProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::RouteMessage)));
}

void CWnd::Detach() {
  ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_windowOwnProc));
  ::RemovePropA(m_hWnd, kObjectProperty);
  m_hWnd = nullptr;
}

LRESULT CALLBACK CWnd::RouteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* wnd = static_cast<CWnd*>(::GetPropA(hwnd, kObjectProperty));
  if (wnd == nullptr) {
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
  }
  return wnd->WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const UINT outerMessage = m_currentMessage;
  const WPARAM outerWParam = m_currentWParam;
  const LPARAM outerLParam = m_currentLParam;
  m_currentMessage = message;
  m_currentWParam = wParam;
  m_currentLParam = lParam;

  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) {
    result = Default();
  }

  m_currentMessage = outerMessage;
  m_currentWParam = outerWParam;
  m_currentLParam = outerLParam;

  if (message == WM_NCDESTROY) {
    // The window is gone. When it was the main window, the application's
    // main message loop has nothing left to run for.
    CWinApp* app = CWinApp::Get();
    if (app != nullptr && app->m_pMainWnd == this) {
      ::PostQuitMessage(0);
      app->m_pMainWnd = nullptr;
    }
    Detach();
  }
  return result;
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (OnCmdMsg(LOWORD(wParam), HIWORD(wParam))) {
      *result = 0;
      return true;
    }
    return false;
  }
  if (message == HelpContextMessage()) {
    *result = static_cast<LRESULT>(GetHelpContext());
    return true;
  }
  const winframe::MessageMapEntry* entry =
      winframe::FindMessageEntry(GetMessageMap(), message, 0, 0);
  if (entry == nullptr) {
    return false;
  }
  *result = entry->call(*this, wParam, lParam);
  return true;
}

LRESULT CWnd::Default() {
  return ::CallWindowProcA(m_windowOwnProc, m_hWnd, m_currentMessage, m_currentWParam,
                           m_currentLParam);
}

BOOL CWnd::OnHelpInfo(HELPINFO*) {
  CWinApp* app = CWinApp::Get();
  HWND target = m_hWnd;
  if (app != nullptr && app->m_pMainWnd != nullptr) {
    target = app->m_pMainWnd->m_hWnd;
  }
  ::SendMessageA(target, WM_COMMAND, ID_HELP, 0);
  return TRUE;
}

void CWnd::CenterWindow() {
  RECT work;
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
    work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  LONG x = work.left + (work.right - work.left - width) / 2;
  LONG y = work.top + (work.bottom - work.top - height) / 2;
  // A window larger than the work area keeps its top left corner (and so its
  // caption) inside it.
  if (x < work.left) {
    x = work.left;
  }
  if (y < work.top) {
    y = work.top;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

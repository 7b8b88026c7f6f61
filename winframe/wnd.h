// CWnd: a C++ object attached to a window. The window's messages go through
// the object's message map first; what the map does not handle goes to the
// window's own procedure (for a dialog, the dialog manager).
#pragma once

#include <windows.h>

#include "winframe/cmd_target.h"

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override = default;

  HWND m_hWnd = nullptr;

  // The child window with control id, or null.
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }

  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }

  // Centres the window on the work area of the primary display, keeping it
  // inside that area when it is larger.
  void CenterWindow();

  // The help context this window answers when help is asked for it; 0 for
  // none, so the question goes on to the window's parent.
  virtual DWORD GetHelpContext() const { return 0; }

  // The message that asks a window for its help context (answered through
  // GetHelpContext by our windows, with 0 by any other).
  static UINT HelpContextMessage();

 protected:
  // Handles one message for the window: the message map first, then the
  // window's own procedure.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Looks message up in the map (WM_COMMAND through OnCmdMsg); true and the
  // handler's result in *result when a handler ran.
  virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // Runs the window's own procedure on the message being handled now.
  LRESULT Default();

  // F1: asks for help with the command ID_HELP sent to the application's main
  // window, where command routing takes it to the application.
  BOOL OnHelpInfo(HELPINFO* info);

  // Puts the window's messages through this object: from now on they reach
  // WindowProc, and Default passes them on to the procedure the window had.
  void Attach(HWND hwnd);

  DECLARE_MESSAGE_MAP()

 private:
  static LRESULT CALLBACK RouteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Detach();

  WNDPROC m_windowOwnProc = nullptr;
  // The message being handled, for Default.
  UINT m_currentMessage = 0;
  WPARAM m_currentWParam = 0;
  LPARAM m_currentLParam = 0;
};

// The command that asks for help on the current context.
#define ID_HELP 0xE146

// CWinApp: the application. A program defines one static object of a class
// derived from it; the entry point WinMain (in this library) finds that
// object, prepares it and calls its InitInstance.
#pragma once

#include <windows.h>

#include "winframe/cmd_target.h"
#include "winframe/wnd.h"

class CWinApp : public CCmdTarget {
 public:
  // appName: the application's name, or null to take the executable's name.
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  // The one application object of the process, or null before it exists.
  static CWinApp* Get() { return s_app; }

  // Called once before InitInstance; nothing to do by default.
  virtual BOOL InitApplication() { return TRUE; }
  // The program's start. TRUE enters the main message loop (Run); FALSE
  // ends the application at once.
  virtual BOOL InitInstance() { return TRUE; }
  // Retrieves and dispatches messages until WM_QUIT, then ExitInstance.
  virtual int Run();
  // The end; the result is the process's exit code.
  virtual int ExitInstance() { return 0; }

  // The help engine, on the main window and the help file: shows the wait
  // cursor, cancels any mode of the main window and hands the request over;
  // when the engine reports failure, shows m_pszHelpFailedText in a message
  // box.
  virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);

  HINSTANCE m_hInstance = nullptr;
  // The main window: while it exists, commands it does not handle come to the
  // application, and its destruction ends the main message loop.
  CWnd* m_pMainWnd = nullptr;
  // Derived from the module's path at start: the file name without its
  // extension, the application's name and the help file (the module's path
  // with the extension ".HLP").
  const char* m_pszExeName = m_exeName;
  const char* m_pszAppName = m_appName;
  const char* m_pszHelpFilePath = m_helpFilePath;
  // What the user is told when the help engine reports failure, in UTF-8
  // (shown in the system's ANSI code page); the program sets it. Null: no
  // message.
  const char8_t* m_pszHelpFailedText = nullptr;

 protected:
  // ID_HELP: help on the context of the window that has the mouse capture or
  // the focus, or else of the main window.
  void OnHelp();

  // Turns on three-dimensional drawing of dialogs and their controls. The
  // system does that itself from version 4.0 on, so there this only reports
  // success; earlier, it is asked of the CTL3D32 library, and FALSE means the
  // library is missing or refused.
  BOOL Enable3dControlsStatic();

  DECLARE_MESSAGE_MAP()

 public:
  // Called by WinMain before anything else: records the instance, adds
  // SEM_FAILCRITICALERRORS and SEM_NOOPENFILEERRORBOX to the process's error
  // mode and derives the names from the module's path.
  void InitFramework(HINSTANCE instance);

 private:
  static CWinApp* s_app;

  const char* m_givenAppName;
  char m_exeName[MAX_PATH] = {};
  char m_appName[MAX_PATH] = {};
  char m_helpFilePath[MAX_PATH] = {};
};

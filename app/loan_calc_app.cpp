#include "app/loan_calc_app.h"

#include "app/loan_calc_dlg.h"
#include "res/form.h"

BEGIN_MESSAGE_MAP(CLoanCalcApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CLoanCalcApp theApp;

CLoanCalcApp::CLoanCalcApp() {
  m_pszHelpFailedText = tovel::form::kHelpFailedText;
}

BOOL CLoanCalcApp::InitInstance() {
  // Only versions before 4.0 need this; failure leaves the system's drawing.
  Enable3dControlsStatic();

  CLoanCalcDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  // Normally cleared when the window went away; not when it never came.
  m_pMainWnd = nullptr;

  // The dialog was the whole program: skip the main message loop.
  return FALSE;
}

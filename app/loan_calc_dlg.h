// CLoanCalcDlg: the calculator window. Shows the form, gives the window the
// application icon (and paints it when the window is minimised) and runs the
// two calculation commands, for which it is the access to the fields.
#pragma once

#include <windows.h>

#include "commands/calc_commands.h"
#include "winframe/dialog.h"

class CLoanCalcDlg : public CDialog, private tovel::FieldAccess {
 public:
  explicit CLoanCalcDlg(CWnd* parent = nullptr);
  ~CLoanCalcDlg() override = default;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;

  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnCalcPayment();
  void OnCalcPrincipal();

  DECLARE_MESSAGE_MAP()

  // The application icon; shared, so never destroyed.
  HICON m_hIcon;

 private:
  // tovel::FieldAccess, on the dialog's controls in the ANSI code page.
  int GetFieldText(int id, char* buffer, int capacity) override;
  void SetFieldText(int id, const char* text) override;
};

// CDialog: a modal dialog run from a template in the program's resources by
// the system's dialog manager, with its messages going through the object.
#pragma once

#include <windows.h>

#include "winframe/wnd.h"

// What DoDataExchange is given: the dialog, and the direction of the exchange
// (TRUE: from the controls into the object).
struct CDataExchange {
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};

class CDialog : public CWnd {
 public:
  // templateId: the dialog template's resource number; parent: the owner
  // window, or null for none.
  explicit CDialog(UINT templateId, CWnd* parent = nullptr)
      : m_nIDHelp(templateId), m_templateId(templateId), m_pParentWnd(parent) {}
  ~CDialog() override = default;

  // Creates the dialog from its template, runs it until EndDialog and
  // destroys it. Returns the value given to EndDialog, or -1 when the template
  // cannot be found or the window cannot be created.
  virtual INT_PTR DoModal();

  // Runs DoDataExchange in the given direction. Returns TRUE: no exchange of
  // ours validates anything, so none can fail.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // Help contexts of dialogs start here: a dialog's context is this plus its
  // template number.
  static constexpr DWORD kHelpContextBase = 0x20000;
  DWORD GetHelpContext() const override { return kHelpContextBase + m_nIDHelp; }

  void EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }

 protected:
  // The dialog's WM_INITDIALOG. Returns TRUE to let the dialog manager put the
  // focus on the first control that takes it.
  virtual BOOL OnInitDialog();

  virtual void DoDataExchange(CDataExchange* exchange);

  // IDOK: takes the controls' data (UpdateData) and ends the dialog with IDOK.
  virtual void OnOK();
  // IDCANCEL: ends the dialog with IDCANCEL.
  virtual void OnCancel();

  // Commands the dialog's map does not handle go on to the application's.
  bool OnCmdMsg(UINT id, UINT code) override;

  DECLARE_MESSAGE_MAP()

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // After WM_INITDIALOG: centres a window that nothing has placed.
  void CenterIfUnplaced(const RECT& rectBeforeInit);

  UINT m_nIDHelp;
  UINT m_templateId;
  CWnd* m_pParentWnd;
  // From the template: placed at 0, 0 and with no style that positions it.
  bool m_templateUnplaced = false;
};

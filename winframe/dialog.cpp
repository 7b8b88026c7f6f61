#include "winframe/dialog.h"

#include <cstring>

#include "winframe/win_app.h"

namespace {

// Where a dialog template asks to be put: its style and its position.
struct TemplatePlacement {
  DWORD style;
  short x;
  short y;
};

template <class T>
T ReadAt(const unsigned char* bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// Reads the header of a dialog template, in the extended format (version 1,
// signature 0xFFFF) or the original one.
TemplatePlacement ReadPlacement(const void* dialogTemplate) {
  const auto* bytes = static_cast<const unsigned char*>(dialogTemplate);
  if (ReadAt<WORD>(bytes, 0) == 1 && ReadAt<WORD>(bytes, 2) == 0xFFFF) {
    // dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y, ...
    return {ReadAt<DWORD>(bytes, 12), ReadAt<short>(bytes, 18), ReadAt<short>(bytes, 20)};
  }
  // style, dwExtendedStyle, cdit, x, y, ...
  return {ReadAt<DWORD>(bytes, 0), ReadAt<short>(bytes, 10), ReadAt<short>(bytes, 12)};
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

INT_PTR CDialog::DoModal() {
  CWinApp* app = CWinApp::Get();
  HINSTANCE instance = app != nullptr ? app->m_hInstance : ::GetModuleHandleA(nullptr);
  HRSRC resource = ::FindResourceA(instance, MAKEINTRESOURCEA(m_templateId), RT_DIALOG);
  HGLOBAL loaded = resource != nullptr ? ::LoadResource(instance, resource) : nullptr;
  const void* dialogTemplate = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (dialogTemplate == nullptr) {
    return -1;
  }

  const TemplatePlacement placement = ReadPlacement(dialogTemplate);
  m_templateUnplaced = placement.x == 0 && placement.y == 0 &&
                       (placement.style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) == 0;

  HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
  return ::DialogBoxIndirectParamA(instance, static_cast<LPCDLGTEMPLATEA>(dialogTemplate), parent,
                                   &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  // Every other message reaches the object through its window procedure
  // (CWnd::Attach), before the dialog manager sees it.
  if (message != WM_INITDIALOG) {
    return FALSE;
  }
  auto* dialog = reinterpret_cast<CDialog*>(lParam);
  dialog->Attach(hwnd);
  RECT before;
  ::GetWindowRect(hwnd, &before);
  const BOOL result = dialog->OnInitDialog();
  dialog->CenterIfUnplaced(before);
  return result;
}

void CDialog::CenterIfUnplaced(const RECT& rectBeforeInit) {
  // The dialog manager shows a visible template's window only after
  // WM_INITDIALOG, so centring it here is done before the user sees it.
  if (!m_templateUnplaced || ::IsWindowVisible(m_hWnd) ||
      ::GetWindow(m_hWnd, GW_OWNER) != nullptr) {
    return;
  }
  RECT now;
  ::GetWindowRect(m_hWnd, &now);
  if (!::EqualRect(&now, &rectBeforeInit)) {
    return;
  }
  CenterWindow();
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange{this, saveAndValidate};
  DoDataExchange(&exchange);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) {
    return;
  }
  EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

bool CDialog::OnCmdMsg(UINT id, UINT code) {
  if (CWnd::OnCmdMsg(id, code)) {
    return true;
  }
  CWinApp* app = CWinApp::Get();
  return app != nullptr && app->OnCmdMsg(id, code);
}

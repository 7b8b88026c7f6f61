#include "app/loan_calc_dlg.h"

#include "res/form.h"
#include "winframe/win_app.h"

// The portable form header's numbers are the system's.
namespace form = tovel::form;
static_assert(form::kIdOk == IDOK && form::kIdCancel == IDCANCEL);
static_assert(form::kDialogHelpContextBase == CDialog::kHelpContextBase);
static_assert(form::style::kWsPopup == WS_POPUP && form::style::kWsChild == WS_CHILD &&
              form::style::kWsVisible == WS_VISIBLE && form::style::kWsDisabled == WS_DISABLED &&
              form::style::kWsCaption == WS_CAPTION && form::style::kWsBorder == WS_BORDER &&
              form::style::kWsSysMenu == WS_SYSMENU && form::style::kWsGroup == WS_GROUP &&
              form::style::kWsTabStop == WS_TABSTOP &&
              form::style::kWsMinimizeBox == WS_MINIMIZEBOX &&
              form::style::kWsMaximizeBox == WS_MAXIMIZEBOX &&
              form::style::kWsExAppWindow == WS_EX_APPWINDOW);
static_assert(form::style::kDsSetFont == DS_SETFONT && form::style::kDsModalFrame == DS_MODALFRAME);
static_assert(form::style::kBsTypeMask == BS_TYPEMASK &&
              form::style::kBsDefPushButton == BS_DEFPUSHBUTTON);
static_assert(form::style::kEsCenter == ES_CENTER && form::style::kEsRight == ES_RIGHT &&
              form::style::kEsPassword == ES_PASSWORD &&
              form::style::kEsAutoHScroll == ES_AUTOHSCROLL &&
              form::style::kEsReadOnly == ES_READONLY);
static_assert(form::style::kSsTypeMask == SS_TYPEMASK && form::style::kSsCenter == SS_CENTER &&
              form::style::kSsRight == SS_RIGHT &&
              form::style::kSsLeftNoWordWrap == SS_LEFTNOWORDWRAP &&
              form::style::kSsNoPrefix == SS_NOPREFIX);

BEGIN_MESSAGE_MAP(CLoanCalcDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_CALC_PAYMENT, OnCalcPayment)
ON_BN_CLICKED(IDC_CALC_PRINCIPAL, OnCalcPrincipal)
END_MESSAGE_MAP()

CLoanCalcDlg::CLoanCalcDlg(CWnd* parent)
    : CDialog(IDD_CALCULATOR, parent),
      m_hIcon(::LoadIconA(CWinApp::Get()->m_hInstance, MAKEINTRESOURCEA(IDR_MAINFRAME))) {}

// Nothing to exchange: the commands read and write the controls themselves.
void CLoanCalcDlg::DoDataExchange(CDataExchange*) {}

BOOL CLoanCalcDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  return TRUE;
}

void CLoanCalcDlg::OnPaint() {
  if (!IsIconic()) {
    Default();
    return;
  }
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const int iconWidth = ::GetSystemMetrics(SM_CXICON);
  const int iconHeight = ::GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(&client);
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  ::DrawIcon(dc, x, y, m_hIcon);
  ::EndPaint(m_hWnd, &paint);
}

HCURSOR CLoanCalcDlg::OnQueryDragIcon() {
  return static_cast<HCURSOR>(m_hIcon);
}

void CLoanCalcDlg::OnCalcPayment() {
  tovel::CalcPayment(*this);
}

void CLoanCalcDlg::OnCalcPrincipal() {
  tovel::CalcPrincipal(*this);
}

int CLoanCalcDlg::GetFieldText(int id, char* buffer, int capacity) {
  return ::GetWindowTextA(GetDlgItem(id), buffer, capacity);
}

void CLoanCalcDlg::SetFieldText(int id, const char* text) {
  ::SetWindowTextA(GetDlgItem(id), text);
}

#include "dialog/loan_calc_dlg.h"

#include "res/resource.h"
#include "winframe/win_app.h"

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

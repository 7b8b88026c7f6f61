// Resource identifiers, shared by the resource script and the C++ code
// (which includes them through res/form.h). Plain numeric #defines only, so
// that both resource compilers and both C++ compilers read this file
// without any platform header.
#pragma once

// Dialogs
#define IDD_CALCULATOR 102

// Shared resources
#define IDR_MAINFRAME 128

// Controls of IDD_CALCULATOR
#define IDC_PRINCIPAL 1000
#define IDC_ANNUAL_RATE 1001
#define IDC_PAYMENTS_PER_YEAR 1002
#define IDC_PAYMENT_COUNT 1003
#define IDC_PAYMENT_AMOUNT 1004
#define IDC_CALC_PAYMENT 1005
#define IDC_CALC_PRINCIPAL 1006
#define IDC_TOTAL_REPAYMENT 1007

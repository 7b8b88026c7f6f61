#pragma once

#define IDD_AT_ORIGIN 201
#define IDD_AT_OFFSET 202
#define IDD_ABSALIGN 203
#define IDC_TEST_EDIT 1000

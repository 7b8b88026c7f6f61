// The calculator form as every program and test knows it: the resource ids
// (res/resource.h, shared with the resource script), the two standard
// command ids, the help context of the dialog, the Win32 style bits of
// dialog templates, and the text shown when help cannot be started.
// Portable: no platform header. The Windows build checks these numbers
// against the system's headers (app/loan_calc_dlg.cpp).
#pragma once

#include <cstdint>

#include "res/rc_constants.h"
#include "res/resource.h"

namespace tovel::form {

// The exit button "終了" is IDOK; Escape and the close box ask for IDCANCEL.
// Labels have no id of their own (IDC_STATIC).
inline constexpr int kIdOk = IDOK;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdStatic = IDC_STATIC;

// A dialog's help context is 0x20000 plus its template number; help on the
// calculator is asked for at 0x20066.
inline constexpr uint32_t kDialogHelpContextBase = 0x20000;
inline constexpr uint32_t kHelpContext = kDialogHelpContextBase + IDD_CALCULATOR;

// What the message box says when the help engine reports failure. The
// Windows program shows it in the ANSI code page, the desktop program as is.
inline constexpr char8_t kHelpFailedText[] = u8"ﾍﾙﾌﾟの起動に失敗しました。";

// Style bits of dialog templates and their controls, as the Win32 headers
// define them. Those that the resource script names come from
// res/rc_constants.h.
namespace style {

// Window styles. The minimize and maximize boxes share their bits with
// WS_GROUP and WS_TABSTOP: the former apply to top-level windows, the latter
// to controls.
inline constexpr uint32_t kWsPopup = TOVEL_WS_POPUP;
inline constexpr uint32_t kWsChild = 0x40000000;
inline constexpr uint32_t kWsVisible = TOVEL_WS_VISIBLE;
inline constexpr uint32_t kWsDisabled = 0x08000000;
inline constexpr uint32_t kWsCaption = TOVEL_WS_CAPTION;
inline constexpr uint32_t kWsBorder = 0x00800000;
inline constexpr uint32_t kWsSysMenu = TOVEL_WS_SYSMENU;
inline constexpr uint32_t kWsGroup = 0x00020000;
inline constexpr uint32_t kWsTabStop = 0x00010000;
inline constexpr uint32_t kWsMinimizeBox = 0x00020000;
inline constexpr uint32_t kWsMaximizeBox = 0x00010000;
inline constexpr uint32_t kWsExAppWindow = TOVEL_WS_EX_APPWINDOW;

// Dialog styles.
inline constexpr uint32_t kDsSetFont = 0x40;  // the template carries a font
inline constexpr uint32_t kDsModalFrame = TOVEL_DS_MODALFRAME;

// Button styles: the type is the low four bits.
inline constexpr uint32_t kBsTypeMask = 0x0000000F;
inline constexpr uint32_t kBsDefPushButton = 0x00000001;

// Edit styles.
inline constexpr uint32_t kEsCenter = 0x00000001;
inline constexpr uint32_t kEsRight = 0x00000002;
inline constexpr uint32_t kEsPassword = 0x00000020;
inline constexpr uint32_t kEsAutoHScroll = TOVEL_ES_AUTOHSCROLL;
inline constexpr uint32_t kEsReadOnly = TOVEL_ES_READONLY;

// Static styles: the type is the low five bits.
inline constexpr uint32_t kSsTypeMask = 0x0000001F;
inline constexpr uint32_t kSsCenter = 0x00000001;
inline constexpr uint32_t kSsRight = 0x00000002;
inline constexpr uint32_t kSsLeftNoWordWrap = 0x0000000C;
inline constexpr uint32_t kSsNoPrefix = 0x00000080;  // "&" is no mnemonic

}  // namespace style
}  // namespace tovel::form

// The few Win32 constants the resource script needs, as plain numbers, so
// that it compiles without any platform header (llvm-rc on Linux has none).
// Only what the script names belongs here; C++ code reads these through
// res/form.h.
#pragma once

#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Window styles
#define TOVEL_WS_POPUP 0x80000000L
#define TOVEL_WS_VISIBLE 0x10000000L
#define TOVEL_WS_CAPTION 0x00C00000L
#define TOVEL_WS_SYSMENU 0x00080000L
#define TOVEL_WS_EX_APPWINDOW 0x00040000L

// Dialog styles
#define TOVEL_DS_MODALFRAME 0x80L

// Edit styles
#define TOVEL_ES_AUTOHSCROLL 0x80L
#define TOVEL_ES_READONLY 0x800L

// Version block
#define TOVEL_VS_FFI_FILEFLAGSMASK 0x3FL
#define TOVEL_VOS__WINDOWS32 0x4L
#define TOVEL_VFT_APP 0x1L

// Languages
#define TOVEL_LANG_NEUTRAL 0x00
#define TOVEL_SUBLANG_NEUTRAL 0x00
#define TOVEL_LANG_JAPANESE 0x11
#define TOVEL_SUBLANG_DEFAULT 0x01

// The application manifest: RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID
#define TOVEL_RT_MANIFEST 24
#define TOVEL_CREATEPROCESS_MANIFEST_RESOURCE_ID 1

// What the page draws and knows of the calculator, from the compiled
// resources: the dialog template IDD_CALCULATOR and the icon group
// IDR_MAINFRAME as resfile/ reads them, with the ids, style bits and limits
// the page works with, so that the page re-types none of them. The build
// writes it once (describe_form, a program for the build machine) and the
// page carries it, so that the dialog is drawn at once, before the module
// has been compiled.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tovel::web {

// The most text a user can type into one of the page's fields, in UTF-16
// code units: the Win32 edit control's default limit (32,767 TCHARs until
// EM_LIMITTEXT changes it), which the Linux program's fields share. Only the
// first 1,023 bytes are ever read, so the limit changes no answer; it keeps
// a paste of a whole book from stalling the page.
inline constexpr int32_t kEditTextLimit = 32767;

// The description as JSON:
//   {"caption", "typeface", "pointSize", "weight", "italic", "style",
//    "exStyle", "cx", "cy",
//    "controls": [{"id", "class", "text", "style", "exStyle", "x", "y",
//                  "cx", "cy"}, ...],             in template order
//    "icons": [{"width", "height", "argb"}, ...],  argb: 8 hex digits a pixel
//    "ids": {"ok", "cancel", "calcPayment", "calcPrincipal", "principal",
//            "rate", "perYear", "count", "installment", "total"},
//    "fields": [{"id", "reads": "decimal" | "integer"}, ...],  the fields
//              the commands read, and how
//    "editTextLimit": kEditTextLimit,
//    "styles": {"wsVisible", "wsDisabled", "wsBorder", "wsTabStop",
//               "bsTypeMask", "bsDefPushButton", "esCenter", "esRight",
//               "esPassword", "esReadOnly", "ssTypeMask", "ssCenter",
//               "ssRight"},
//    "schedule": {"fields": [{"id", "part"}, ...],  the loan's four fields
//                 in order, with the name of their part of a request
//                 "maxRows",
//                 "presets": [{"name", "description"}, ...],
//                 "methods": ["level", "equal-principal"],
//                 "headings": {"number", "installment", "interest",
//                              "principal", "balance", "total"}}}  the
//                 table's, in Japanese (texts/plan_texts.h)
// Nothing, and error set to a sentence saying why, when the resources hold
// no dialog template that can be read.
std::optional<std::string> DescribeForm(std::span<const uint8_t> res_bytes, std::string& error);

}  // namespace tovel::web

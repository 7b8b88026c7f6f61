// Builds a Qt dialog from a compiled dialog template at run time: the
// caption, window decorations, font and size of the template, and each of its
// controls in template order (which is the tab order), with its text and the
// parts of its style that a QWidget can carry.
#pragma once

#include <QFont>
#include <QSize>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "qt/dialog_units.h"
#include "resfile/res_file.h"

class QDialog;
class QWidget;

namespace tovel::desktop {

// Window and control style bits of dialog templates that the builder reads.
namespace style {
constexpr uint32_t kVisible = 0x10000000;      // WS_VISIBLE
constexpr uint32_t kDisabled = 0x08000000;     // WS_DISABLED
constexpr uint32_t kCaption = 0x00C00000;      // WS_CAPTION
constexpr uint32_t kBorder = 0x00800000;       // WS_BORDER
constexpr uint32_t kSysMenu = 0x00080000;      // WS_SYSMENU
constexpr uint32_t kGroup = 0x00020000;        // WS_GROUP
constexpr uint32_t kTabStop = 0x00010000;      // WS_TABSTOP
constexpr uint32_t kMinimizeBox = 0x00020000;  // WS_MINIMIZEBOX (top-level windows)
constexpr uint32_t kMaximizeBox = 0x00010000;  // WS_MAXIMIZEBOX (top-level windows)
constexpr uint32_t kButtonTypeMask = 0x0000000F;
constexpr uint32_t kDefPushButton = 0x00000001;  // BS_DEFPUSHBUTTON
constexpr uint32_t kEditCenter = 0x00000001;     // ES_CENTER
constexpr uint32_t kEditRight = 0x00000002;      // ES_RIGHT
constexpr uint32_t kEditPassword = 0x00000020;   // ES_PASSWORD
constexpr uint32_t kEditReadOnly = 0x00000800;   // ES_READONLY
constexpr uint32_t kStaticTypeMask = 0x0000001F;
constexpr uint32_t kStaticCenter = 0x00000001;          // SS_CENTER
constexpr uint32_t kStaticRight = 0x00000002;           // SS_RIGHT
constexpr uint32_t kStaticLeftNoWordWrap = 0x0000000C;  // SS_LEFTNOWORDWRAP
constexpr uint32_t kStaticNoPrefix = 0x00000080;        // SS_NOPREFIX
}  // namespace style

// Dynamic properties the builder sets on every control widget.
inline constexpr char kControlIdProperty[] = "tovelControlId";    // int: the control id
inline constexpr char kGroupStartProperty[] = "tovelGroupStart";  // bool: WS_GROUP

// Japanese proportional Gothic faces with the metrics of the usual Windows
// dialog font, tried in this order when the template's face is not installed.
QStringList FallbackFamilies();

// The template's font: its face (then the fallbacks), weight and slant, with
// a pixel size of pointSize at dotsPerInch.
QFont TemplateFont(const res::DialogTemplate& dialog, int dotsPerInch);

struct BuiltControl {
  int32_t id = 0;
  QWidget* widget = nullptr;
};

class DialogBuilder {
 public:
  DialogBuilder(const res::DialogTemplate& dialog, int dotsPerInch);

  const QFont& font() const { return font_; }
  DialogBaseUnits baseUnits() const { return units_; }
  // The template's size in pixels: the dialog's client area.
  QSize clientSize() const;

  // Turns target into the template's window: caption, window flags, font and
  // a fixed client size, with the controls created as its children in
  // template order (static texts take no focus; a control without WS_TABSTOP
  // takes focus only when clicked; a static text just before an edit labels
  // it, naming it for assistive technology, and an "&" in it marks a mnemonic
  // unless the static has SS_NOPREFIX). Returns the controls in that order.
  std::vector<BuiltControl> Build(QDialog& target) const;

 private:
  QWidget* CreateControl(const res::DialogControl& control, QDialog& parent) const;

  const res::DialogTemplate& dialog_;
  QFont font_;
  DialogBaseUnits units_;
};

}  // namespace tovel::desktop

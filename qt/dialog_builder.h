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

// Dynamic properties the builder sets on every control widget.
inline constexpr char kControlIdProperty[] = "tovelControlId";    // int: the control id
inline constexpr char kGroupStartProperty[] = "tovelGroupStart";  // bool: WS_GROUP

// Japanese proportional Gothic faces with the metrics of the usual Windows
// dialog font, tried in this order when the template's face is not installed.
QStringList FallbackFamilies();

// The template's font: its face (then the fallbacks), weight and slant, with
// a pixel size of point_size at dots_per_inch.
QFont TemplateFont(const resfile::DialogTemplate& dialog, int dots_per_inch);

struct BuiltControl {
  int32_t id = 0;
  QWidget* widget = nullptr;
};

class DialogBuilder {
 public:
  DialogBuilder(const resfile::DialogTemplate& dialog, int dots_per_inch);

  const QFont& font() const { return font_; }
  DialogBaseUnits base_units() const { return units_; }
  // The template's size in pixels: the dialog's client area.
  QSize client_size() const;

  // Turns target into the template's window: caption, window flags, font and
  // a fixed client size, with the controls created as its children in
  // template order (static texts take no focus; a control without WS_TABSTOP
  // takes focus only when clicked; a static text just before an edit labels
  // it, naming it for assistive technology, and an "&" in it marks a mnemonic
  // unless the static has SS_NOPREFIX). Returns the controls in that order.
  std::vector<BuiltControl> Build(QDialog& target) const;

 private:
  QWidget* CreateControl(const resfile::DialogControl& control, QDialog& parent) const;

  const resfile::DialogTemplate& dialog_;
  QFont font_;
  DialogBaseUnits units_;
};

}  // namespace tovel::desktop

// Dialog units, the coordinates of dialog templates, and their conversion to
// pixels the way the Windows dialog manager does it: from the average
// character width and the height of the dialog's font.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace tovel::desktop {

// The dialog base units: a horizontal dialog unit is a quarter of cx, a
// vertical one an eighth of cy.
struct DialogBaseUnits {
  int cx = 0;  // average character width in pixels
  int cy = 0;  // character cell height in pixels
  bool operator==(const DialogBaseUnits&) const = default;
};

// number * numerator / denominator, rounded half away from zero, computed in
// 64 bits (Win32 MulDiv); -1 when denominator is 0.
int MulDiv(int number, int numerator, int denominator);

// The base units of font: cx is the width of the 52 letters "A".."Z",
// "a".."z" divided by 52 and rounded ((width / 26 + 1) / 2), cy the font's
// ascent plus descent.
DialogBaseUnits BaseUnitsOf(const QFont& font);

QRect DialogToPixels(const QRect& dialog_units, DialogBaseUnits units);
QSize DialogToPixels(const QSize& dialog_units, DialogBaseUnits units);

// Pixel height of a point size at a resolution, as a dialog asks for its font
// (MulDiv(points, dpi, 72)).
int PointsToPixels(int points, int dots_per_inch);

}  // namespace tovel::desktop

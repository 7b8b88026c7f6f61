#include "qt/dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <cstdint>

namespace tovel::desktop {

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) {
    return -1;
  }
  const int64_t product = int64_t{number} * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const uint64_t magnitude = static_cast<uint64_t>(product < 0 ? -product : product);
  const uint64_t divisor =
      static_cast<uint64_t>(denominator < 0 ? -int64_t{denominator} : int64_t{denominator});
  const uint64_t rounded = (magnitude + divisor / 2) / divisor;
  return negative ? -static_cast<int>(rounded) : static_cast<int>(rounded);
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(width / 26 + 1) / 2, metrics.ascent() + metrics.descent()};
}

QRect DialogToPixels(const QRect& dialog_units, DialogBaseUnits units) {
  // Position and size are mapped each on its own, as the dialog manager does
  // when it creates the controls.
  return QRect(MulDiv(dialog_units.x(), units.cx, 4), MulDiv(dialog_units.y(), units.cy, 8),
               MulDiv(dialog_units.width(), units.cx, 4),
               MulDiv(dialog_units.height(), units.cy, 8));
}

QSize DialogToPixels(const QSize& dialog_units, DialogBaseUnits units) {
  return QSize(MulDiv(dialog_units.width(), units.cx, 4),
               MulDiv(dialog_units.height(), units.cy, 8));
}

int PointsToPixels(int points, int dots_per_inch) {
  return MulDiv(points, dots_per_inch, 72);
}

}  // namespace tovel::desktop

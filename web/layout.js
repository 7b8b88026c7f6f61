// The dialog's geometry from its template, as the dialog manager computes
// it: the template's font in CSS, the dialog base units of that font, and
// every control's rectangle in pixels for the width the page has.

// Dialogs ask for their font at 96 dots per inch, which is what a CSS inch is.
const kDotsPerInch = 96;
// The page's margin on each side when the dialog has to fit a narrow window.
const kNarrowMargin = 8;
// How much taller the rows of a narrowed dialog are, so that a label that
// no longer fits its width can wrap within its row.
const kNarrowRowScale = 1.5;

// number * numerator / denominator rounded half away from zero (Win32
// MulDiv); the dialog manager maps dialog units to pixels with it.
export function mulDiv(number, numerator, denominator) {
  if (denominator === 0) {
    return -1;
  }
  const product = number * numerator;
  const magnitude = Math.floor((Math.abs(product) + Math.floor(Math.abs(denominator) / 2)) /
                               Math.abs(denominator));
  return (product < 0) !== (denominator < 0) ? -magnitude : magnitude;
}

function quoteFamily(name) {
  return `"${name.replace(/["\\]/g, '\\$&')}"`;
}

// The template's font as CSS (`css`: its face first, then the page's stack
// of faces for systems that lack it) and its size in pixels.
export function dialogFont(form, fontStack) {
  const px = mulDiv(form.pointSize, kDotsPerInch, 72);
  return { px, css: `${form.italic ? 'italic ' : ''}${form.weight || 400} ${px}px ` +
                    `${quoteFamily(form.typeface)}, ${fontStack}` };
}

// The dialog base units of a CSS font, as the dialog manager takes them:
// cx is the width of "A".."Z", "a".."z" over 52, rounded ((w / 26 + 1) / 2),
// cy the font's ascent plus descent.
export function baseUnitsOf(font) {
  const context = document.createElement('canvas').getContext('2d');
  context.font = font.css;
  const metrics = context.measureText('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz');
  const width = Math.round(metrics.width);
  const ascent = Math.round(metrics.fontBoundingBoxAscent ?? 0);
  const descent = Math.round(metrics.fontBoundingBoxDescent ?? 0);
  return {
    cx: Math.floor((Math.floor(width / 26) + 1) / 2),
    cy: ascent + descent > 0 ? ascent + descent : Math.round(font.px * 1.2),
  };
}

// The client area and every control's rectangle in pixels, in template
// order, for a page `available` pixels wide. Where that is narrower than
// the dialog, the dialog is narrowed as a whole and its rows made taller
// (the text keeps its size). Position and size are mapped each on its own,
// as the dialog manager does when it creates the controls.
export function placeDialog(form, units, available) {
  const { cx, cy } = units;
  const width = mulDiv(form.cx, cx, 4);
  const height = mulDiv(form.cy, cy, 8);
  const room = available - 2 * kNarrowMargin;
  const sx = width > room ? Math.max(room, 1) / width : 1;
  const sy = sx < 1 ? kNarrowRowScale : 1;
  const across = (value) => Math.round(value * sx);
  const down = (value) => Math.round(value * sy);
  const rects = form.controls.map((control) => {
    const x = mulDiv(control.x, cx, 4);
    const y = mulDiv(control.y, cy, 8);
    const w = mulDiv(control.cx, cx, 4);
    const h = mulDiv(control.cy, cy, 8);
    return { left: across(x), top: down(y), width: across(x + w) - across(x),
             height: down(y + h) - down(y) };
  });
  return { width: across(width), height: down(height), narrow: sx < 1, rects };
}

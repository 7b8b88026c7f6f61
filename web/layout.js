// The dialog's geometry from its template, as the dialog manager computes
// it: the template's font in CSS, the dialog base units of that font, and
// every control's rectangle in pixels for the width the page has.

// Dialogs ask for their font at 96 dots per inch, which is what a CSS inch is.
const kDotsPerInch = 96;
// The page's margin on each side when the dialog has to fit a narrow window.
const kNarrowMargin = 8;
// How much taller a button of a reflowed dialog is than in the template,
// for a finger.
const kTouchScale = 1.5;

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

// The width in pixels of a text in a CSS font, as a function of the text.
export function textMeasure(font) {
  const context = document.createElement('canvas').getContext('2d');
  context.font = font.css;
  return (text) => context.measureText(text).width;
}

// The client area and every control's rectangle in pixels, in template
// order, for a page `available` pixels wide: the template's own geometry
// where it fits, else the dialog reflowed (reflowDialog). Position and size
// are mapped each on its own, as the dialog manager does when it creates
// the controls.
export function placeDialog(form, units, available, measure) {
  const { cx, cy } = units;
  const width = mulDiv(form.cx, cx, 4);
  if (width > available - 2 * kNarrowMargin) {
    return reflowDialog(form, units, available, measure);
  }
  const rects = form.controls.map((control) => ({
    left: mulDiv(control.x, cx, 4), top: mulDiv(control.y, cy, 8),
    width: mulDiv(control.cx, cx, 4), height: mulDiv(control.cy, cy, 8),
  }));
  return { width, height: mulDiv(form.cy, cy, 8), narrow: false, rects };
}

// The dialog reflowed for a page too narrow for the template: each label
// with the field it names on a line of its own, the label as wide as the
// widest label's text (so that no label breaks inside a word), the field
// taking the rest of the line; the other controls after them in template
// order, as wide as their texts need, from left to right and line by line.
// The order on screen is the template order, which is the tab order.
// measure(text) is the width of a text in the dialog's font, in pixels.
function reflowDialog(form, units, available, measure) {
  const { cx, cy } = units;
  const controls = form.controls;
  const width = Math.max(available - 2 * kNarrowMargin, 1);
  const margin = mulDiv(Math.min(...controls.map((control) => control.x)), cx, 4);
  const inner = Math.max(width - 2 * margin, 1);
  const gapX = mulDiv(4, cx, 4);
  const gapY = mulDiv(6, cy, 8);
  // Room for the text and a field's or a button's frame and padding.
  const padding = mulDiv(4, cx, 4);
  const heightOf = (control) => mulDiv(control.cy, cy, 8);
  const labelled = (i) => controls[i].class === 'static' && controls[i + 1]?.class === 'edit';
  let labelWidth = 0;
  for (const [i, control] of controls.entries()) {
    if (labelled(i)) {
      labelWidth = Math.max(labelWidth, Math.ceil(measure(control.text)) + 2);
    }
  }
  labelWidth = Math.min(labelWidth, Math.floor(inner * 0.45));
  const rects = new Array(controls.length);
  let top = margin;
  let i = 0;
  for (; i < controls.length; ++i) {
    if (labelled(i)) {
      const height = heightOf(controls[i + 1]);
      rects[i] = { left: margin, top, width: labelWidth, height };
      rects[i + 1] = { left: margin + labelWidth + gapX, top,
                       width: inner - labelWidth - gapX, height };
      top += height + gapY;
      ++i;
    } else if (controls[i].class === 'edit') {
      const height = heightOf(controls[i]);
      rects[i] = { left: margin + labelWidth + gapX, top, width: inner - labelWidth - gapX,
                   height };
      top += height + gapY;
    }
  }
  // The rest (buttons, lone texts) flow below, a touch target high.
  let left = margin;
  let lineHeight = 0;
  for (const [k, control] of controls.entries()) {
    if (rects[k]) {
      continue;
    }
    const w = Math.min(inner, Math.max(mulDiv(control.cx, cx, 4),
                                       Math.ceil(measure(control.text)) + 2 * padding));
    const h = Math.max(heightOf(control), Math.round(heightOf(control) * kTouchScale));
    if (left > margin && left + w > margin + inner) {
      top += lineHeight + gapY;
      left = margin;
      lineHeight = 0;
    }
    rects[k] = { left, top, width: w, height: h };
    left += w + gapX;
    lineHeight = Math.max(lineHeight, h);
  }
  top += lineHeight;
  return { width, height: top + margin, narrow: true, rects };
}

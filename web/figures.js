// Figures as people write and read them, for the plan part of the page:
// amounts with grouping commas, full-width digits and 万/億 read into the
// plain texts tovel-calc takes (exactly, in decimal), terms in years and
// months read into a count of repayments, and the module's amounts shown
// grouped. Nothing here computes a loan; whatever is not one of these
// forms goes to the module as typed, whose strict readers decide.

// Full-width digits, commas, points and signs as their ASCII forms (NFKC),
// and the spaces at the ends gone.
export function plainForm(text) {
  return text.normalize('NFKC').trim();
}

const kNumber = String.raw`(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.\d+)?`;
const kAmount = new RegExp(`^(?:(${kNumber})億)?(?:(${kNumber})万)?(${kNumber})?(円)?$`);

// An exact decimal as a BigInt of units of 10^-scale.
function decimalOf(text) {
  const [whole, fraction = ''] = text.replaceAll(',', '').split('.');
  return { units: BigInt(whole + fraction), scale: fraction.length };
}

// Its digits as written: no zero is added or taken away, so that the
// plain text is as long as what was typed and tovel-calc's limit on an
// argument's length concerns the same digits.
function decimalText({ units, scale }) {
  const digits = units.toString().padStart(scale + 1, '0');
  const whole = digits.slice(0, digits.length - scale);
  const fraction = digits.slice(digits.length - scale);
  return fraction ? `${whole}.${fraction}` : whole;
}

// Digits grouped by three: "30000000.5" → "30,000,000.5" (the digits
// after a leading "-" up to the first other character; a table's every
// amount goes through here, so it is a loop rather than a regex).
export function grouped(text) {
  const sign = text[0] === '-' ? 1 : 0;
  let end = sign;
  while (end < text.length && text[end] >= '0' && text[end] <= '9') {
    end++;
  }
  let rest = text.slice(end);
  for (; end - 3 > sign; end -= 3) {
    rest = `,${text.slice(end - 3, end)}${rest}`;
  }
  return text.slice(0, end) + rest;
}

// An amount field's text: {text} for the module (plain digits where the
// text was written with commas, full-width digits, 万, 億 or 円; else as
// typed, for the module to judge), {shown} the same amount grouped where it
// was such a form, or {problem} where a comma or 万 is misplaced.
export function readAmount(typed) {
  const text = plainForm(typed);
  if (text === '' || !/[,万億円]/.test(text) || /^[+-]/.test(text)) {
    return /^\d+(\.\d+)?$/.test(text) ? { text, shown: grouped(text) } : { text };
  }
  const parts = kAmount.exec(text);
  if (!parts || !(parts[1] || parts[2] || parts[3])) {
    return { problem: /,/.test(text) ? 'grouping' : 'amount-form' };
  }
  const given = [[parts[1], 8], [parts[2], 4], [parts[3], 0]].filter(([part]) => part);
  // A fraction only in the last part (1.5万, not 1.5万2000).
  if (given.slice(0, -1).some(([part]) => part.includes('.'))) {
    return { problem: 'amount-form' };
  }
  let total = { units: 0n, scale: 0 };
  for (const [part, shift] of given) {
    const value = decimalOf(part);
    const scale = Math.max(total.scale, value.scale - shift);
    const scaled = (d, by) => (by >= 0 ? d.units * 10n ** BigInt(by) : d.units);
    const units = scaled(total, scale - total.scale) +
                  value.units * 10n ** BigInt(shift + scale - value.scale);
    total = { units, scale };
  }
  const plain = decimalText(total);
  return { text: plain, shown: grouped(plain) };
}

// A rate field's text: full-width forms and a trailing % taken away.
export function readRate(typed) {
  return { text: plainForm(typed).replace(/\s*%$/, '') };
}

// The repayments a year: full-width forms and a trailing 回 taken away.
export function readPerYear(typed) {
  return { text: plainForm(typed).replace(/\s*回$/, '') };
}

// A year-month: 2025-04, 2025-4, 2025/4 or 2025年4月, as {text} and
// {shown} in the form tovel-calc takes (2025-04), or {problem}. A month
// outside 1 to 12 is the module's to refuse.
export function readYearMonth(typed) {
  const form = /^(\d{4})\s*[-/年]\s*(\d{1,2})\s*月?$/.exec(plainForm(typed));
  const text = form && `${form[1]}-${form[2].padStart(2, '0')}`;
  return form ? { text, shown: text } : { problem: 'year-month-form' };
}

// A prepayment's or a rate change's row: a count of repayments (120,
// 120回) or, from four digits and a separator on, a year-month.
export function readRow(typed) {
  return /^\d{4}\s*[-/年]/.test(plainForm(typed)) ? readYearMonth(typed) : readPerYear(typed);
}

const kMonths = '(?:か月|カ月|ヵ月|ケ月|ヶ月|箇月|月)';
const kYearsMonths = new RegExp(`^(?:(\\d+)年)?(?:(\\d+)${kMonths})?$`);

// The term: "35" or "35年" (years), "35年6か月", "6か月", or "420回" (a
// count of repayments). With perYear (a text; the count follows from
// years and months only when it is a whole number from 1) gives {text} the
// count for the module and {shown} the term in years and months, or
// {problem}.
export function readTerm(typed, perYear) {
  const text = plainForm(typed).replace(/\s+/g, '');
  const count = /^(\d+)回$/.exec(text);
  if (count) {
    return { text: count[1], shown: `${count[1]}回` };
  }
  const parts = /^\d+$/.test(text) ? [text, text, undefined] : kYearsMonths.exec(text);
  if (!parts || text === '') {
    return text === '' ? { text } : { problem: 'term-form' };
  }
  if (!/^[1-9]\d*$/.test(perYear)) {
    return { problem: 'term-per-year' };
  }
  const years = BigInt(parts[1] ?? 0);
  const months = BigInt(parts[2] ?? 0);
  const per = BigInt(perYear);
  if ((months * per) % 12n !== 0n) {
    return { problem: 'term-months', values: { perYear, months: String(months) } };
  }
  const total = years * per + (months * per) / 12n;
  const all = years * 12n + months;
  return { text: String(total), shown: termWords(all) };
}

// A number of months as years and months: "35年", "34年11か月", "6か月".
export function termWords(months) {
  const m = BigInt(months);
  const years = m / 12n;
  const rest = m % 12n;
  return `${years > 0n || rest === 0n ? `${years}年` : ''}${rest > 0n ? `${rest}か月` : ''}`;
}

// How long n repayments at perYear a year take, in words: years and
// months where they come out whole, else the count.
export function lengthWords(rows, perYear) {
  const months = BigInt(rows) * 12n;
  const per = BigInt(perYear);
  return months % per === 0n ? termWords(months / per) : `${rows}回`;
}

// A module amount ("38579007.00") for reading: grouped, and without its
// ".00" when whole is set (a schedule in whole yen).
export function amountWords(text, whole) {
  const shown = grouped(text);
  return whole && shown.endsWith('.00') ? shown.slice(0, -3) : shown;
}

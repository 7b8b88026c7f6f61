// Random field sets for comparing the page with the native commands, aimed
// at the classes where implementations part: amounts exactly at a cent's tie
// (with a rate of 0, so the instalment is the amount over a power of two),
// decimal texts exactly halfway between two doubles and one digit either
// side, long digit strings up to and past the 1023 bytes a field read takes,
// exponents, overflow and underflow, counts at and past the 32-bit edges,
// zero, negative and tiny rates, and text that is no number or only starts
// with one.

// mulberry32: small, seedable, and the same sequence on every machine.
export function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function chooser(next) {
  const int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  const pick = (items) => items[int(0, items.length - 1)];
  const digits = (n) => Array.from({ length: n }, () => String(int(0, 9))).join('');
  return { int, pick, digits, chance: (p) => next() < p };
}

// The exact decimal expansion of a double's bits (a finite, positive one)
// plus half an ulp: the midpoint between it and the next double up, which a
// correct reader must round to even.
function halfwayText(bits) {
  const exponentField = Number((bits >> 52n) & 0x7ffn);
  const fraction = bits & ((1n << 52n) - 1n);
  const mantissa = exponentField === 0 ? fraction : fraction | (1n << 52n);
  const exponent = (exponentField === 0 ? 1 : exponentField) - 1075;
  // (2 * mantissa + 1) * 2^(exponent - 1)
  const odd = 2n * mantissa + 1n;
  const power = exponent - 1;
  if (power >= 0) return (odd << BigInt(power)).toString();
  const scale = BigInt(-power);
  const digits = (odd * 5n ** scale).toString().padStart(Number(scale) + 1, '0');
  const point = digits.length - Number(scale);
  return `${digits.slice(0, point)}.${digits.slice(point)}`.replace(/0+$/, '');
}

function randomDoubleBits(c) {
  const exponentField = BigInt(c.pick([0, 1, c.int(1, 2046), c.int(1000, 1100), 2046]));
  const fraction = (BigInt(c.int(0, 2 ** 26 - 1)) << 26n) | BigInt(c.int(0, 2 ** 26 - 1));
  const bits = (exponentField << 52n) | fraction;
  return bits === 0n ? 1n : bits;
}

function amountText(c) {
  switch (c.int(0, 9)) {
    case 0: {
      // Halfway between two doubles, exactly or one unit in a far digit off.
      let text = halfwayText(randomDoubleBits(c));
      if (c.chance(0.5)) text += c.pick(['1', '0001', '00000000000000000001']);
      if (c.chance(0.3) && text.includes('.') && text.endsWith('5')) {
        text = text.slice(0, -1) + '49999999999999999999';
      }
      return text;
    }
    case 1: {
      // Long digit strings: many leading or trailing digits, past the
      // field read's 1023 bytes now and then.
      const length = c.pick([25, 40, 310, 800, 1022, 1023, 1024, 1100]);
      const body = c.digits(length);
      return c.pick([`${c.int(1, 9)}${body}`, `0.${body}`, `${c.digits(3)}.${body}`,
                     `${'0'.repeat(length)}${c.int(1, 9)}`]);
    }
    case 2: {
      // Exponents, their edges and their broken forms.
      const mantissa = c.pick([`${c.int(1, 9)}`, `${c.int(1, 9)}.${c.digits(c.int(1, 17))}`,
                               `.${c.digits(3)}`, `${c.digits(2)}.`]);
      const exponent = c.pick([`${c.int(-330, 330)}`, '308', '309', '-324', '-325', '+5', '',
                               '+', '-', `${c.int(0, 99999)}`]);
      return `${c.pick(['', '-', '+'])}${mantissa}${c.pick(['e', 'E'])}${exponent}`;
    }
    case 3:
      return c.pick(['', ' ', '0', '-0', '+0', '0.0', '.', '-', 'abc', '1,000', '１００',
                     '100円', '  12  ', '0x10', 'inf', 'nan', '--5', '1.7976931348623157e308',
                     '1.7976931348623158e308', '4.9406564584124654e-324',
                     '2.4703282292062327e-324', '2.2250738585072011e-308', '9007199254740993',
                     '\u3000100', '１２.５']);
    default: {
      const whole = c.digits(c.int(1, 12)).replace(/^0+(?=\d)/, '');
      const cents = c.chance(0.7) ? `.${c.digits(c.int(1, 4))}` : '';
      return `${c.chance(0.1) ? '-' : ''}${whole}${cents}`;
    }
  }
}

function rateText(c) {
  switch (c.int(0, 5)) {
    case 0:
      return c.pick(['0', '-0', '0.0', '', 'x']);
    case 1:
      return `-${c.int(0, 30)}.${c.digits(c.int(0, 3))}`;
    case 2:
      return c.pick(['1e-300', '1e-12', '0.000001', '5e-324', `${c.int(1, 9)}e-${c.int(1, 20)}`]);
    case 3:
      return c.pick(['100', '1200', '-1200', '1e6', '1e300', '-100']);
    default:
      return `${c.int(0, 20)}.${c.digits(c.int(0, 4))}`;
  }
}

function perYearText(c) {
  return c.pick(['12', '12', '12', '1', '2', '4', '52', '365', '0', '-12', '', '12abc', ' 12',
                 '+12', '-0', '2147483647', '2147483648', '-2147483648', '1e3', '12.9',
                 `${c.int(1, 1000)}`]);
}

// Count, rate and repayments per year: mostly ordinary terms; the 32-bit
// edges of the count only with rates per period for which the loop ends at
// once (so that a run stays short).
function terms(c) {
  if (c.chance(0.12)) {
    return [c.pick(['2147483647', '2147483648', '-2147483648', '99999999999', '4294967297']),
            c.pick(['0', '1e-300', '-0', '', '1200', '-1200', '1e300']),
            c.pick(['12', '1', '0', '-12', ''])];
  }
  const count = c.pick([`${c.int(1, 600)}`, `${c.int(1, 600)}`, `${c.int(600, 2000000)}`, '0',
                        '-1', `-${c.int(2, 600)}`, '', ' 360', '360回', '3.6e2']);
  return [count, rateText(c), perYearText(c)];
}

export function fieldSet(c) {
  const command = c.chance(0.5) ? 'payment' : 'principal';
  const amountId = command === 'payment' ? 1000 : 1004;
  let fields;
  if (c.chance(0.15)) {
    // A cent's tie: n + k/8 over a power of two repayments at rate 0, so
    // the exact instalment sits on or beside x.xx5.
    const whole = c.pick(['0', '1', `${c.int(2, 999)}`, c.digits(c.int(8, 15)).replace(/^0+/, '1')]);
    const eighths = c.pick(['125', '375', '625', '875', '005', '015', '675', '285']);
    fields = { [amountId]: `${whole}.${eighths}`, 1001: c.pick(['0', '-0', '0.0']),
               1002: c.pick(['12', '1', '4']), 1003: c.pick(['1', '2', '4', '8']) };
  } else {
    const [count, rate, perYear] = terms(c);
    fields = { [amountId]: amountText(c), 1001: rate, 1002: perYear, 1003: count };
  }
  // The field the command writes holds something before, now and then.
  if (c.chance(0.2)) fields[command === 'payment' ? 1004 : 1000] = amountText(c);
  return { command, fields };
}

export function fieldSets(seed, count) {
  const c = chooser(random(seed));
  return Array.from({ length: count }, () => fieldSet(c));
}

const kFullWidth = (text) => text.replace(/[0-9.,]/g, (d) => String.fromCharCode(
  d.charCodeAt(0) + 0xFEE0));

// The plan part's fields for the texts tovel-calc takes, written now and
// then as people write them: an amount with grouping commas, in 万 or in
// full-width digits, a term in years and months where it makes them.
function planFields(c, [principal, rate, perYear, count]) {
  let amount = principal;
  const whole = /^\d+$/.test(principal.trim());
  if (whole && c.chance(0.3)) {
    amount = principal.trim().replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  } else if (whole && principal.trim().length > 4 && c.chance(0.2)) {
    // 30000000 → 3000万, 12345678 → 1234.5678万
    const digits = principal.trim();
    const fraction = digits.slice(-4).replace(/0+$/, '');
    amount = `${digits.slice(0, -4)}${fraction ? `.${fraction}` : ''}万`;
  }
  if (c.chance(0.15)) {
    amount = kFullWidth(amount);
  }
  let term = `${count}回`;
  const n = Number(count.trim());
  if (perYear === '12' && /^\d+$/.test(count.trim()) && c.chance(0.5)) {
    term = `${Math.floor(n / 12) ? `${Math.floor(n / 12)}年` : ''}${n % 12 ? `${n % 12}か月` : ''}`;
  }
  return { principal: amount, rate, term, 'per-year': perYear };
}

// Random loans for the schedule, as the page's four fields hold them, with
// a rounding preset and a method. Aimed at where schedules part: yen-floor
// schedules that end before their count (small principals over many rows
// at low rates, where truncated interest repays faster), a table just
// below, at and above the rows it shows whole, counts at and past the rows
// the page computes, zero and long-digit rates, principals with cents or
// beyond 2^53 yen that the yen presets refuse, and spaces around a text,
// which the page ignores. `spaced` is what the page's field holds; `texts`
// the command line's arguments; `fields` the plan part's fields for them.
export function scheduleLoans(seed, count, presets) {
  const c = chooser(random(seed));
  const loan = () => {
    let principal;
    let rate;
    let perYear = c.pick(['12', '12', '12', '1', '2', '4', '52', '365']);
    let terms;
    switch (c.int(0, 9)) {
      case 0:  // ends early
        principal = `${c.int(1000, 300000)}`;
        rate = c.pick(['0.1', '0.25', '0.5', '1', '2.0']);
        perYear = '12';
        terms = `${c.int(100, 3000)}`;
        break;
      case 1:  // the table's edges and the page's limit
        principal = `${c.int(1, 9)}${c.digits(c.int(4, 8))}`;
        rate = `${c.int(0, 9)}.${c.digits(c.int(0, 3))}`;
        terms = c.pick(['1199', '1200', '1201', '1202', '100000', '100001', '2147483647']);
        break;
      case 2:  // principals the yen presets refuse, or that hold cents
        principal = c.pick([`${c.int(1, 99999)}.${c.digits(2)}`, '9007199254740992',
                            '9007199254740993', '1e16', '0', '0.5', '3e7']);
        rate = c.pick(['1.5', '0', '3']);
        terms = `${c.int(1, 400)}`;
        break;
      case 3:  // rates: zero, tiny, long digit strings, exponents, huge
        principal = `${c.int(1, 9)}${c.digits(c.int(3, 8))}`;
        rate = c.pick(['0', '0.0', '0.001', `1.${c.digits(c.int(10, 24))}`, '1.5e0', '15e-1',
                       '1e-20', '1200', '1e6']);
        terms = `${c.int(1, 480)}`;
        break;
      default:
        principal = `${c.int(1, 9)}${c.digits(c.int(3, 8))}`;
        rate = `${c.int(0, 15)}.${c.digits(c.int(0, 3))}`;
        terms = `${c.int(1, 600)}`;
    }
    const texts = [principal, rate, perYear, terms];
    const spaced = texts.map((t) => (c.chance(0.1) ? ` ${t}  ` : t));
    return { texts, fields: planFields(c, spaced), preset: c.pick(presets),
             method: c.chance(0.25) ? 'equal-principal' : 'level' };
  };
  return Array.from({ length: count }, loan);
}

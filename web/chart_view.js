// The picture of a schedule: the balance after every repayment, and the
// principal and interest repaid in each year as stacked bars, drawn as SVG
// by the page from the schedule's rows; with a description and the yearly
// table it is drawn from, for screen readers and for print.
import { amountWords, grouped } from './figures.js';

const kSvg = 'http://www.w3.org/2000/svg';
// The drawing's own units; it is scaled to the width it has.
const kWidth = 600;
const kHeight = 180;
const kLeft = 8;
const kRight = 8;
const kTop = 8;
const kBottom = 8;

// An amount text's value in cents, exactly.
export function cents(text) {
  const [whole, fraction = ''] = text.split('.');
  return BigInt(whole + fraction.padEnd(2, '0').slice(0, 2));
}

function centsText(value) {
  const digits = value.toString().padStart(3, '0');
  return `${digits.slice(0, -2)}.${digits.slice(-2)}`;
}

export function element(name, attributes = {}) {
  const node = document.createElementNS(kSvg, name);
  for (const [key, value] of Object.entries(attributes)) {
    node.setAttribute(key, String(value));
  }
  return node;
}

// The years of a schedule's rows ([[number, instalment, interest,
// principal, balance], ...], every row): each year's principal and interest
// repaid and the balance at its end, exactly.
export function yearsOf(rows, perYear) {
  const years = [];
  for (const [number, , interest, principal, balance] of rows) {
    const year = Math.floor((Number(number) - 1) / perYear);
    if (!years[year]) {
      years[year] = { year: year + 1, interest: 0n, principal: 0n, balance: '' };
    }
    years[year].interest += cents(interest);
    years[year].principal += cents(principal);
    years[year].balance = balance;
  }
  return years.map((y) => ({ ...y, interest: centsText(y.interest),
                             principal: centsText(y.principal) }));
}

// The points of the balance line of a schedule's rows (every row):
// [number, balance, mark], mark 1 on a bonus row, 2 on a prepayment row,
// as the module gives them for a long schedule (web/schedule_job.h).
function linePoints(rows, columns) {
  const prepaymentAt = columns.bonus ? 8 : 5;
  return rows.map((row) => {
    if (columns.prepayment && Number(row[prepaymentAt]) > 0) {
      return [row[0], row[4], 2];
    }
    return [row[0], row[4], columns.bonus && Number(row[5]) > 0 ? 1 : 0];
  });
}

// A figure for a whole schedule: rows, its first rows (every row where
// line is not given); count, its number of rows; line, the rows its
// balance line goes through where not every row is given (the module's
// chart). borrowed: the amount borrowed (a text); whole: amounts in whole
// yen; columns: which of the bonus's and the prepayment's columns the rows
// have (web/schedule_job.h); monthOf: a dated schedule's year-month of a
// row, whose first and last the axis names. The unpaid interest's line,
// the yearly bars and their table are drawn where every row is given.
export function chartFigure({ rows, count = rows.length, line = null }, perYear, borrowed, whole,
                            columns = {}, monthOf = null) {
  const figure = document.createElement('figure');
  figure.className = 'plan-chart';
  figure.id = 'plan-chart';
  const caption = document.createElement('figcaption');
  caption.id = 'plan-chart-caption';
  const points = line ?? linePoints(rows, columns);
  const years = line ? null : yearsOf(rows, perYear);
  const first = Number(rows[0][4]) + Number(rows[0][3]);
  let start = Math.max(first, 1);
  for (const point of points) {
    start = Math.max(start, Number(point[1]));
  }
  const yen = (text) => `${amountWords(text, whole)} 円`;
  caption.textContent = `残高は ${yen(borrowed)}から ${grouped(String(count))} 回で ` +
                        `${yen(points.at(-1)[1])}になります。` + (years
    ? `年ごとの元金 (濃い色) と利息 (薄い色) の返済額は、最初の年 ${yen(years[0].principal)}と` +
      `${yen(years[0].interest)}、最後の年 ${yen(years.at(-1).principal)}と` +
      `${yen(years.at(-1).interest)}です。`
    : '');

  const balance = element('svg', { viewBox: `0 0 ${kWidth} ${kHeight}`, role: 'img',
                                   'aria-labelledby': caption.id, class: 'chart-balance' });
  const innerWidth = kWidth - kLeft - kRight;
  const innerHeight = kHeight - kTop - kBottom;
  const x = (n) => (kLeft + (innerWidth * Number(n)) / count).toFixed(2);
  const y = (value) => (kTop + innerHeight * (1 - Number(value) / start)).toFixed(2);
  let path = `${x(0)},${y(first)}`;
  for (const [number, left] of points) {
    path += ` ${x(number)},${y(left)}`;
  }
  balance.append(element('rect', { x: kLeft, y: kTop, width: innerWidth, height: innerHeight,
                                   class: 'chart-frame' }),
                 element('polyline', { points: path, class: 'chart-line' }));
  // Bonus rows as dots, prepayment rows as rings, on the line.
  const marked = [];
  for (const [number, left, mark] of points) {
    if (mark) {
      const prepaid = mark === 2;
      balance.append(element('circle', { cx: x(number), cy: y(left), r: prepaid ? 4 : 2,
                                         class: prepaid ? 'chart-prepayment' : 'chart-bonus' }));
      if (prepaid) {
        marked.push(number);
      }
    }
  }
  if (marked.length) {
    caption.textContent += `繰上返済は ${marked.join('、')} 回目 (輪の印)。`;
  }
  if (columns.bonus) {
    caption.textContent += 'ボーナス返済の回は点の印です。';
  }
  // A plan with reviews: the unpaid interest owed, dashed, on the same scale
  // (its column is before the rate's).
  if (columns.unpaid_interest && !line) {
    const at = columns.rate ? -2 : -1;
    const most = rows.reduce((top, row) => (cents(row.at(at)) > cents(top.at(at)) ? row : top));
    if (cents(most.at(at)) > 0n) {
      balance.append(element('polyline', { class: 'chart-line chart-unpaid', points: rows.map(
        (row) => `${x(row[0])},${y(row.at(at))}`).join(' ') }));
      caption.textContent += `未払利息 (破線) は ${most[0]} 回目の ${yen(most.at(at))}が最大です。`;
    }
  }
  const titles = ['残高の推移', '年ごとの元金と利息'].map((text) => {
    const title = document.createElement('p');
    title.className = 'chart-title';
    title.setAttribute('aria-hidden', 'true');
    title.textContent = text;
    return title;
  });
  figure.append(caption, titles[0], balance);
  if (monthOf) {
    const axis = document.createElement('p');
    axis.className = 'chart-axis';
    axis.textContent = `${monthOf('1')} (1 回目) 〜 ${monthOf(String(count))} ` +
                       `(${grouped(String(count))} 回目)`;
    figure.append(axis);
  }
  if (!years) {
    return figure;
  }

  const bars = element('svg', { viewBox: `0 0 ${kWidth} ${kHeight}`, 'aria-hidden': 'true',
                                class: 'chart-years' });
  const most = Math.max(...years.map((v) => Number(v.principal) + Number(v.interest)), 1);
  const slot = innerWidth / years.length;
  const barWidth = Math.max(slot * 0.8, 0.5);
  for (const [i, v] of years.entries()) {
    const left = kLeft + i * slot + (slot - barWidth) / 2;
    const ph = (innerHeight * Number(v.principal)) / most;
    const ih = (innerHeight * Number(v.interest)) / most;
    bars.append(element('rect', { x: left.toFixed(2), y: (kTop + innerHeight - ph).toFixed(2),
                                  width: barWidth.toFixed(2), height: ph.toFixed(2),
                                  class: 'chart-principal' }),
                element('rect', { x: left.toFixed(2),
                                  y: (kTop + innerHeight - ph - ih).toFixed(2),
                                  width: barWidth.toFixed(2), height: ih.toFixed(2),
                                  class: 'chart-interest' }));
  }
  bars.prepend(element('rect', { x: kLeft, y: kTop, width: innerWidth, height: innerHeight,
                                 class: 'chart-frame' }));


  // The figures the bars are drawn from.
  const details = document.createElement('details');
  const summary = document.createElement('summary');
  summary.textContent = '年ごとの表';
  const table = document.createElement('table');
  table.id = 'plan-chart-table';
  const head = table.createTHead().insertRow();
  for (const text of ['年', '元金 (円)', '利息 (円)', '年末の残高 (円)']) {
    const cell = document.createElement('th');
    cell.scope = 'col';
    cell.textContent = text;
    head.append(cell);
  }
  const body = table.createTBody();
  for (const v of years) {
    const row = body.insertRow();
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = String(v.year);
    row.append(th);
    for (const text of [v.principal, v.interest, v.balance]) {
      row.insertCell().textContent = amountWords(text, whole);
    }
  }
  details.append(summary, table);
  figure.append(titles[1], bars, details);
  return figure;
}

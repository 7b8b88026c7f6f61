// Two plans side by side: a plan kept for comparison (the one shown when
// 「比較用に残す」 was pressed) and the plan shown now, after any change:
// both summaries, both balance curves in one drawing, and the differences
// in total interest, term and instalment stated in words. The view is
// given the plans as the schedule shows them and computes only the
// differences of their figures, exactly in cents.
import { amountWords, grouped, lengthWords } from './figures.js';
import { cents, element } from './chart_view.js';

const kWidth = 600;
const kHeight = 180;
const kPad = 8;

// A signed difference of two amount texts, in words: "+1,234 円", "0 円".
function difference(after, before, whole) {
  const d = cents(after) - cents(before);
  const size = (d < 0n ? -d : d).toString().padStart(3, '0');
  const text = amountWords(`${size.slice(0, -2)}.${size.slice(-2)}`, whole);
  return `${d < 0n ? '−' : d > 0n ? '+' : ''}${text} 円`;
}

// The plan as compared: {title, installment, interest, rows, perYear,
// whole, balances: [[row, balance], ...] (of every row, or of the rows
// the module chose for a long schedule's line), borrowed}.
export function comparedPlan(title, answer, perYear, borrowed, whole) {
  const rows = [...answer.head, ...answer.tail];
  return {
    title, installment: rows[0]?.[1] ?? '0.00',
    interest: answer.totals.repaid_less_principal, rows: answer.rows, perYear, whole, borrowed,
    balances: (answer.chart ?? answer.head).map((row) => [Number(row[0]),
                                                           Number(row[answer.chart ? 1 : 4])]),
  };
}

export class PlanComparison {
  constructor() {
    this.root = document.createElement('section');
    this.root.className = 'plan-compare';
    this.root.id = 'plan-compare';
    this.root.setAttribute('aria-labelledby', 'plan-compare-title');
    this.root.hidden = true;
    this.kept = null;
  }

  keep(plan) {
    this.kept = plan;
    this.show(null);
  }

  stop() {
    this.kept = null;
    this.root.replaceChildren();
    this.root.hidden = true;
  }

  // The kept plan beside plan (or alone, waiting for another, when plan is
  // null).
  show(plan) {
    this.root.replaceChildren();
    if (!this.kept) {
      this.root.hidden = true;
      return;
    }
    const title = document.createElement('h3');
    title.id = 'plan-compare-title';
    title.textContent = '2つのプランの比較';
    this.root.append(title);
    const plans = plan ? [this.kept, plan] : [this.kept];
    const whole = plans.every((p) => p.whole);
    const table = document.createElement('table');
    table.id = 'plan-compare-table';
    const head = table.createTHead().insertRow();
    const columns = ['プラン A (残したもの)', ...(plan ? ['プラン B (いまのもの)', '差 (B − A)'] : [])];
    for (const text of ['', ...columns]) {
      const cell = document.createElement('th');
      cell.scope = 'col';
      cell.textContent = text;
      head.append(cell);
    }
    const body = table.createTBody();
    const line = (name, values, diff) => {
      const row = body.insertRow();
      const th = document.createElement('th');
      th.scope = 'row';
      th.textContent = name;
      row.append(th);
      // (Each cell names its column for a phone, where the rows stack.)
      for (const [i, text] of [...values, ...(plan && diff ? [diff] : [])].entries()) {
        const cell = row.insertCell();
        cell.textContent = text;
        cell.dataset.column = columns[i];
      }
    };
    line('プラン', plans.map((p) => p.title), '');
    line('毎回の返済額 (1回目)', plans.map((p) => `${amountWords(p.installment, whole)} 円`),
         plan && difference(plan.installment, this.kept.installment, whole));
    line('利息の総額', plans.map((p) => `${amountWords(p.interest, whole)} 円`),
         plan && difference(plan.interest, this.kept.interest, whole));
    line('返済期間', plans.map((p) => `${lengthWords(p.rows, p.perYear)} (${grouped(String(p.rows))} 回)`),
         plan && this.termDifference(plan));
    this.root.append(table);
    const said = document.createElement('p');
    said.id = 'plan-compare-words';
    said.className = 'schedule-note';
    said.textContent = plan ? this.words(plan, whole)
      : 'プラン A を残しました。入力を変えて「予定表を作成」を押すと、プラン B として並べて比べます。';
    this.root.append(said);
    if (plan && plans.every((p) => p.balances)) {
      this.root.append(this.curves(plans));
    }
    this.root.hidden = false;
  }

  termDifference(plan) {
    if (plan.perYear !== this.kept.perYear) {
      return '年間返済回数が異なります';
    }
    const d = plan.rows - this.kept.rows;
    if (d === 0) {
      return '同じ';
    }
    return `${d < 0 ? '−' : '+'}${lengthWords(Math.abs(d), plan.perYear)}`;
  }

  // The differences in a sentence, as a reader would say them.
  words(plan, whole) {
    const interest = cents(plan.interest) - cents(this.kept.interest);
    const parts = [];
    parts.push(interest === 0n ? '利息の総額は同じです'
      : `利息の総額は B が ${difference(plan.interest, this.kept.interest, whole).slice(1)}` +
        `${interest < 0n ? '少なく' : '多く'}なります`);
    const term = this.termDifference(plan);
    parts.push(term === '同じ' ? '返済期間は同じです'
      : term.startsWith('年間') ? '返済期間は年間返済回数が異なるため回数で比べてください'
        : `返済期間は B が ${term.slice(1)}${term.startsWith('−') ? '短く' : '長く'}なります`);
    const first = cents(plan.installment) - cents(this.kept.installment);
    parts.push(first === 0n ? '毎回の返済額 (1回目) は同じです'
      : `毎回の返済額 (1回目) は B が ${difference(plan.installment, this.kept.installment, whole).slice(1)}` +
        `${first < 0n ? '少なく' : '多く'}なります`);
    return `${parts.join('。')}。`;
  }

  // Both balance curves over the longer term: A solid, B dashed.
  curves(plans) {
    const figure = document.createElement('figure');
    figure.className = 'plan-chart';
    const caption = document.createElement('figcaption');
    caption.id = 'plan-compare-caption';
    caption.textContent = '残高の推移: プラン A は実線、プラン B は破線です (横軸は年)。';
    const svg = element('svg', { viewBox: `0 0 ${kWidth} ${kHeight}`, role: 'img',
                                 'aria-labelledby': caption.id, class: 'chart-balance' });
    const years = Math.max(...plans.map((p) => p.rows / Number(p.perYear)));
    const top = Math.max(...plans.map((p) => Math.max(Number(p.borrowed),
                                                      ...p.balances.map(([, b]) => b))), 1);
    const x = (row, perYear) => kPad + ((kWidth - 2 * kPad) * row) / Number(perYear) / years;
    const y = (value) => kPad + (kHeight - 2 * kPad) * (1 - value / top);
    svg.append(element('rect', { x: kPad, y: kPad, width: kWidth - 2 * kPad,
                                 height: kHeight - 2 * kPad, class: 'chart-frame' }));
    for (const [i, p] of plans.entries()) {
      const points = [`${x(0, p.perYear).toFixed(2)},${y(Number(p.borrowed)).toFixed(2)}`,
                      ...p.balances.map(([row, b]) => `${x(row, p.perYear).toFixed(2)},${y(b).toFixed(2)}`)];
      svg.append(element('polyline', { points: points.join(' '),
                                       class: i === 0 ? 'chart-line' : 'chart-line chart-line-b',
                                       'data-plan': i === 0 ? 'A' : 'B' }));
    }
    figure.append(caption, svg);
    return figure;
  }
}

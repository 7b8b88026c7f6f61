// The plan part below the dialog: the loan's own fields (amounts as people
// write them, the term in years and months), the rounding and the method,
// the summary a reader looks for first, the table of the schedule's rows
// and the CSV download. The view computes nothing and knows no dialog: it
// reads its fields into the plain texts tovel-calc takes (web/figures.js)
// and hands them on through callbacks: onCheck(plan) as they are typed,
// onRequest(plan) at the press, onUseDialog() for the dialog's loan; whoever
// answers hands the answers to showChecks() and show(). The table shows the
// module's amounts grouped; the CSV is the module's bytes.
import {
  amountWords, grouped, lengthWords, readAmount, readPerYear, readRate, readTerm,
  termWords,
} from './figures.js';
import { chartFigure } from './chart_view.js';
import {
  figureList, formSection, showFieldNote, statusLine, textField,
} from './form_fields.js';
import { fieldProblem, formProblem, kMethodNames, presetWords, refusalText } from './messages.js';
import { comparedPlan, PlanComparison } from './compare_view.js';
import { PlanExtras } from './plan_extras.js';

// The table shows every row up to this many (a 100-year monthly loan, so
// that a printed schedule is whole); a longer one its first and last rows
// (the CSV has them all).
export const kTableRows = { all: 1200, head: 96, tail: 24 };

// The rows put in the table at once, more than its box shows on a tall
// screen; the rest follow once these are painted (laying out a table of
// hundreds of rows takes a frame's time many times over).
const kFirstRows = 60;

// The loan's fields: the part of the module's request each fills, its id
// in the module's answers (web/schedule_job.h), its label, how it is read,
// an example, and the phone keyboard it asks for.
const kFields = [
  { part: 'principal', moduleId: 1000, id: 'plan-principal', label: '借入金額', unit: '円',
    read: readAmount, example: '例: 3000万、30,000,000', inputMode: 'decimal' },
  { part: 'rate', moduleId: 1001, id: 'plan-rate', label: '年利', unit: '%', read: readRate,
    example: '例: 1.5', inputMode: 'decimal' },
  { part: 'count', moduleId: 1003, id: 'plan-term', label: '返済期間', unit: '',
    read: null, example: '例: 35年、35年6か月、420回', inputMode: 'text' },
  { part: 'per-year', moduleId: 1002, id: 'plan-per-year', label: '年間返済回数', unit: '回',
    read: readPerYear, example: '', inputMode: 'numeric', value: '12' },
];

// The parts a link to the plan holds, by the names in its fragment (prepay
// once for each prepayment, rate-from for each rate change).
const kLinkParts = ['principal', 'rate', 'term', 'per-year', 'rounding', 'method', 'bonus-basis',
                    'bonus', 'bonus-months', 'first-month', 'prepay', 'rate-from', 'due',
                    'balloon', 'review', 'start'];
const kListParts = ['prepay', 'rate-from'];

// The columns the schedule adds for a bonus and for prepayments, as the CSV
// has them.
const kBonusColumns = ['ボーナス返済額', 'うちボーナス利息', 'うちボーナス元金'];
const kPrepaymentColumn = '繰上返済額';
// The rate column of a plan with rate changes: the annual rate as given, on
// row 1 and on each row where it changes, as tovel-calc's table has it.
const kRateColumn = '年利 (%)';
// A plan with reviews: the unpaid interest owed after each row, before the
// rate, shown where there is some, as tovel-calc's table has it.
const kUnpaidColumn = '未払利息';
// How the page names the options in the module's refusals.
const kOptionNames = { 'prepay-name': '繰上返済 ', 'rate-from-name': '金利変更 ',
                       'balloon-name': '最終回の残価', 'due-name': '期首払い',
                       'review-name': '金利見直しの返済額', 'start-name': '返済開始年月' };

// A dated schedule's calendar (web/schedule_job.h) as the year-month of a
// row ("2025-04"), or null for an undated one.
function monthsOf(calendar) {
  if (!calendar) {
    return null;
  }
  const [year, month] = calendar.start.split('-').map(Number);
  return (row) => {
    const at = year * 12 + month - 1 + (Number(row) - 1) * calendar.months_per_row;
    return `${String(Math.floor(at / 12)).padStart(4, '0')}-${String((at % 12) + 1).padStart(2, '0')}`;
  };
}

// "2025-04" as 2025年4月.
const monthWords = (text) => `${Number(text.slice(0, -3))}年${Number(text.slice(-2))}月`;

function select(id, text, options) {
  const label = document.createElement('label');
  label.htmlFor = id;
  label.textContent = text;
  const element = document.createElement('select');
  element.id = id;
  for (const { value, name, title } of options) {
    const option = new Option(name, value);
    if (title) {
      option.title = title;
    }
    element.append(option);
  }
  return { label, element };
}

function button(id, text, onClick) {
  const element = document.createElement('button');
  element.type = 'button';
  element.id = id;
  element.textContent = text;
  element.addEventListener('click', onClick);
  return element;
}

// Text for HTML markup: the characters that could end it or start a tag.
function escaped(text) {
  return text.replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
}

// A row's markup: its first cell heads it; the roles are given so that the
// table stays a table where a narrow page lays its rows out as grids.
// (Cells from textFrom on are texts, shown as given: a rate.) Rows are
// built as one text and parsed at once, which is several times quicker
// than building their cells one by one.
function rowMarkup(cells, whole, textFrom = cells.length) {
  let html = `<tr role="row"><th scope="row" role="rowheader">${escaped(cells[0])}</th>`;
  for (let i = 1; i < cells.length; i++) {
    const text = cells[i];
    html += `<td role="cell">${escaped(i < textFrom && /^-?\d+(\.\d+)?$/.test(text)
      ? amountWords(text, whole) : text)}</td>`;
  }
  return `${html}</tr>`;
}

export class PlanView {
  // schedule: the description's schedule part ({presets, methods, maxRows,
  // headings}).
  constructor(schedule, { onCheck, onRequest, onUseDialog }) {
    this.presets = schedule.presets;
    this.maxRows = schedule.maxRows;
    const { number, installment, interest, principal, balance, total } = schedule.headings;
    this.columns = [number, installment, interest, principal, balance];
    this.totalHeading = total;
    this.onCheck = onCheck;
    this.csv = null;
    this.fileName = '';
    this.shown = false;
    // The module's last word on each field (by part), and which fields the
    // user has typed into.
    this.checked = new Map();
    this.touched = new Set();
    this.checks = 0;

    const { section, title } = formSection('schedule', 'schedule-title', '返済予定表');

    const fields = document.createElement('div');
    fields.className = 'plan-fields';
    this.fields = kFields.map((field) => {
      const entry = { ...field };
      Object.assign(entry, textField(field, {
        onInput: () => {
          this.touched.add(field.part);
          this.changed();
        },
        // What was typed as 3,000万 is shown back as 30,000,000 once the
        // field is left.
        onLeave: () => {
          const read = this.read(entry);
          if (read.shown && read.shown !== entry.input.value) {
            entry.input.value = read.shown;
          }
        },
      }));
      fields.append(entry.box);
      return entry;
    });
    this.extras = new PlanExtras(() => this.changed());
    this.fromDialog = button('plan-from-dialog', 'ダイアログのローンを使う', () => onUseDialog());

    const controls = document.createElement('div');
    controls.className = 'schedule-controls';
    this.rounding = select('schedule-rounding', '丸め', this.presets.map((preset) => {
      const { label, note } = presetWords(preset);
      return { value: preset.name, name: label, title: note };
    }));
    this.method = select('schedule-method', '返済方法', schedule.methods.map((value) => (
      { value, name: kMethodNames[value] ?? value })));
    this.make = button('schedule-make', '予定表を作成', () => this.request(onRequest));
    this.download = button('schedule-csv', 'CSV を保存', () => this.save());
    this.download.disabled = true;
    // A link that reopens this plan: its inputs in the fragment, which the
    // browser never sends anywhere.
    this.link = document.createElement('a');
    this.link.id = 'plan-link';
    this.link.className = 'plan-link';
    this.link.textContent = 'このプランのリンク';
    this.link.hidden = true;
    // Two plans side by side: this one kept as A, the next one made as B.
    this.comparison = new PlanComparison();
    this.current = null;
    this.keep = button('plan-compare-keep', '比較用に残す', () => {
      this.comparison.keep(this.current);
      this.stopCompare.hidden = false;
    });
    this.keep.disabled = true;
    this.stopCompare = button('plan-compare-stop', '比較をやめる', () => {
      this.comparison.stop();
      this.stopCompare.hidden = true;
    });
    this.stopCompare.hidden = true;
    controls.append(this.rounding.label, this.rounding.element, this.method.label,
                    this.method.element, this.make, this.download, this.keep, this.stopCompare,
                    this.link);
    // What the chosen rounding does and where it comes from.
    this.roundingNote = document.createElement('p');
    this.roundingNote.id = 'schedule-rounding-note';
    this.roundingNote.className = 'schedule-note';
    this.rounding.element.setAttribute('aria-describedby', this.roundingNote.id);
    this.message = statusLine('schedule-message');
    this.loan = document.createElement('p');
    this.loan.id = 'schedule-loan';
    this.loan.className = 'schedule-loan';
    this.loan.hidden = true;
    this.summary = figureList('plan-summary', '返済の概要');
    this.tableBox = document.createElement('div');
    this.tableBox.className = 'schedule-table';
    // A box that scrolls is a stop of its own, so the keyboard can scroll it.
    this.tableBox.tabIndex = 0;
    this.tableBox.setAttribute('role', 'region');
    this.tableBox.setAttribute('aria-label', '返済予定表の表');
    this.tableBox.hidden = true;
    section.append(title, fields, this.fromDialog, this.extras.root, controls, this.roundingNote,
                   this.message, this.loan, this.summary, this.comparison.root, this.tableBox);
    this.section = section;
    this.rest = null;
    // The whole schedule is printed, also when printing starts before all
    // its rows are in.
    addEventListener('beforeprint', () => this.finishTable());

    this.showRoundingNote();
    this.rounding.element.addEventListener('change', () => {
      this.showRoundingNote();
      this.changed();
    });
    this.method.element.addEventListener('change', () => this.changed());
  }

  field(part) {
    return this.fields.find((field) => field.part === part);
  }

  // A field's text as read: {text} for the module, {shown}, or {problem}.
  read(field) {
    if (field.part === 'count') {
      const perYear = readPerYear(this.field('per-year').input.value).text;
      return readTerm(field.input.value, perYear);
    }
    return field.read(field.input.value);
  }

  // The plan as the module takes it ({part: text}), and the fields whose
  // forms are wrong.
  plan() {
    const plan = {};
    const wrong = [];
    for (const field of this.fields) {
      const read = this.read(field);
      if (read.problem) {
        wrong.push(field);
      } else {
        plan[field.part] = read.text;
      }
    }
    return { plan, wrong };
  }

  // A field changed: the schedule shown is stale, and every field says at
  // once what is wrong with it (its form here, the module's readers for
  // the rest).
  changed() {
    this.invalidate();
    this.showNotes();
    const { plan } = this.plan();
    const asked = ++this.checks;
    // A review is checked with the whole plan, so that what rules it out
    // is said as it is chosen.
    const fields = Object.fromEntries(this.fields.map(({ part }) => [part, plan[part] ?? '1']));
    const extras = this.extras.parts();
    this.onCheck(extras.review ? { ...fields, ...this.choice(), ...extras, ...kOptionNames }
      : fields,
                 (answer) => {
                   if (asked === this.checks) {
                     this.showChecks(answer);
                   }
                 });
  }

  // The module's check of the fields ({fields: [...]}, web/schedule_job.h).
  showChecks(answer) {
    this.checked = new Map();
    for (const result of answer.fields) {
      const id = result.values?.field ?? result.field;
      const field = this.fields.find(({ moduleId }) => moduleId === id);
      if (field && result.code) {
        this.checked.set(field.part, result);
      }
    }
    const { refusal } = answer.plan ?? {};
    this.extras.reviewProblem = refusal?.input === 'review' ? refusal.text.ja : '';
    this.extras.showNotes();
    this.showNotes();
  }

  // Under each field: what is wrong with it, or how it was read.
  showNotes() {
    for (const field of this.fields) {
      const read = this.read(field);
      const label = field.label;
      let problem = '';
      if (read.problem) {
        problem = formProblem(read, label);
      } else if (this.checked.has(field.part) &&
                 (this.checked.get(field.part).code !== 'empty' || this.touched.has(field.part))) {
        const { code, values } = this.checked.get(field.part);
        problem = fieldProblem(code, values, label);
      }
      let hint = '';
      if (field.part === 'principal' && read.shown) {
        hint = `${read.shown} 円`;
      } else if (field.part === 'count' && read.shown && read.text) {
        const perYear = readPerYear(this.field('per-year').input.value).text;
        hint = read.shown.endsWith('回') ? lengthWords(read.text, perYear || '12')
          : `${grouped(read.text)} 回`;
      }
      showFieldNote(field, problem, hint);
    }
  }

  // The press: nothing is asked of the module while a field's form is
  // wrong; the module refuses what tovel-calc would.
  request(onRequest) {
    for (const part of ['principal', 'rate', 'count', 'per-year']) {
      this.touched.add(part);
    }
    this.showNotes();
    const { plan, wrong } = this.plan();
    if (wrong.length) {
      this.clear(`予定表を作れません: ${formProblem(this.read(wrong[0]), wrong[0].label)}`);
      wrong[0].input.focus();
      return;
    }
    const extra = this.extras.wrong();
    if (extra) {
      const read = this.extras.reads().find(([field]) => field === extra)[1];
      this.clear(`予定表を作れません: ${formProblem(read, extra.label)}`);
      extra.input.focus();
      return;
    }
    onRequest({ ...plan, ...this.choice(), ...this.extras.parts(), ...kOptionNames });
  }

  // Fills the fields with a loan ({principal, rate, term, per-year}, texts)
  // and the choices, as the dialog's loan or a link gives them; what is
  // not given stays.
  fill(values) {
    for (const field of this.fields) {
      const value = field.part === 'count' ? values.term : values[field.part];
      if (typeof value === 'string') {
        field.input.value = value.slice(0, field.input.maxLength);
      }
    }
    for (const [name, element] of [['rounding', this.rounding.element],
                                   ['method', this.method.element]]) {
      if ([...element.options].some((option) => option.value === values[name])) {
        element.value = values[name];
      }
    }
    this.showRoundingNote();
    this.extras.fill(values);
    this.changed();
  }

  // The fragment of a link to the plan as the fields hold it.
  linkFragment() {
    const values = {};
    for (const field of this.fields) {
      const read = this.read(field);
      values[field.part === 'count' ? 'term' : field.part] = read.shown ?? read.text ??
                                                             field.input.value.trim();
    }
    Object.assign(values, this.choice(), this.extras.linkValues());
    const pairs = kLinkParts.flatMap((name) => (Array.isArray(values[name])
      ? values[name].map((value) => [name, value]) : [[name, values[name] ?? '']]));
    return `#plan?${new URLSearchParams(pairs)}`;
  }

  // The values of a link's fragment, or null when it holds no plan.
  static linkValues(hash) {
    if (!hash.startsWith('#plan?')) {
      return null;
    }
    const params = new URLSearchParams(hash.slice('#plan?'.length));
    return Object.fromEntries(kLinkParts.filter((name) => params.has(name))
                                         .map((name) => [name, kListParts.includes(name)
                                           ? params.getAll(name) : params.get(name)]));
  }

  choice() {
    return { rounding: this.rounding.element.value, method: this.method.element.value };
  }

  showRoundingNote() {
    const preset = this.presets.find((p) => p.name === this.rounding.element.value);
    this.roundingNote.textContent = preset ? presetWords(preset).note : '';
  }

  contains(element) {
    return this.section.contains(element);
  }

  // The first control, where F6 brings the focus.
  focusFirst() {
    this.fields[0].input.focus();
  }

  setBusy(busy) {
    this.section.setAttribute('aria-busy', String(busy));
  }

  // Takes away the table, the summary and the CSV, saying why when there
  // is a reason. later: the table and the chart are hidden at once and
  // taken out of the page after the next frame, whose style pass takes down
  // their boxes while the Worker computes (taking out hundreds of rows on
  // show costs a press about 10 ms).
  clear(message, later = false) {
    this.rest?.resolve?.(false);
    this.rest = null;
    this.csv = null;
    this.download.disabled = true;
    const shown = [this.tableBox.firstElementChild, this.chart].filter(Boolean);
    if (later) {
      for (const element of shown) {
        element.hidden = true;
      }
      requestAnimationFrame(() => setTimeout(() => shown.forEach((element) => element.remove()), 0));
    } else {
      shown.forEach((element) => element.remove());
    }
    this.tableBox.hidden = true;
    this.summary.replaceChildren();
    this.summary.hidden = true;
    this.chart = null;
    this.loan.hidden = true;
    this.link.hidden = true;
    this.shown = false;
    // A plan kept for comparison stays; the one beside it goes with the
    // schedule.
    this.current = null;
    this.keep.disabled = true;
    this.comparison.show(null);
    if (message !== undefined) {
      this.message.textContent = message;
    }
  }

  // A new schedule is being made: nothing of the last one stays on screen.
  begin() {
    this.clear('', true);
  }

  // The loan or the choice changed since the schedule shown was made.
  invalidate() {
    if (this.shown) {
      this.clear('入力が変わったため予定表を消しました。「予定表を作成」でもう一度作れます。');
    }
  }

  // The module's answer for the plan asked ({part: text} as sent, with
  // rounding and method): answer (web/schedule_job.h) and csv (bytes or
  // null).
  show(asked, answer, csv) {
    this.clear();
    if (answer.outcome === 'refused') {
      const labels = new Map(this.fields.map(({ moduleId, label }) => [moduleId, label]));
      this.message.textContent = refusalText(answer.refusal, labels);
      const field = this.fields.find(({ moduleId }) => moduleId === answer.refusal.values?.field);
      if (field) {
        this.checked.set(field.part, answer.refusal);
        this.showNotes();
      }
      // An option's text, or the plan's refusal of an option.
      const { refusal } = answer;
      const extra = this.extras.fieldOf(refusal);
      if (extra && (refusal.kind === 'field' || refusal.input)) {
        const text = refusal.kind === 'field'
          ? fieldProblem(refusal.code, refusal.values, extra.label) : refusal.text.ja;
        if (refusal.kind === 'field') {
          this.message.textContent = `予定表を作れません: ${text}`;
        }
        this.extras.showNotes(new Map([[extra, text]]));
      }
      return;
    }
    this.shown = true;
    this.csv = answer.outcome === 'whole' ? csv : null;
    this.download.disabled = this.csv === null;
    const { rounding, method } = asked;
    this.fileName = `tovel-schedule-${rounding}${method === 'level' ? '' : '-' + method}.csv`;
    const preset = this.presets.find((p) => p.name === rounding);
    // A schedule in whole yen is shown without its ".00"s (the rate column,
    // last, is no amount).
    const amounts = [...answer.head, ...answer.tail]
      .flatMap((row) => row.slice(1, answer.columns.rate ? -1 : row.length))
      .concat(Object.entries(answer.totals ?? {})
        .flatMap(([name, text]) => (name === 'last_month' ? [] : [text])));
    const whole = amounts.every((text) => text.endsWith('.00'));
    const perYear = asked['per-year'];
    // The loan the table is of, above its box (a caption would scroll with
    // the table); it names the table.
    const principal = readAmount(asked.principal).shown ?? asked.principal;
    const months = BigInt(asked.count) * 12n;
    const term = months % BigInt(perYear) === 0n ? termWords(months / BigInt(perYear))
      : `${asked.count} 回`;
    this.loan.textContent = `借入金額 ${principal} 円、年利 ${asked.rate} %、${term} ` +
                            `(年 ${perYear} 回、${grouped(asked.count)} 回)、` +
                            `${kMethodNames[method] ?? method}、丸め ` +
                            `${preset ? presetWords(preset).label : rounding}`;
    this.loan.hidden = false;
    if (answer.outcome === 'whole') {
      this.showSummary(asked, answer, whole);
      this.current = comparedPlan(this.loan.textContent, answer, perYear, asked.principal, whole);
      this.keep.disabled = false;
      this.comparison.show(this.current);
      // The picture: of every row where the table shows them all, else
      // through the rows the module chose for it.
      if (answer.head.length > 0) {
        this.chart = chartFigure({ rows: answer.head, count: answer.rows, line: answer.chart },
                                 Number(perYear), asked.principal, whole, answer.columns,
                                 monthsOf(answer.calendar));
        this.tableBox.before(this.chart);
      }
    }
    this.tableBox.append(this.table(answer, whole));
    this.tableBox.hidden = false;
    const said = [];
    if (answer.outcome === 'cut') {
      said.push(`返済回数が ${this.maxRows.toLocaleString('ja-JP')} 回を超える予定表は、` +
                `最初の ${answer.head.length} 回だけを表示します (CSV はありません。全体は ` +
                'tovel-calc schedule で作れます)。');
    } else {
      said.push(...answer.notes.map((note) => note.text.ja));
      said.push(`${answer.rows} 回分の予定表です。`);
    }
    this.message.textContent = said.join(' ');
    this.link.href = this.linkFragment();
    this.link.hidden = false;
    return this.tableWhole();
  }

  // Resolves to true once the table holds all its rows: those after its
  // first are put in once the first are painted (or at once for printing,
  // see finishTable); to false when the table is taken away before.
  tableWhole() {
    const rest = this.rest;
    if (!rest) {
      return Promise.resolve(true);
    }
    return new Promise((resolve) => {
      rest.resolve = resolve;
      const finish = () => this.finishTable(rest);
      // A frame is painted before a task queued in it runs; a page whose
      // frames wait (a hidden tab) gets its rows all the same.
      requestAnimationFrame(() => setTimeout(finish, 0));
      setTimeout(finish, 250);
    });
  }

  // Puts the rows still to come into the table (rest: those of the table
  // shown, if it still is).
  finishTable(rest = this.rest) {
    if (rest && rest === this.rest) {
      this.rest = null;
      rest.body.insertAdjacentHTML('beforeend', rest.html());
      rest.resolve?.(true);
    }
  }

  // What a reader looks for first: the instalment (the first and, where it
  // differs, the last), the total repaid, the interest as lenders quote it
  // (the total repaid less the amount borrowed), and how long it takes.
  showSummary(asked, answer, whole) {
    const rows = [...answer.head, ...answer.tail];
    const first = rows[0];
    const last = rows.at(-1);
    const yen = (text) => `${amountWords(text, whole)} 円`;
    const items = [];
    if (first) {
      const [, installment] = first;
      const lastInstallment = last[1];
      items.push(['毎回の返済額', lastInstallment === installment || answer.rows === 1
        ? yen(installment)
        : `${yen(installment)} (最終回 ${yen(lastInstallment)})`]);
    }
    // The first bonus row's bonus instalment (the bonus columns follow the
    // balance).
    const bonusRow = answer.columns.bonus ? rows.find((row) => Number(row[5]) > 0) : null;
    if (bonusRow) {
      items.push(['ボーナス時の加算額', yen(bonusRow[5])]);
    }
    const { repaid, repaid_less_principal: interest } = answer.totals;
    items.push(['総返済額', yen(repaid)]);
    const saved = answer.notes.find((note) => note.code === 'note-interest-saved');
    if (saved) {
      items.push(['繰上返済による利息の軽減額', yen(saved.values.amount)]);
    }
    // (Beyond 2^53 yen not every yen is a double, and the core's sums are
    // not the amounts' own: no such difference is quoted.)
    if (repaid.split('.')[0].length < 16) {
      items.push(['利息の総額 (総返済額 − 借入金額)', yen(interest)]);
    }
    // The unpaid interest of a plan with reviews, where any accrued.
    const unpaid = answer.notes.find((note) => note.code === 'note-unpaid-interest');
    if (unpaid) {
      items.push(['未払利息の発生額', yen(unpaid.values.accrued)],
                 ['うち最終回に支払う未払利息', yen(unpaid.values.at_end)]);
    }
    const perYear = asked['per-year'];
    items.push(['返済期間', `${lengthWords(answer.rows, perYear)} (${grouped(String(answer.rows))} 回)`]);
    if (answer.totals.last_month) {
      items.push(['最終回の返済', monthWords(answer.totals.last_month)]);
    }
    for (const [term, value] of items) {
      const dt = document.createElement('dt');
      dt.textContent = term;
      const dd = document.createElement('dd');
      dd.textContent = value;
      this.summary.append(dt, dd);
    }
    this.summary.hidden = false;
  }

  // The table: the rows given, with a row between the first and the last
  // that says how many are left out; the totals below. Amounts grouped,
  // in yen (the headings say so).
  table(answer, whole) {
    const table = document.createElement('table');
    table.setAttribute('role', 'table');
    table.setAttribute('aria-labelledby', this.loan.id);
    const head = table.createTHead();
    head.setAttribute('role', 'rowgroup');
    const headRow = head.insertRow();
    headRow.setAttribute('role', 'row');
    table.classList.toggle('with-bonus', answer.columns.bonus);
    table.classList.toggle('with-prepayment', answer.columns.prepayment);
    const unpaid = answer.columns.unpaid_interest;
    const amounts = [...this.columns, ...(answer.columns.bonus ? kBonusColumns : []),
                     ...(answer.columns.prepayment ? [kPrepaymentColumn] : []),
                     ...(unpaid ? [kUnpaidColumn] : [])];
    // (No unpaid interest owed is an empty cell.)
    const at = amounts.length - 1;
    const shown = unpaid ? (cells) => cells.map((cell, i) => (i === at && cell === '0.00' ? '' : cell))
      : (cells) => cells;
    const columns = [...amounts, ...(answer.columns.rate ? [kRateColumn] : [])];
    // A dated schedule: each row's year-month after its number.
    const monthOf = monthsOf(answer.calendar);
    if (monthOf) {
      columns.splice(1, 0, '年月');
    }
    table.classList.toggle('dated', Boolean(monthOf));
    const dated = monthOf ? (cells) => [cells[0], monthOf(cells[0]), ...cells.slice(1)]
      : (cells) => cells;
    for (const [i, name] of columns.entries()) {
      const cell = document.createElement('th');
      cell.scope = 'col';
      cell.setAttribute('role', 'columnheader');
      cell.textContent = i === 0 || name === '年月' || i >= amounts.length + (monthOf ? 1 : 0)
        ? name : `${name} (円)`;
      headRow.append(cell);
    }
    const body = table.createTBody();
    body.setAttribute('role', 'rowgroup');
    // The rows' cells, and the markup of the row that says how many are
    // left out; each row's markup is made when it goes in.
    const textFrom = amounts.length + (monthOf ? 1 : 0);
    const rows = [...answer.head];
    const left = answer.rows - answer.head.length - answer.tail.length;
    if (answer.outcome === 'cut' || left > 0) {
      const gap = answer.outcome === 'cut'
        ? '…'
        : `… ${left.toLocaleString('ja-JP')} 回分を省略 (CSV にはすべての回があります) …`;
      rows.push(`<tr role="row"><td role="cell" colspan="${columns.length}" class="gap">` +
                `${gap}</td></tr>`);
    }
    rows.push(...answer.tail);
    const markup = (some) => some.map((row) => (typeof row === 'string' ? row
      : rowMarkup(dated(shown(row)), whole, textFrom))).join('');
    body.innerHTML = markup(rows.slice(0, kFirstRows));
    if (answer.totals) {
      const { repaid, interest, principal, prepaid } = answer.totals;
      const foot = table.createTFoot();
      foot.setAttribute('role', 'rowgroup');
      foot.innerHTML = rowMarkup([this.totalHeading, ...(monthOf ? [''] : []), repaid, interest,
                                  principal, '', ...(answer.columns.bonus ? ['', '', ''] : []),
                                  ...(answer.columns.prepayment ? [prepaid] : []),
                                  ...(unpaid ? [''] : []), ...(answer.columns.rate ? [''] : [])],
                                 whole);
    }
    this.rest = rows.length > kFirstRows
      ? { body, html: () => markup(rows.slice(kFirstRows)) } : null;
    return table;
  }

  // A Blob download of the CSV's bytes: nothing leaves the page, nothing
  // is stored by it.
  save() {
    if (!this.csv) {
      return;
    }
    const url = URL.createObjectURL(new Blob([this.csv], { type: 'text/csv' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = this.fileName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
}

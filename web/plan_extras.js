// The plan's options below its loan fields: the year-month of the first
// repayment (which dates every row, puts the bonus months in the calendar
// and lets prepayments and rate changes be given by year-month); the bonus as a share of the
// principal or as the bonus instalment, its two months (or every sixth
// repayment) and the month of the first repayment; when each instalment
// falls due (at the end of its period or, paid in advance, at its start);
// a balloon (what is still owed after the last level instalment, paid with
// it); and two lists that grow and shrink: prepayments (the row, the
// amount, shorten the term or lower the instalment) and rate changes (the
// row, the new annual rate), with how a variable-rate loan's instalment
// follows them (reviewed every five years by at most 25 %, the interest it
// does not cover owed as unpaid interest). Each text says at once what is wrong with its
// form; the module says the rest at the press, at the field it names. The
// parts are those tovel-calc's options take (web/schedule_job.h).
import { readAmount, readRate, readRow, readYearMonth } from './figures.js';
import { labelledBox, showFieldNote, textField } from './form_fields.js';
import { formProblem } from './messages.js';

const kBases = [['', 'なし'], ['share', '元金に占める割合 (%)'], ['instalment', 'ボーナス時の加算額 (円)']];
const kEffects = [['shorten', '期間短縮'], ['reduce', '返済額軽減']];
const kDues = [['end', '期末 (各回の終わりに返済)'], ['start', '期首 (各回の初めに返済、前払い)']];
const kReviews = [['', 'なし (金利が変わるたびに再計算)'],
                  ['5y125', '5年ルール・125%ルール (未払利息は最終回)'],
                  ['5y125-lump', '5年ルール・125%ルール (未払利息は見直し時に一括)']];
const kMonths = Array.from({ length: 12 }, (_, i) => [String(i + 1), `${i + 1}月`]);

function choices(id, label, options, value = '') {
  const element = document.createElement('select');
  for (const [v, name] of options) {
    element.append(new Option(name, v));
  }
  element.value = value;
  return { element, box: labelledBox(id, label, element) };
}

// A choice with a note under it, where a refusal of the plan names it.
function notedChoices(id, label, options, value) {
  const choice = choices(id, label, options, value);
  choice.input = choice.element;
  choice.note = document.createElement('p');
  choice.note.className = 'field-note';
  choice.note.id = `${id}-note`;
  choice.element.setAttribute('aria-describedby', choice.note.id);
  choice.box.append(choice.note);
  choice.label = label;
  return choice;
}

// A list of entries of a few parts each (the prepayments, the rate
// changes), each entry a line with its remove button; ids and names follow
// the places in the list ("plan-prepay-2-row", 「繰上返済 2の回 (回目)」).
// parts: [{key, what, unit, make(value)}], make giving a textField or a
// choices of the entry's part.
class EntryList {
  constructor({ key, name, addText, parts, onChange }) {
    Object.assign(this, { key, name, parts, onChange });
    this.entries = [];
    this.list = document.createElement('div');
    this.list.className = 'plan-prepayments';
    this.add = document.createElement('button');
    this.add.type = 'button';
    this.add.id = `plan-${key}-add`;
    this.add.textContent = addText;
    this.add.addEventListener('click', () => {
      this.append();
      this.entries.at(-1)[parts[0].key].input.focus();
    });
  }

  // An entry more, its parts given by key (values[key]: the text or choice).
  append(values = {}) {
    const entry = { box: document.createElement('div') };
    entry.box.className = 'plan-fields plan-prepayment';
    for (const { key, make } of this.parts) {
      entry[key] = make(values[key]);
      entry.box.append(entry[key].box);
    }
    entry.remove = document.createElement('button');
    entry.remove.type = 'button';
    entry.remove.addEventListener('click', () => {
      const at = this.entries.indexOf(entry);
      this.entries.splice(at, 1);
      entry.box.remove();
      this.number();
      (this.entries[at]?.[this.parts[0].key].input ?? this.add).focus();
      this.onChange();
    });
    entry.box.append(entry.remove);
    this.entries.push(entry);
    this.list.append(entry.box);
    this.number();
    this.onChange();
  }

  clear() {
    for (const entry of this.entries) {
      entry.box.remove();
    }
    this.entries = [];
  }

  number() {
    for (const [i, entry] of this.entries.entries()) {
      const n = i + 1;
      const name = `${this.name} ${n}`;
      for (const { key, what, unit } of this.parts) {
        const part = entry[key];
        const control = part.input ?? part.element;
        control.id = `plan-${this.key}-${n}-${key}`;
        const label = part.box.querySelector('label');
        label.htmlFor = control.id;
        label.textContent = unit ? `${name}${what} (${unit})` : `${name}${what}`;
        part.label = `${name}${what}`;
        if (part.note) {
          part.note.id = `${control.id}-note`;
          control.setAttribute('aria-describedby', part.note.id);
        }
      }
      entry.remove.id = `plan-${this.key}-${n}-remove`;
      entry.remove.textContent = `${name}を削除`;
    }
  }
}

export class PlanExtras {
  // onChange() whenever anything here changes.
  constructor(onChange) {
    this.onChange = onChange;
    this.root = document.createElement('fieldset');
    this.root.className = 'plan-extras';
    const legend = document.createElement('legend');
    legend.textContent = 'ボーナス返済・繰上返済・金利変更・期首払い・残価';
    const grid = document.createElement('div');
    grid.className = 'plan-fields';
    const start = textField({ id: 'plan-start', label: '返済開始年月', unit: '',
                              example: '例: 2025-04 (なしは空欄)', inputMode: 'text' },
                            { onInput: () => this.changed(), onLeave: () => this.normalise() });
    this.start = { ...start, label: '返済開始年月' };
    this.basis = choices('plan-bonus-basis', 'ボーナス返済', kBases);
    const amount = textField({ id: 'plan-bonus', label: 'ボーナス返済の額', unit: '',
                               example: '例: 40 (%)、10万 (円)', inputMode: 'decimal' },
                             { onInput: () => this.changed(), onLeave: () => this.normalise() });
    this.bonus = { ...amount, label: 'ボーナス返済の額' };
    this.months = [
      choices('plan-bonus-month-1', 'ボーナス月 (1)', [['', '6回ごと'], ...kMonths]),
      choices('plan-bonus-month-2', 'ボーナス月 (2)', kMonths, '12'),
    ];
    this.firstMonth = choices('plan-first-month', '初回返済の月', kMonths, '1');
    // When each instalment falls due; a note under it says why the plan
    // refuses payments in advance.
    this.due = notedChoices('plan-due', '返済の時期', kDues, 'end');
    const balloon = textField({ id: 'plan-balloon', label: '最終回の残価', unit: '円',
                                example: '例: 100万 (なしは空欄)', inputMode: 'decimal' },
                              { onInput: () => this.changed(), onLeave: () => this.normalise() });
    this.balloon = { ...balloon, label: '最終回の残価' };
    grid.append(this.start.box, this.basis.box, this.bonus.box, ...this.months.map(({ box }) => box),
                this.firstMonth.box, this.due.box, this.balloon.box);
    const text = (unit, example, inputMode, onLeave = () => {}) => (value = '') => textField(
      { id: '', label: '', unit, example, inputMode, value },
      { onInput: () => this.changed(), onLeave });
    this.prepayList = new EntryList({
      key: 'prepay', name: '繰上返済', addText: '繰上返済を追加', onChange: () => this.changed(),
      parts: [{ key: 'row', what: 'の回', unit: '回目',
                make: text('回目', '例: 120、2035-04', 'text', () => this.normalise()) },
              { key: 'amount', what: 'の金額', unit: '円',
                make: text('円', '例: 100万', 'decimal', () => this.normalise()) },
              { key: 'effect', what: 'の方法', unit: '',
                make: (value = 'shorten') => {
                  const effect = choices('', '', kEffects, value);
                  effect.element.addEventListener('change', () => this.changed());
                  return effect;
                } }] });
    this.rateList = new EntryList({
      key: 'rate', name: '金利変更', addText: '金利変更を追加', onChange: () => this.changed(),
      parts: [{ key: 'row', what: 'の回', unit: '回目',
                make: text('回目', '例: 61、2030-04', 'text', () => this.normalise()) },
              { key: 'rate', what: 'からの年利', unit: '%',
                make: text('%', '例: 2.5', 'decimal') }] });
    // How the instalment follows the rate changes, beside them.
    this.review = notedChoices('plan-review', '金利見直しの返済額', kReviews, '');
    const reviewBox = document.createElement('div');
    reviewBox.className = 'plan-fields plan-review';
    reviewBox.append(this.review.box);
    // What the plan's check says of the review as it is chosen.
    this.reviewProblem = '';
    this.root.append(legend, grid, this.prepayList.list, this.prepayList.add,
                     this.rateList.list, this.rateList.add, reviewBox);
    for (const select of [this.basis, ...this.months, this.firstMonth, this.due, this.review]) {
      select.element.addEventListener('change', () => this.changed());
    }
    this.showChoices();
  }

  get prepayments() {
    return this.prepayList.entries;
  }

  get rateChanges() {
    return this.rateList.entries;
  }

  // A prepayment more ({row, amount, effect}).
  addPrepayment(values) {
    this.prepayList.append(values);
  }

  showChoices() {
    const on = this.basis.element.value !== '';
    this.bonus.box.hidden = !on;
    this.months[0].box.hidden = !on;
    const paired = on && this.months[0].element.value !== '';
    this.months[1].box.hidden = !paired;
    // (A start puts row 1 in its own month.)
    this.firstMonth.box.hidden = !paired || this.dated();
  }

  dated() {
    return this.start.input.value.trim() !== '';
  }

  changed() {
    this.showChoices();
    this.showNotes();
    this.onChange();
  }

  // Amounts typed as 10万 are shown back as 100,000, year-months typed as
  // 2025年4月 as 2025-04, once left.
  normalise() {
    // (A bonus share is a percentage, not an amount.)
    const share = this.basis.element.value === 'share';
    const texts = [...(share ? [] : [this.bonus]), this.balloon,
                   ...this.prepayments.map((p) => p.amount)].map(({ input }) => [input, readAmount]);
    for (const [input, read] of [...texts, [this.start.input, readYearMonth],
                                 ...[...this.prepayments, ...this.rateChanges].map(
                                   ({ row }) => [row.input, readRow])]) {
      const { shown } = read(input.value);
      if (input.value.trim() !== '' && shown && shown !== input.value) {
        input.value = shown;
      }
    }
  }

  // Each text as read: [field, read] for the texts in use.
  reads() {
    const reads = [];
    if (this.dated()) {
      reads.push([this.start, readYearMonth(this.start.input.value)]);
    }
    if (this.basis.element.value !== '') {
      const read = this.basis.element.value === 'share' ? readRate : readAmount;
      reads.push([this.bonus, read(this.bonus.input.value)]);
    }
    if (this.balloon.input.value.trim() !== '') {
      reads.push([this.balloon, readAmount(this.balloon.input.value)]);
    }
    for (const entry of this.prepayments) {
      reads.push([entry.row, readRow(entry.row.input.value)],
                 [entry.amount, readAmount(entry.amount.input.value)]);
    }
    for (const entry of this.rateChanges) {
      reads.push([entry.row, readRow(entry.row.input.value)],
                 [entry.rate, readRate(entry.rate.input.value)]);
    }
    return reads;
  }

  // Under each text: what is wrong with its form, or the module's reason
  // (problems: Map of field to a sentence).
  showNotes(problems = new Map()) {
    for (const [field, read] of [...this.reads(), [this.due, {}], [this.review, {}]]) {
      const problem = problems.get(field) ?? (read.problem ? formProblem(read, field.label)
        : field === this.review ? this.reviewProblem : '');
      showFieldNote(field, problem, '');
    }
  }

  // The first text whose form is wrong, or null.
  wrong() {
    return this.reads().find(([, read]) => read.problem)?.[0] ?? null;
  }

  // The module's parts: {name: text, prepay: [text, ...], rate-from: [...]}.
  parts() {
    const parts = {};
    const basis = this.basis.element.value;
    if (basis !== '') {
      const read = (basis === 'share' ? readRate : readAmount)(this.bonus.input.value);
      parts[basis === 'share' ? 'bonus-share' : 'bonus-instalment'] = read.text ?? '';
      if (this.months[0].element.value !== '') {
        parts['bonus-months'] = `${this.months[0].element.value},${this.months[1].element.value}`;
        if (!this.dated()) {
          parts['first-month'] = this.firstMonth.element.value;
        }
      }
    }
    if (this.dated()) {
      parts.start = readYearMonth(this.start.input.value).text ?? '';
    }
    const prepay = this.prepayments.map(({ row, amount, effect }) => (
      `${readRow(row.input.value).text ?? ''}:${readAmount(amount.input.value).text ?? ''}:` +
      `${effect.element.value}`));
    if (prepay.length) {
      parts.prepay = prepay;
    }
    const rates = this.rateChanges.map(({ row, rate }) => (
      `${readRow(row.input.value).text ?? ''}:${readRate(rate.input.value).text ?? ''}`));
    if (rates.length) {
      parts['rate-from'] = rates;
    }
    if (this.due.element.value === 'start') {
      parts.due = 'start';
    }
    if (this.balloon.input.value.trim() !== '') {
      parts.balloon = readAmount(this.balloon.input.value).text ?? '';
    }
    if (this.review.element.value !== '') {
      parts.review = this.review.element.value;
    }
    return parts;
  }

  // The field a module's refusal names, or null: a text's refusal names
  // its part (values.part, with the index of its prepayment or rate
  // change), a plan's refusal its input. A rate change refused for its row
  // (after the end, twice on one row) is shown at the row, else at the rate.
  fieldOf(refusal) {
    const { part, prepayment, rate_change: change } = refusal.kind === 'field'
      ? refusal.values ?? {}
      : { part: { bonus: 'bonus', balloon: 'balloon', due: 'due', review: 'review', start: 'start',
                  prepayment: 'prepay-amount',
                  'rate-change': /rate-change-(not-valid|after-end|twice)/.test(refusal.code ?? '')
                    ? 'rate-row' : 'rate-rate' }[refusal.input],
          prepayment: refusal.prepayment, rate_change: refusal.rate_change };
    const entry = this.prepayments[prepayment];
    const rate = this.rateChanges[change];
    return { bonus: this.bonus, balloon: this.balloon, due: this.due, review: this.review,
             start: this.start,
             'prepay-row': entry?.row, 'prepay-amount': entry?.amount,
             'rate-row': rate?.row, 'rate-rate': rate?.rate }[part] ?? null;
  }

  // For a link: {bonus-basis, bonus, bonus-months, first-month, prepay,
  // rate-from, due, balloon, review, start}.
  linkValues() {
    const values = { 'bonus-basis': this.basis.element.value, bonus: this.bonus.input.value.trim() };
    if (this.months[0].element.value !== '') {
      values['bonus-months'] = `${this.months[0].element.value},${this.months[1].element.value}`;
      values['first-month'] = this.firstMonth.element.value;
    }
    values.prepay = this.prepayments.map(({ row, amount, effect }) => (
      `${row.input.value.trim()}:${amount.input.value.trim()}:${effect.element.value}`));
    values['rate-from'] = this.rateChanges.map(({ row, rate }) => (
      `${row.input.value.trim()}:${rate.input.value.trim()}`));
    values.due = this.due.element.value;
    values.balloon = this.balloon.input.value.trim();
    values.review = this.review.element.value;
    values.start = this.start.input.value.trim();
    return values;
  }

  // Fills in what a link gives; anything of another form is left out.
  fill(values) {
    const pick = (select, value) => {
      if ([...select.element.options].some((option) => option.value === value)) {
        select.element.value = value;
      }
    };
    if (typeof values['bonus-basis'] === 'string') {
      pick(this.basis, values['bonus-basis']);
    }
    if (typeof values.bonus === 'string') {
      this.bonus.input.value = values.bonus.slice(0, this.bonus.input.maxLength);
    }
    const [first, second] = (values['bonus-months'] ?? '').split(',');
    pick(this.months[0], first ?? '');
    pick(this.months[1], second ?? '12');
    pick(this.firstMonth, values['first-month'] ?? '1');
    pick(this.due, values.due ?? 'end');
    pick(this.review, values.review ?? '');
    for (const [name, field] of [['balloon', this.balloon], ['start', this.start]]) {
      if (typeof values[name] === 'string') {
        field.input.value = values[name].slice(0, field.input.maxLength);
      }
    }
    this.prepayList.clear();
    for (const text of values.prepay ?? []) {
      const [row = '', amount = '', effect = 'shorten'] = text.split(':');
      this.addPrepayment({ row: row.slice(0, 1100), amount: amount.slice(0, 1100),
                           effect: effect === 'reduce' ? 'reduce' : 'shorten' });
    }
    this.rateList.clear();
    for (const text of values['rate-from'] ?? []) {
      const [row = '', rate = ''] = text.split(':');
      this.rateList.append({ row: row.slice(0, 1100), rate: rate.slice(0, 1100) });
    }
    this.changed();
  }
}

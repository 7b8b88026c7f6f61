// The plan's bonus repayments and prepayments, below its loan fields: the
// bonus as a share of the principal or as the bonus instalment, its two
// months (or every sixth repayment) and the month of the first repayment;
// and a list of prepayments (the row, the amount, shorten the term or lower
// the instalment) that grows and shrinks. Each text says at once what is
// wrong with its form; the module says the rest at the press. The parts
// are those tovel-calc's options take (web/schedule_job.h).
import { readAmount, readPerYear, readRate } from './figures.js';
import { labelledBox, showFieldNote, textField } from './form_fields.js';
import { formProblem } from './messages.js';

const kBases = [['', 'なし'], ['share', '元金に占める割合 (%)'], ['instalment', 'ボーナス時の加算額 (円)']];
const kEffects = [['shorten', '期間短縮'], ['reduce', '返済額軽減']];
const kMonths = Array.from({ length: 12 }, (_, i) => [String(i + 1), `${i + 1}月`]);

function choices(id, label, options, value = '') {
  const element = document.createElement('select');
  for (const [v, name] of options) {
    element.append(new Option(name, v));
  }
  element.value = value;
  return { element, box: labelledBox(id, label, element) };
}

export class PlanExtras {
  // onChange() whenever anything here changes.
  constructor(onChange) {
    this.onChange = onChange;
    this.root = document.createElement('fieldset');
    this.root.className = 'plan-extras';
    const legend = document.createElement('legend');
    legend.textContent = 'ボーナス返済・繰上返済';
    const grid = document.createElement('div');
    grid.className = 'plan-fields';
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
    grid.append(this.basis.box, this.bonus.box, ...this.months.map(({ box }) => box),
                this.firstMonth.box);
    this.list = document.createElement('div');
    this.list.className = 'plan-prepayments';
    this.add = document.createElement('button');
    this.add.type = 'button';
    this.add.id = 'plan-prepay-add';
    this.add.textContent = '繰上返済を追加';
    this.add.addEventListener('click', () => {
      this.addPrepayment();
      this.prepayments.at(-1).row.input.focus();
    });
    this.prepayments = [];
    this.root.append(legend, grid, this.list, this.add);
    for (const select of [this.basis, ...this.months, this.firstMonth]) {
      select.element.addEventListener('change', () => this.changed());
    }
    this.showChoices();
  }

  // A prepayment's inputs, numbered in the list.
  addPrepayment({ row = '', amount = '', effect = 'shorten' } = {}) {
    const entry = { box: document.createElement('div') };
    entry.box.className = 'plan-fields plan-prepayment';
    entry.row = textField({ id: '', label: '', unit: '回目', example: '例: 120',
                            inputMode: 'numeric', value: row },
                          { onInput: () => this.changed(), onLeave: () => {} });
    entry.amount = textField({ id: '', label: '', unit: '円', example: '例: 100万',
                               inputMode: 'decimal', value: amount },
                             { onInput: () => this.changed(), onLeave: () => this.normalise() });
    entry.effect = choices('', '', kEffects, effect);
    entry.effect.element.addEventListener('change', () => this.changed());
    entry.remove = document.createElement('button');
    entry.remove.type = 'button';
    entry.remove.addEventListener('click', () => {
      const at = this.prepayments.indexOf(entry);
      this.prepayments.splice(at, 1);
      entry.box.remove();
      this.number();
      (this.prepayments[at]?.row.input ?? this.add).focus();
      this.changed();
    });
    entry.box.append(entry.row.box, entry.amount.box, entry.effect.box, entry.remove);
    this.prepayments.push(entry);
    this.list.append(entry.box);
    this.number();
    this.changed();
  }

  // The prepayments' ids and names follow their places in the list.
  number() {
    for (const [i, entry] of this.prepayments.entries()) {
      const n = i + 1;
      const name = `繰上返済 ${n}`;
      for (const [key, what, unit] of [['row', 'の回', '回目'], ['amount', 'の金額', '円'],
                                       ['effect', 'の方法', '']]) {
        const part = entry[key];
        const control = part.input ?? part.element;
        control.id = `plan-prepay-${n}-${key}`;
        const label = part.box.querySelector('label');
        label.htmlFor = control.id;
        label.textContent = unit ? `${name}${what} (${unit})` : `${name}${what}`;
        part.label = `${name}${what}`;
        if (part.note) {
          part.note.id = `${control.id}-note`;
          control.setAttribute('aria-describedby', part.note.id);
        }
      }
      entry.remove.id = `plan-prepay-${n}-remove`;
      entry.remove.textContent = `${name}を削除`;
    }
  }

  showChoices() {
    const on = this.basis.element.value !== '';
    this.bonus.box.hidden = !on;
    this.months[0].box.hidden = !on;
    const paired = on && this.months[0].element.value !== '';
    this.months[1].box.hidden = !paired;
    this.firstMonth.box.hidden = !paired;
  }

  changed() {
    this.showChoices();
    this.showNotes();
    this.onChange();
  }

  // Amounts typed as 10万 are shown back as 100,000 once left.
  normalise() {
    for (const { input } of [this.bonus, ...this.prepayments.map((p) => p.amount)]) {
      const read = readAmount(input.value);
      if (read.shown && read.shown !== input.value && this.basis.element.value !== 'share') {
        input.value = read.shown;
      }
    }
  }

  // Each text as read: [field, read] for the texts in use.
  reads() {
    const reads = [];
    if (this.basis.element.value !== '') {
      const read = this.basis.element.value === 'share' ? readRate : readAmount;
      reads.push([this.bonus, read(this.bonus.input.value)]);
    }
    for (const entry of this.prepayments) {
      reads.push([entry.row, readPerYear(entry.row.input.value)],
                 [entry.amount, readAmount(entry.amount.input.value)]);
    }
    return reads;
  }

  // Under each text: what is wrong with its form, or the module's reason
  // (problems: Map of field to a sentence).
  showNotes(problems = new Map()) {
    for (const [field, read] of this.reads()) {
      const problem = problems.get(field) ?? (read.problem ? formProblem(read, field.label) : '');
      showFieldNote(field, problem, '');
    }
  }

  // The first text whose form is wrong, or null.
  wrong() {
    return this.reads().find(([, read]) => read.problem)?.[0] ?? null;
  }

  // The module's parts: {name: text, prepay: [text, ...]}.
  parts() {
    const parts = {};
    const basis = this.basis.element.value;
    if (basis !== '') {
      const read = (basis === 'share' ? readRate : readAmount)(this.bonus.input.value);
      parts[basis === 'share' ? 'bonus-share' : 'bonus-instalment'] = read.text ?? '';
      if (this.months[0].element.value !== '') {
        parts['bonus-months'] = `${this.months[0].element.value},${this.months[1].element.value}`;
        parts['first-month'] = this.firstMonth.element.value;
      }
    }
    const prepay = this.prepayments.map(({ row, amount, effect }) => (
      `${readPerYear(row.input.value).text ?? ''}:${readAmount(amount.input.value).text ?? ''}:` +
      `${effect.element.value}`));
    if (prepay.length) {
      parts.prepay = prepay;
    }
    return parts;
  }

  // The field a module's refusal names ({part, prepayment}), or null.
  fieldOf({ part, prepayment } = {}) {
    if (part === 'bonus') {
      return this.bonus;
    }
    const entry = this.prepayments[prepayment];
    return { 'prepay-row': entry?.row, 'prepay-amount': entry?.amount }[part] ?? null;
  }

  // For a link: {bonus-basis, bonus, bonus-months, first-month, prepay}.
  linkValues() {
    const values = { 'bonus-basis': this.basis.element.value, bonus: this.bonus.input.value.trim() };
    if (this.months[0].element.value !== '') {
      values['bonus-months'] = `${this.months[0].element.value},${this.months[1].element.value}`;
      values['first-month'] = this.firstMonth.element.value;
    }
    values.prepay = this.prepayments.map(({ row, amount, effect }) => (
      `${row.input.value.trim()}:${amount.input.value.trim()}:${effect.element.value}`));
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
    for (const entry of this.prepayments) {
      entry.box.remove();
    }
    this.prepayments = [];
    for (const text of values.prepay ?? []) {
      const [row = '', amount = '', effect = 'shorten'] = text.split(':');
      this.addPrepayment({ row: row.slice(0, 1100), amount: amount.slice(0, 1100),
                           effect: effect === 'reduce' ? 'reduce' : 'shorten' });
    }
    this.changed();
  }
}

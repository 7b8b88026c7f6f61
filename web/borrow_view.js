// How much can be borrowed on an income (借入可能額), a small form of the
// plan part: the income, the lender's ratio (Flat 35's bands or a
// percentage), the screening rate, the term, the other loans' repayments a
// year and the unit the answer is truncated to. The view computes nothing:
// the press calls onRequest(parts) with the texts tovel-calc borrow takes
// (web/borrow_job.h); show() gives the answer's lines as tovel-calc prints
// them.
import { readAmount, readPerYear, readRate, readTerm } from './figures.js';
import {
  figureList, formSection, FormPane, labelledBox, showFieldNote, statusLine, textField,
} from './form_fields.js';
import { fieldProblem, formProblem } from './messages.js';

const kFields = [
  { part: 'income', id: 'borrow-income', label: '年収 (税込)', unit: '円', read: readAmount,
    example: '例: 500万', inputMode: 'decimal' },
  { part: 'rate', id: 'borrow-rate', label: '審査金利', unit: '%', read: readRate,
    example: '例: 3', inputMode: 'decimal' },
  { part: 'count', id: 'borrow-term', label: '借入期間', unit: '', read: null,
    example: '例: 35年', inputMode: 'text', value: '35年' },
  { part: 'per-year', id: 'borrow-per-year', label: '借入の年間返済回数', unit: '回',
    read: readPerYear, example: '', inputMode: 'numeric', value: '12' },
  { part: 'other', id: 'borrow-other', label: '他の借入の年間返済額', unit: '円',
    read: readAmount, example: '例: 36万 (なければ空欄)', inputMode: 'decimal' },
];

// The name each input has in what the module says of it.
const kNames = { income: '「年収」', ratio: '「返済負担率」', rate: '「審査金利」',
                 other: '「他の借入の年間返済額」' };

export class BorrowView extends FormPane {
  constructor({ onRequest }) {
    const { section, title } = formSection('schedule borrow', 'borrow-title', '借入可能額');
    const about = document.createElement('p');
    about.className = 'schedule-note';
    about.textContent = '年収に返済負担率を掛け、他の借入の年間返済額を引いた額を年間返済回数で' +
                        '割った返済額 (円未満切り捨て) で、審査金利と返済期間から元金を求め、' +
                        '単位未満を切り捨てます (tovel-calc borrow と同じ計算)。';
    super(section, statusLine('borrow-message'), figureList('borrow-answer', '借入可能額の計算'));
    const fields = document.createElement('div');
    fields.className = 'plan-fields';
    this.fields = this.textFields(kFields, fields, (field) => field.part !== 'count');
    // The ratio: Flat 35's bands, or a percentage typed.
    this.rule = document.createElement('select');
    for (const [value, name] of [['flat35', 'フラット35 の基準'], ['percent', '割合を指定']]) {
      this.rule.append(new Option(name, value));
    }
    const ruleNote = document.createElement('p');
    ruleNote.className = 'field-note';
    ruleNote.id = 'borrow-rule-note';
    this.rule.setAttribute('aria-describedby', ruleNote.id);
    const showRule = () => {
      ruleNote.textContent = this.rule.value === 'flat35'
        ? '総返済負担率: 年収 400万円未満 30%、400万円以上 35% (住宅金融支援機構)' : '';
    };
    showRule();
    const percent = textField({ id: 'borrow-percent', label: '返済負担率', unit: '%',
                                example: '例: 35', inputMode: 'decimal' },
                              { onInput: () => this.clear(), onLeave: () => {} });
    this.percent = percent.input;
    this.percentNote = percent.note;
    this.percentBox = percent.box;
    this.percentBox.hidden = true;
    this.rule.addEventListener('change', () => {
      showRule();
      this.percentBox.hidden = this.rule.value !== 'percent';
      this.clear();
    });
    this.unit = document.createElement('select');
    for (const [value, name] of [['10000', '1万円'], ['100000', '10万円'], ['1', '1円']]) {
      this.unit.append(new Option(name, value));
    }
    this.unit.addEventListener('change', () => this.clear());
    const ruleBox = labelledBox('borrow-rule', '返済負担率', this.rule);
    ruleBox.append(ruleNote);
    fields.prepend(ruleBox, this.percentBox);
    fields.append(labelledBox('borrow-unit', '切り捨てる単位', this.unit));
    this.make = document.createElement('button');
    this.make.type = 'button';
    this.make.id = 'borrow-make';
    this.make.textContent = '借入可能額を計算';
    this.make.addEventListener('click', () => this.request(onRequest));
    section.append(title, about, fields, this.make, this.message, this.answer);
  }

  // The first control, where F6 brings the focus.
  focusFirst() {
    this.rule.focus();
  }

  field(part) {
    return this.fields.find((field) => field.part === part);
  }

  read(field) {
    if (field.part === 'count') {
      return readTerm(field.input.value, readPerYear(this.field('per-year').input.value).text);
    }
    return field.read(field.input.value);
  }

  showNote(field, problem) {
    const read = this.read(field);
    showFieldNote(field, problem ?? (read.problem ? formProblem(read, field.label) : ''),
                  read.shown && ['income', 'other'].includes(field.part) ? `${read.shown} 円` : '');
  }

  // The texts tovel-calc borrow takes, or null after saying what is wrong.
  request(onRequest) {
    const parts = { unit: this.unit.value };
    for (const field of this.fields) {
      const read = this.read(field);
      this.showNote(field, null);
      if (read.problem) {
        this.clear(`計算できません: ${formProblem(read, field.label)}`);
        field.input.focus();
        return;
      }
      parts[field.part] = read.text;
    }
    parts.ratio = this.rule.value === 'flat35' ? 'flat35' : readRate(this.percent.value).text;
    for (const [part, name] of Object.entries(kNames)) {
      parts[`${part}-name`] = name;
    }
    onRequest(parts);
  }

  // The module's answer (web/borrow_job.h).
  show(answer) {
    this.clear();
    if (answer.outcome === 'refused') {
      const { refusal } = answer;
      const part = refusal.values?.part;
      const field = this.fields.find((f) => f.part === part);
      const label = part === 'ratio' ? '返済負担率' : field?.label ?? '';
      const text = refusal.kind === 'field'
        ? fieldProblem(refusal.code, refusal.values, label)
        : refusal.text?.ja ?? refusal.code;
      if (field) {
        this.showNote(field, text);
      } else if (part === 'ratio') {
        showFieldNote({ input: this.percent, note: this.percentNote }, text);
      }
      this.message.textContent = `計算できません: ${text}`;
      return;
    }
    this.showFigures(answer.lines.map((line) => [line.label.ja, line.text, line.code]));
    this.message.textContent = `借入可能額は ${answer.lines.at(-1).text} 円です。`;
  }
}

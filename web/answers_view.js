// The two questions the dialog does not answer, as one small form of the
// plan part: how many repayments an instalment takes, and what rate gives
// an instalment. The view computes nothing: the press calls
// onRequest(parts) with the texts tovel-calc count or tovel-calc rate takes
// (web/answers_job.h); show() gives the lines it prints.
import { readAmount, readPerYear, readRate } from './figures.js';
import {
  figureList, formSection, FormPane, labelledBox, showFieldNote, statusLine,
} from './form_fields.js';
import { fieldProblem, formProblem, presetWords } from './messages.js';

// The inputs; those with a question are asked for that question only.
const kFields = [
  { part: 'principal', id: 'ask-principal', label: '元金', unit: '円', read: readAmount,
    example: '例: 3000万', inputMode: 'decimal' },
  { part: 'instalment', id: 'ask-instalment', label: '1回あたり返済額', unit: '円',
    read: readAmount, example: '例: 91,855', inputMode: 'decimal' },
  { part: 'rate', id: 'ask-rate', label: '年率', unit: '%', read: readRate, example: '例: 1.5',
    inputMode: 'decimal', question: 'count' },
  { part: 'count', id: 'ask-count', label: '返済回数', unit: '回', read: readPerYear,
    example: '例: 420', inputMode: 'numeric', question: 'rate' },
  { part: 'per-year', id: 'ask-per-year', label: '年間の回数', unit: '回', read: readPerYear,
    example: '', inputMode: 'numeric', value: '12' },
];

// The questions, and the names of the lines tovel-calc prints for each.
const kQuestions = {
  count: { name: '返済回数 (この返済額で何回か)', lines: ['返済回数', '最終回の返済額', '返済期間'] },
  rate: { name: '年利 (この返済額になる年利)', lines: ['年利 (%)', 'その年利での1回あたり返済額'] },
};

// The name each input has in what the module says of it.
const kNames = { 'principal-name': '「元金」', 'rate-name': '「年利」',
                 'instalment-name': '「1回あたり返済額」' };

export class AnswersView extends FormPane {
  // presets: the description's rounding presets.
  constructor(presets, { onRequest }) {
    const { section, title } = formSection('schedule answers', 'ask-title',
                                           '返済回数・年利を求める');
    super(section, statusLine('ask-message'), figureList('ask-answer', '答え'));
    const fields = document.createElement('div');
    fields.className = 'plan-fields';
    this.question = document.createElement('select');
    for (const [value, { name }] of Object.entries(kQuestions)) {
      this.question.append(new Option(name, value));
    }
    fields.append(labelledBox('ask-question', '求めるもの', this.question));
    // What was typed as 3,000万 is shown back as 30,000,000.
    this.fields = this.textFields(kFields, fields, (field) => field.unit === '円');
    this.rounding = document.createElement('select');
    for (const preset of presets) {
      const { label, note } = presetWords(preset);
      const option = new Option(label, preset.name);
      option.title = note;
      this.rounding.append(option);
    }
    fields.append(labelledBox('ask-rounding', '丸め (回数・年利)', this.rounding));
    this.make = document.createElement('button');
    this.make.type = 'button';
    this.make.id = 'ask-make';
    this.make.textContent = '求める';
    this.make.addEventListener('click', () => this.request(onRequest));
    section.append(title, fields, this.make, this.message, this.answer);
    const showQuestion = () => {
      for (const field of this.fields) {
        field.box.hidden = field.question !== undefined && field.question !== this.question.value;
      }
      this.clear();
    };
    this.question.addEventListener('change', showQuestion);
    this.rounding.addEventListener('change', () => this.clear());
    showQuestion();
  }

  // The first control, where F6 brings the focus.
  focusFirst() {
    this.question.focus();
  }

  read(field) {
    return field.read(field.input.value);
  }

  showNote(field, problem) {
    const read = this.read(field);
    showFieldNote(field, problem ?? (read.problem ? formProblem(read, field.label) : ''),
                  read.shown && field.unit === '円' ? `${read.shown} 円` : '');
  }

  // The texts tovel-calc count or rate takes, or nothing after saying what
  // is wrong.
  request(onRequest) {
    const question = this.question.value;
    const preset = this.rounding.selectedOptions[0];
    const parts = { question, rounding: this.rounding.value, ...kNames,
                    'policy-name': `「${preset?.textContent ?? this.rounding.value}」` };
    for (const field of this.fields) {
      if (field.box.hidden) {
        continue;
      }
      const read = this.read(field);
      this.showNote(field, null);
      if (read.problem) {
        this.clear(`求められません: ${formProblem(read, field.label)}`);
        field.input.focus();
        return;
      }
      parts[field.part] = read.text;
    }
    this.asked = question;
    onRequest(parts);
  }

  // The module's answer (web/answers_job.h).
  show(answer) {
    this.clear();
    if (answer.outcome === 'refused') {
      const { refusal } = answer;
      const field = this.fields.find((f) => f.part === refusal.values?.part);
      const text = refusal.kind === 'field'
        ? fieldProblem(refusal.code, refusal.values, field?.label ?? '')
        : refusal.text?.ja ?? refusal.code;
      if (field) {
        this.showNote(field, text);
      }
      this.message.textContent = `求められません: ${text}`;
      return;
    }
    const lines = answer.term ? [...answer.lines, answer.term.ja] : answer.lines;
    const names = kQuestions[this.asked].lines;
    this.showFigures(lines.map((line, i) => [names[i], line]));
    this.message.textContent = answer.note ? answer.note.text.ja : '';
  }
}

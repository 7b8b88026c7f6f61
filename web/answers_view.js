// The two questions the dialog does not answer, as one small form of the
// plan part: how many repayments an instalment takes, and what rate gives
// an instalment. The view computes nothing: the press calls
// onRequest(parts) with the texts tovel-calc count or tovel-calc rate takes
// (web/answers_job.h); show() gives the lines it prints.
import { readAmount, readPerYear, readRate } from './figures.js';
import { labelledBox, showFieldNote, textField } from './form_fields.js';
import { fieldProblem, formProblem, presetWords } from './messages.js';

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
  count: { name: '返済回数を求める (tovel-calc count)',
           lines: ['返済回数', '最終回の返済額'] },
  rate: { name: '年利を求める (tovel-calc rate)',
          lines: ['年利 (%)', 'その年利での1回あたり返済額'] },
};

export class AnswersView {
  // presets: the description's rounding presets.
  constructor(presets, { onRequest }) {
    const section = document.createElement('section');
    section.className = 'schedule answers';
    section.setAttribute('aria-labelledby', 'ask-title');
    const title = document.createElement('h2');
    title.id = 'ask-title';
    title.textContent = '返済回数・年利を求める';
    const grid = document.createElement('div');
    grid.className = 'plan-fields';
    this.question = document.createElement('select');
    for (const [value, { name }] of Object.entries(kQuestions)) {
      this.question.append(new Option(name, value));
    }
    grid.append(labelledBox('ask-question', '求めるもの', this.question));
    this.fields = kFields.map((field) => {
      const entry = { ...field };
      Object.assign(entry, textField(field, {
        onInput: () => {
          this.clear();
          const read = entry.read(entry.input.value);
          showFieldNote(entry, read.problem ? formProblem(read, field.label) : '',
                        read.shown && field.unit === '円' ? `${read.shown} 円` : '');
        },
        onLeave: () => {
          const read = entry.read(entry.input.value);
          if (read.shown && field.unit === '円' && read.shown !== entry.input.value) {
            entry.input.value = read.shown;
          }
        },
      }));
      grid.append(entry.box);
      return entry;
    });
    this.rounding = document.createElement('select');
    for (const preset of presets) {
      const { label, note } = presetWords(preset);
      const option = new Option(label, preset.name);
      option.title = note;
      this.rounding.append(option);
    }
    grid.append(labelledBox('ask-rounding', '丸め (回数・年利)', this.rounding));
    this.make = document.createElement('button');
    this.make.type = 'button';
    this.make.id = 'ask-make';
    this.make.textContent = '求める';
    this.make.addEventListener('click', () => this.request(onRequest));
    this.message = document.createElement('p');
    this.message.id = 'ask-message';
    this.message.className = 'schedule-message';
    this.message.setAttribute('role', 'status');
    this.answer = document.createElement('dl');
    this.answer.id = 'ask-answer';
    this.answer.className = 'plan-summary';
    this.answer.setAttribute('aria-label', '答え');
    this.answer.hidden = true;
    section.append(title, grid, this.make, this.message, this.answer);
    this.section = section;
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

  contains(element) {
    return this.section.contains(element);
  }

  focusFirst() {
    this.question.focus();
  }

  setBusy(busy) {
    this.section.setAttribute('aria-busy', String(busy));
  }

  clear(message = '') {
    this.answer.replaceChildren();
    this.answer.hidden = true;
    this.message.textContent = message;
  }

  request(onRequest) {
    const question = this.question.value;
    const parts = { question, rounding: this.rounding.value, 'principal-name': '「元金」',
                    'rate-name': '「年利」', 'instalment-name': '「1回あたり返済額」' };
    const preset = [...this.rounding.options].find((option) => option.selected);
    parts['policy-name'] = `「${preset?.textContent ?? this.rounding.value}」`;
    for (const field of this.fields) {
      if (field.box.hidden) {
        continue;
      }
      const read = field.read(field.input.value);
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
        showFieldNote(field, text);
      }
      this.message.textContent = `求められません: ${text}`;
      return;
    }
    const names = kQuestions[this.asked].lines;
    for (const [i, line] of answer.lines.entries()) {
      const dt = document.createElement('dt');
      dt.textContent = names[i];
      const dd = document.createElement('dd');
      dd.textContent = line;
      this.answer.append(dt, dd);
    }
    this.answer.hidden = false;
    this.message.textContent = answer.note ? answer.note.text.ja : '';
  }
}

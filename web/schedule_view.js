// The repayment schedule below the dialog: the rounding and the method, a
// button that asks for the schedule, the table of its rows and the CSV
// download. The view computes nothing and knows no dialog: the press calls
// onRequest({rounding, method}); whoever made the schedule hands it to
// show(). The table shows the module's texts as they are; the CSV is the
// module's bytes.
import { kMethodNames, presetWords, refusalText } from './messages.js';

// The table shows every row up to this many; a longer one its first and
// last rows (the CSV has them all).
export const kTableRows = { all: 120, head: 96, tail: 24 };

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

// A row whose first cell heads it.
function cellRow(section, cells) {
  const row = section.insertRow();
  for (const [i, text] of cells.entries()) {
    const cell = document.createElement(i === 0 ? 'th' : 'td');
    if (i === 0) {
      cell.scope = 'row';
    }
    cell.textContent = text;
    row.append(cell);
  }
  return row;
}

export class ScheduleView {
  // schedule: the description's schedule part ({presets, methods, maxRows,
  // headings}); labels: the fields' labels by id.
  constructor(schedule, labels, { onRequest }) {
    this.presets = schedule.presets;
    this.maxRows = schedule.maxRows;
    const { number, installment, interest, principal, balance, total } = schedule.headings;
    this.columns = [number, installment, interest, principal, balance];
    this.totalHeading = total;
    this.labels = labels;
    this.csv = null;
    this.fileName = '';
    this.shown = false;

    const section = document.createElement('section');
    section.className = 'schedule';
    section.setAttribute('aria-labelledby', 'schedule-title');
    const title = document.createElement('h2');
    title.id = 'schedule-title';
    title.textContent = '返済予定表';
    const controls = document.createElement('div');
    controls.className = 'schedule-controls';
    this.rounding = select('schedule-rounding', '丸め', this.presets.map((preset) => {
      const { label, note } = presetWords(preset);
      return { value: preset.name, name: label, title: note };
    }));
    this.method = select('schedule-method', '返済方法', schedule.methods.map((value) => (
      { value, name: kMethodNames[value] ?? value })));
    this.make = document.createElement('button');
    this.make.type = 'button';
    this.make.id = 'schedule-make';
    this.make.textContent = '予定表を作成';
    this.make.addEventListener('click', () => onRequest(this.choice()));
    this.download = document.createElement('button');
    this.download.type = 'button';
    this.download.id = 'schedule-csv';
    this.download.textContent = 'CSV を保存';
    this.download.disabled = true;
    this.download.addEventListener('click', () => this.save());
    controls.append(this.rounding.label, this.rounding.element, this.method.label,
                    this.method.element, this.make, this.download);
    // What the chosen rounding does and where it comes from.
    this.roundingNote = document.createElement('p');
    this.roundingNote.id = 'schedule-rounding-note';
    this.roundingNote.className = 'schedule-note';
    this.rounding.element.setAttribute('aria-describedby', this.roundingNote.id);
    this.message = document.createElement('p');
    this.message.className = 'schedule-message';
    this.message.id = 'schedule-message';
    this.message.setAttribute('role', 'status');
    this.loan = document.createElement('p');
    this.loan.id = 'schedule-loan';
    this.loan.className = 'schedule-loan';
    this.loan.hidden = true;
    this.tableBox = document.createElement('div');
    this.tableBox.className = 'schedule-table';
    // A box that scrolls is a stop of its own, so the keyboard can scroll it.
    this.tableBox.tabIndex = 0;
    this.tableBox.setAttribute('role', 'region');
    this.tableBox.setAttribute('aria-label', '返済予定表の表');
    this.tableBox.hidden = true;
    section.append(title, controls, this.roundingNote, this.message, this.loan, this.tableBox);
    this.section = section;

    this.showRoundingNote();
    this.rounding.element.addEventListener('change', () => {
      this.showRoundingNote();
      this.invalidate();
    });
    this.method.element.addEventListener('change', () => this.invalidate());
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
    this.rounding.element.focus();
  }

  setBusy(busy) {
    this.section.setAttribute('aria-busy', String(busy));
  }

  // Takes away the table and the CSV, saying why when there is a reason.
  clear(message) {
    this.csv = null;
    this.download.disabled = true;
    this.tableBox.replaceChildren();
    this.tableBox.hidden = true;
    this.loan.hidden = true;
    this.shown = false;
    if (message !== undefined) {
      this.message.textContent = message;
    }
  }

  // A new schedule is being made: nothing of the last one stays on screen.
  begin() {
    this.clear('');
  }

  // The loan or the choice changed since the schedule shown was made.
  invalidate() {
    if (this.shown) {
      this.clear('入力が変わったため予定表を消しました。「予定表を作成」でもう一度作れます。');
    }
  }

  // The module's answer for the plan asked: {texts, rounding, method} (the
  // four texts as typed), answer (web/schedule_job.h) and csv (bytes or
  // null).
  show(asked, answer, csv) {
    this.clear();
    if (answer.outcome === 'refused') {
      this.message.textContent = refusalText(answer.refusal, this.labels);
      return;
    }
    this.shown = true;
    this.csv = answer.outcome === 'whole' ? csv : null;
    this.download.disabled = this.csv === null;
    const { texts, rounding, method } = asked;
    this.fileName = `tovel-schedule-${rounding}${method === 'level' ? '' : '-' + method}.csv`;
    const preset = this.presets.find((p) => p.name === rounding);
    // The loan the table is of, above its box (a caption would scroll
    // sideways with the table); it names the table.
    this.loan.textContent = `元金 ${texts[0]}、年利 ${texts[1]} %、年 ${texts[2]} 回、` +
                            `${texts[3]} 回 (丸め ${preset ? presetWords(preset).label : rounding}、` +
                            `${kMethodNames[method] ?? method})`;
    this.loan.hidden = false;
    this.tableBox.append(this.table(answer));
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
  }

  // The table: the rows given, with a row between the first and the last
  // that says how many are left out; the totals below.
  table(answer) {
    const table = document.createElement('table');
    table.setAttribute('aria-labelledby', this.loan.id);
    const head = table.createTHead().insertRow();
    for (const name of this.columns) {
      const cell = document.createElement('th');
      cell.scope = 'col';
      cell.textContent = name;
      head.append(cell);
    }
    const body = table.createTBody();
    for (const cells of answer.head) {
      cellRow(body, cells);
    }
    const left = answer.rows - answer.head.length - answer.tail.length;
    if (answer.outcome === 'cut' || left > 0) {
      const gap = body.insertRow().insertCell();
      gap.colSpan = this.columns.length;
      gap.className = 'gap';
      gap.textContent = answer.outcome === 'cut'
        ? '…'
        : `… ${left.toLocaleString('ja-JP')} 回分を省略 (CSV にはすべての回があります) …`;
    }
    for (const cells of answer.tail) {
      cellRow(body, cells);
    }
    if (answer.totals) {
      const { repaid, interest, principal } = answer.totals;
      cellRow(table.createTFoot(), [this.totalHeading, repaid, interest, principal, '']);
    }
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

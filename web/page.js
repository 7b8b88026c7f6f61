// The calculator page: builds the dialog from the compiled template that the
// module reads (web/module.cpp), and runs the two commands in a Worker over
// the page's fields. Field texts cross to the module as UTF-8 bytes, as the
// desktop program hands them to the same commands; the results come back as
// bytes (plain ASCII) and are decoded as UTF-8 again.

const kIdOk = 1;
const kIdCancel = 2;
const kIdCalcPayment = 1005;
const kIdCalcPrincipal = 1006;

// Style bits of dialog templates (the Win32 values).
const kWsVisible = 0x10000000;
const kWsDisabled = 0x08000000;
const kWsBorder = 0x00800000;
const kWsTabStop = 0x00010000;
const kBsTypeMask = 0x0000000f;
const kBsDefPushButton = 0x00000001;
const kEsCenter = 0x0001;
const kEsRight = 0x0002;
const kEsPassword = 0x0020;
const kEsReadOnly = 0x0800;
const kSsTypeMask = 0x1f;
const kSsCenter = 0x01;
const kSsRight = 0x02;

// What each rounding preset of the schedule is, for its choice in the page.
const kPresetLabels = {
  'exact': 'exact — 丸めなし (電卓と同じ)',
  'yen-floor': 'yen-floor — 円未満切り捨て',
  'yen-floor-level': 'yen-floor-level — 切り捨て、総額は返済額×回数',
  'cent': 'cent — 0.01 単位に四捨五入',
};
// The schedule's table shows every row up to this many; a longer one its
// first and last rows (the CSV has them all).
const kTableRows = 120;
const kTableHead = 96;
const kTableTail = 24;
// The module computes at most this many rows (web/module.cpp).
const kMaxScheduleRows = 100000;

// The calculation shows 計算中… once it has run this long.
const kBusyNoteDelayMs = 200;
// The page's margin on each side when the dialog has to fit a narrow window.
const kNarrowMargin = 8;
// Dialogs ask for their font at 96 dots per inch, which is what a CSS inch is.
const kDotsPerInch = 96;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// number * numerator / denominator rounded half away from zero (Win32
// MulDiv); the dialog manager maps dialog units to pixels with it.
function mulDiv(number, numerator, denominator) {
  if (denominator === 0) return -1;
  const product = number * numerator;
  const magnitude = Math.floor((Math.abs(product) + Math.floor(Math.abs(denominator) / 2)) /
                               Math.abs(denominator));
  return (product < 0) !== (denominator < 0) ? -magnitude : magnitude;
}

function quoteFamily(name) {
  return `"${name.replace(/["\\]/g, '\\$&')}"`;
}

// The dialog base units of a CSS font, as the dialog manager takes them:
// cx is the width of "A".."Z", "a".."z" over 52, rounded ((w / 26 + 1) / 2),
// cy the font's ascent plus descent.
function baseUnitsOf(font) {
  const context = document.createElement('canvas').getContext('2d');
  context.font = font;
  const metrics = context.measureText('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz');
  const width = Math.round(metrics.width);
  const ascent = Math.round(metrics.fontBoundingBoxAscent ?? 0);
  const descent = Math.round(metrics.fontBoundingBoxDescent ?? 0);
  const px = parseFloat(font);
  return {
    cx: Math.floor((Math.floor(width / 26) + 1) / 2),
    cy: ascent + descent > 0 ? ascent + descent : Math.round(px * 1.2),
  };
}

function fail(message) {
  const failure = document.getElementById('failure');
  failure.textContent = `Tovel を開始できません。Tovel cannot start: ${message}`;
  failure.hidden = false;
}

// The template's icon as a data: URL (the largest image), for the caption
// and the page's own icon.
function iconUrl(icons) {
  const image = [...icons].sort((a, b) => b.width - a.width)[0];
  if (!image || image.argb.length !== image.width * image.height * 8) return null;
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  const pixels = context.createImageData(image.width, image.height);
  for (let i = 0; i < image.width * image.height; i++) {
    const argb = parseInt(image.argb.slice(8 * i, 8 * i + 8), 16);
    pixels.data[4 * i] = (argb >>> 16) & 0xff;
    pixels.data[4 * i + 1] = (argb >>> 8) & 0xff;
    pixels.data[4 * i + 2] = argb & 0xff;
    pixels.data[4 * i + 3] = (argb >>> 24) & 0xff;
  }
  context.putImageData(pixels, 0, 0);
  return canvas.toDataURL('image/png');
}

// The repayment schedule below the dialog: the rounding and the method, a
// button that makes the schedule of the loan in the dialog's fields (in the
// Worker, by the module), the table and the CSV download. The CSV is the
// module's text as it is; the table shows the same texts.
class ScheduleView {
  constructor(calculator, presets) {
    this.calculator = calculator;
    this.presets = presets;
    this.csv = null;
    this.fileName = '';
    const section = document.createElement('section');
    section.className = 'schedule';
    section.setAttribute('aria-labelledby', 'schedule-title');
    const title = document.createElement('h2');
    title.id = 'schedule-title';
    title.textContent = '返済予定表';
    const controls = document.createElement('div');
    controls.className = 'schedule-controls';
    this.rounding = this.select('schedule-rounding', '丸め',
                                presets.map((name) => [name, kPresetLabels[name] ?? name]));
    this.method = this.select('schedule-method', '返済方法',
                              [['level', '元利均等'], ['equal-principal', '元金均等']]);
    this.make = document.createElement('button');
    this.make.type = 'button';
    this.make.id = 'schedule-make';
    this.make.textContent = '予定表を作成';
    this.make.addEventListener('click', () => this.request());
    this.download = document.createElement('button');
    this.download.type = 'button';
    this.download.id = 'schedule-csv';
    this.download.textContent = 'CSV を保存';
    this.download.disabled = true;
    this.download.addEventListener('click', () => this.save());
    controls.append(this.rounding.label, this.rounding.element, this.method.label,
                    this.method.element, this.make, this.download);
    this.message = document.createElement('p');
    this.message.className = 'schedule-message';
    this.message.id = 'schedule-message';
    this.message.setAttribute('role', 'status');
    this.tableBox = document.createElement('div');
    this.tableBox.className = 'schedule-table';
    // A box that scrolls is a stop of its own, so the keyboard can scroll it.
    this.tableBox.tabIndex = 0;
    this.tableBox.setAttribute('role', 'region');
    this.tableBox.setAttribute('aria-label', '返済予定表の表');
    this.tableBox.hidden = true;
    this.loan = document.createElement('p');
    this.loan.hidden = true;
    section.append(title, controls, this.message, this.loan, this.tableBox);
    this.section = section;
  }

  select(id, text, options) {
    const label = document.createElement('label');
    label.htmlFor = id;
    label.textContent = text;
    const element = document.createElement('select');
    element.id = id;
    for (const [value, name] of options) element.append(new Option(name, value));
    return { label, element };
  }

  // The first control, where F6 brings the focus.
  focus() { this.rounding.element.focus(); }

  request() {
    const preset = this.presets.indexOf(this.rounding.element.value);
    const method = this.method.element.value === 'equal-principal' ? 1 : 0;
    this.asked = { preset: this.rounding.element.value, method: this.method.element.value,
                   texts: this.calculator.fieldValues() };
    this.calculator.runSchedule(preset, method);
  }

  // The module's answer: status 0 the whole CSV, 1 the first rows only,
  // 2 why there is no schedule.
  show(status, bytes) {
    const text = decoder.decode(bytes);
    this.csv = status === 0 ? bytes : null;
    this.download.disabled = this.csv === null;
    this.tableBox.replaceChildren();
    this.tableBox.hidden = status === 2;
    this.loan.hidden = status === 2;
    if (status === 2) {
      this.message.textContent = this.refusal(text);
      return;
    }
    const { preset, method } = this.asked;
    this.fileName = `tovel-schedule-${preset}${method === 'level' ? '' : '-' + method}.csv`;
    const lines = text.split('\r\n').slice(0, -1);
    const rows = lines.filter((line) => /^[0-9]/.test(line)).map((line) => line.split(','));
    const total = lines.find((line) => line.startsWith('total,'))?.split(',');
    const notes = lines.filter((line) => line.startsWith('note,')).map((line) => line.split(','));
    this.tableBox.append(this.table(rows, total));
    const count = this.asked.texts[3];
    const said = [];
    if (status === 1) {
      said.push(`返済回数が ${kMaxScheduleRows.toLocaleString('ja-JP')} 回を超える予定表は、` +
                `最初の ${kTableHead} 回だけを表示します (CSV はありません。全体は tovel-calc ` +
                'schedule で作れます)。');
    }
    for (const [, what, value] of notes) {
      if (what === 'ends-after-row') said.push(`${count} 回のところ、${value} 回目で返済が終わります。`);
      if (what === 'instalment-does-not-exceed-interest') {
        said.push('返済額が利息を超えないため元金が減らず、最終回で元金をすべて返済します。');
      }
      if (what === 'balance-left') said.push(`最終回の後の残高: ${value}`);
    }
    if (status === 0) said.push(`${rows.length} 回分の予定表です。`);
    this.message.textContent = said.join(' ');
  }

  // The table: every row, or the first and the last with a row that says
  // how many are left out between them; the totals below.
  table(rows, total) {
    const table = document.createElement('table');
    const { texts, preset, method } = this.asked;
    // The loan the table is of, above its box (a caption would scroll
    // sideways with the table); it names the table.
    const caption = document.createElement('p');
    caption.id = 'schedule-loan';
    caption.className = 'schedule-loan';
    table.setAttribute('aria-labelledby', 'schedule-loan');
    caption.textContent = `元金 ${texts[0]}、年利 ${texts[1]} %、年 ${texts[2]} 回、` +
                          `${texts[3]} 回 (丸め ${preset}、` +
                          `${method === 'level' ? '元利均等' : '元金均等'})`;
    this.loan.replaceWith(caption);
    this.loan = caption;
    const head = table.createTHead().insertRow();
    for (const name of ['回', '返済額', '利息', '元金', '残高']) {
      const cell = document.createElement('th');
      cell.scope = 'col';
      cell.textContent = name;
      head.append(cell);
    }
    const body = table.createTBody();
    const addRow = (cells) => {
      const row = body.insertRow();
      const number = document.createElement('th');
      number.scope = 'row';
      number.textContent = cells[0];
      row.append(number);
      for (const text of cells.slice(1)) row.insertCell().textContent = text;
    };
    const shortened = rows.length > kTableRows;
    for (const cells of shortened ? rows.slice(0, kTableHead) : rows) addRow(cells);
    if (shortened) {
      const tail = this.csv ? rows.slice(-kTableTail) : [];
      const left = rows.length - kTableHead - tail.length;
      const gap = body.insertRow().insertCell();
      gap.colSpan = 5;
      gap.className = 'gap';
      gap.textContent = this.csv ? `… ${left.toLocaleString('ja-JP')} 回分を省略 ` +
                                   '(CSV にはすべての回があります) …'
                                 : '…';
      for (const cells of tail) addRow(cells);
    }
    if (total) {
      const foot = table.createTFoot().insertRow();
      const label = document.createElement('th');
      label.scope = 'row';
      label.textContent = '合計';
      foot.append(label);
      for (const text of total.slice(1, 4)) foot.insertCell().textContent = text;
      foot.insertCell();
    }
    return table;
  }

  // Why the module made no schedule, in the page's words.
  refusal(text) {
    const [kind, what, detail, ...rest] = text.split(' ');
    const name = this.asked.preset;
    if (kind === 'field') {
      const label = this.calculator.fieldLabel(Number(what));
      const typed = this.asked.texts[[1000, 1001, 1002, 1003].indexOf(Number(what))] ?? '';
      switch (detail) {
        case 'empty': return `予定表を作れません: 「${label}」が空です。`;
        case 'not-number':
          return `予定表を作れません: 「${label}」の「${typed}」は一つの数ではありません ` +
                 '(予定表には欄全体が 1.5 や 3000000 のような数である必要があります)。';
        case 'too-large': return `予定表を作れません: 「${label}」は 2147483647 以下の整数にしてください。`;
        default: return `予定表を作れません: 「${label}」には 1 以上の整数が必要です。`;
      }
    }
    const cents = detail === '1';
    const limit = cents ? '90071992547409.92' : '9007199254740992 円 (2^53)';
    switch (what) {
      case 'principal-not-whole':
        return `予定表を作れません: 丸め ${name} には、元金が 0 から ${limit} までの` +
               `${cents ? ' 0.01 単位の金額' : '円単位の整数'}である必要があります。`;
      case 'rate-negative': return `予定表を作れません: 丸め ${name} には 0 以上の年利が必要です。`;
      case 'rate-too-precise':
        return '予定表を作れません: 年利が大きすぎるか桁数が多すぎるため、' +
               `丸め ${name} の利息を正確に計算できません。`;
      case 'not-finite':
        return '予定表を作れません: この条件の1回あたり返済額は' +
               `${rest.length ? ` ${rest.join(' ')} で、` : ''}有限の金額ではありません。`;
      case 'interest-not-covered':
        return `${name} の予定表を作れません: 丸めた返済額が初回の利息に届かず、残高が増えていきます。`;
      case 'too-large':
        return `${name} の予定表を作れません: 金額が ${limit} を超え、正確に扱えません。`;
      default: return '予定表を作れません。';
    }
  }

  // A Blob download of the CSV's bytes: nothing leaves the page, nothing
  // is stored by it.
  save() {
    if (!this.csv) return;
    const url = URL.createObjectURL(new Blob([this.csv], { type: 'text/csv' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = this.fileName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
}

class Calculator {
  constructor(form, worker, presets) {
    this.presets = presets;
    this.form = form;
    this.worker = worker;
    this.busy = false;
    this.busyTimer = 0;
    this.root = null;
    this.edits = new Map();
    this.defaultButton = null;
    this.icon = iconUrl(form.icons);
    const px = mulDiv(form.pointSize, kDotsPerInch, 72);
    const families = [quoteFamily(form.typeface)];
    this.font = `${form.italic ? 'italic ' : ''}${form.weight || 400} ${px}px ` +
                `${families.join(', ')}, ${getComputedStyle(document.documentElement)
                                             .getPropertyValue('--font-stack')}`;
    this.units = baseUnitsOf(this.font);
    worker.onmessage = ({ data }) => this.onWorkerMessage(data);
    this.blockWhileBusy();
    addEventListener('resize', () => this.layout());
  }

  // A new start of the dialog: every edit empty, the focus on the first
  // tab stop.
  open() {
    document.getElementById('ended').hidden = true;
    this.root?.remove();
    this.edits.clear();
    const form = this.form;
    document.title = form.caption;
    if (this.icon) document.querySelector('link[rel="icon"]').href = this.icon;

    const root = document.createElement('div');
    root.className = 'window';
    root.setAttribute('role', 'dialog');
    root.setAttribute('aria-labelledby', 'caption-text');
    const caption = document.createElement('div');
    caption.className = 'caption';
    if (this.icon) {
      const icon = document.createElement('img');
      icon.src = this.icon;
      icon.alt = '';
      caption.append(icon);
    }
    const title = document.createElement('h1');
    title.id = 'caption-text';
    title.textContent = form.caption;
    // The caption's close box asks for IDCANCEL, like Escape; as in a dialog
    // it is not a tab stop.
    const close = document.createElement('button');
    close.type = 'button';
    close.className = 'close';
    close.tabIndex = -1;
    close.setAttribute('aria-label', '閉じる');
    close.textContent = '×';
    close.addEventListener('click', () => this.end(kIdCancel));
    caption.append(title, close);

    const client = document.createElement('div');
    client.className = 'client';
    client.style.font = this.font;
    const busyNote = document.createElement('p');
    busyNote.className = 'busy-note';
    busyNote.setAttribute('role', 'status');
    this.busyNote = busyNote;

    this.controls = [];
    let previous = null;
    for (const control of form.controls) {
      const element = this.createControl(control, previous);
      element.dataset.controlId = String(control.id);
      if (!(control.style & kWsVisible)) element.hidden = true;
      client.append(element);
      this.controls.push({ control, element });
      previous = { control, element };
    }
    root.append(caption, client);
    root.addEventListener('keydown', (event) => this.onKeyDown(event));
    this.root = root;
    this.client = client;
    this.schedule = new ScheduleView(this, this.presets);
    document.getElementById('app').append(root, busyNote, this.schedule.section);
    this.layout();
    const first = this.controls.find(({ element }) => element.tabIndex >= 0 &&
                                                      !element.disabled && !element.hidden);
    first?.element.focus();
    document.documentElement.dataset.state = 'ready';
  }

  createControl(control, previous) {
    const domId = `control-${control.id}`;
    switch (control.class) {
      case 'edit': {
        const edit = document.createElement('input');
        edit.type = control.style & kEsPassword ? 'password' : 'text';
        edit.id = domId;
        edit.autocomplete = 'off';
        edit.spellcheck = false;
        edit.setAttribute('autocapitalize', 'off');
        edit.readOnly = (control.style & kEsReadOnly) !== 0;
        if (!(control.style & kWsBorder)) edit.style.borderColor = 'transparent';
        if (control.style & kEsRight) edit.style.textAlign = 'right';
        else if (control.style & kEsCenter) edit.style.textAlign = 'center';
        edit.disabled = (control.style & kWsDisabled) !== 0;
        edit.tabIndex = control.style & kWsTabStop ? 0 : -1;
        // A static text just before an edit in template order labels it,
        // as screen readers on Windows take it.
        if (previous && previous.element.tagName === 'LABEL') previous.element.htmlFor = domId;
        this.edits.set(control.id, edit);
        return edit;
      }
      case 'button': {
        const button = document.createElement('button');
        button.type = 'button';
        button.id = domId;
        button.textContent = control.text;
        button.disabled = (control.style & kWsDisabled) !== 0;
        button.tabIndex = control.style & kWsTabStop ? 0 : -1;
        if ((control.style & kBsTypeMask) === kBsDefPushButton) {
          button.classList.add('default');
          this.defaultButton = button;
        }
        button.addEventListener('click', () => this.onCommand(control.id));
        return button;
      }
      case 'static': {
        // Labels are only known as such once the next control is read; a
        // <label> without a target is as inert as any text.
        const text = document.createElement('label');
        text.className = 'static';
        text.textContent = control.text;
        const type = control.style & kSsTypeMask;
        if (type === kSsCenter) text.style.textAlign = 'center';
        if (type === kSsRight) text.style.textAlign = 'right';
        return text;
      }
      default: {
        // A class the page has no element for keeps its place, empty.
        const placeholder = document.createElement('div');
        placeholder.setAttribute('aria-hidden', 'true');
        return placeholder;
      }
    }
  }

  // Places every control at its template rectangle in pixels. Where the
  // window is narrower than the dialog, the dialog is narrowed as a whole and
  // its rows made taller (the text keeps its size, and a label that no
  // longer fits its width wraps within its row).
  layout() {
    if (!this.root) return;
    const { cx, cy } = this.units;
    const width = mulDiv(this.form.cx, cx, 4);
    const height = mulDiv(this.form.cy, cy, 8);
    const frame = this.root.offsetWidth - this.client.offsetWidth;
    const available = document.documentElement.clientWidth - 2 * kNarrowMargin - frame;
    const sx = width > available ? Math.max(available, 1) / width : 1;
    const sy = sx < 1 ? 1.5 : 1;
    const place = (value) => Math.round(value * sx);
    this.client.style.width = `${place(width)}px`;
    this.client.style.height = `${Math.round(height * sy)}px`;
    this.root.classList.toggle('narrow', sx < 1);
    for (const { control, element } of this.controls) {
      // Position and size are mapped each on its own, as the dialog manager
      // does when it creates the controls.
      const x = mulDiv(control.x, cx, 4);
      const y = mulDiv(control.y, cy, 8);
      const w = mulDiv(control.cx, cx, 4);
      const h = mulDiv(control.cy, cy, 8);
      element.style.left = `${place(x)}px`;
      element.style.width = `${place(x + w) - place(x)}px`;
      element.style.top = `${Math.round(y * sy)}px`;
      element.style.height = `${Math.round((y + h) * sy) - Math.round(y * sy)}px`;
    }
  }

  onKeyDown(event) {
    if (this.busy || event.defaultPrevented) return;
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    // Enter and Escape while an input method composes (typing Japanese)
    // belong to the input method, as they do in both programs.
    if (event.isComposing || event.keyCode === 229) return;
    if (event.key === 'Tab') {
      // Tab and Shift+Tab go round the dialog's tab stops, as in a dialog:
      // from the last one back to the first and the other way.
      const stops = this.controls.map(({ element }) => element)
                        .filter((element) => element.tabIndex >= 0 && !element.disabled &&
                                             !element.hidden);
      const at = stops.indexOf(document.activeElement);
      const last = stops.length - 1;
      if (at === (event.shiftKey ? 0 : last) || at < 0) {
        event.preventDefault();
        stops[event.shiftKey ? last : 0]?.focus();
      }
    } else if (event.key === 'Escape') {
      event.preventDefault();
      this.end(kIdCancel);
    } else if (event.key === 'Enter' && event.target.tagName === 'INPUT') {
      // Enter in a field presses the default button; on a button the
      // browser presses that button itself.
      event.preventDefault();
      this.defaultButton?.click();
    }
  }

  // From the dialog to the schedule's first control, and back to the
  // control of the dialog that last had the focus.
  switchPane() {
    if (this.busy) return;
    if (this.root.contains(document.activeElement)) {
      this.lastFocus = document.activeElement;
      this.schedule.focus();
    } else {
      const stops = this.controls.map(({ element }) => element)
                        .filter((element) => element.tabIndex >= 0 && !element.disabled);
      (this.root.contains(this.lastFocus) ? this.lastFocus : stops[0])?.focus();
    }
  }

  onCommand(id) {
    if (this.busy) return;
    if (id === kIdCalcPayment) this.run('payment');
    else if (id === kIdCalcPrincipal) this.run('principal');
    else if (id === kIdOk || id === kIdCancel) this.end(id);
  }

  // The four texts a schedule is made of, as typed.
  fieldValues() {
    return [1000, 1001, 1002, 1003].map((id) => this.edits.get(id)?.value ?? '');
  }

  fieldLabel(id) {
    return this.edits.get(id)?.labels?.[0]?.textContent ?? String(id);
  }

  runSchedule(preset, method) {
    if (this.busy) return;
    const fields = [...this.edits].map(([id, edit]) => [id, encoder.encode(edit.value)]);
    this.setBusy(true);
    this.worker.postMessage({ type: 'schedule', preset, method, fields });
  }

  // Every edit's text at the press, as UTF-8 bytes.
  run(command) {
    const fields = [...this.edits].map(([id, edit]) => [id, encoder.encode(edit.value)]);
    this.setBusy(true);
    this.worker.postMessage({ type: 'run', command, fields });
  }

  onWorkerMessage(data) {
    if (data.type === 'done') {
      const changed = [];
      for (const [id, bytes] of data.writes) {
        const edit = this.edits.get(id);
        if (!edit) continue;
        edit.value = decoder.decode(bytes);
        // A replaced text shows from its beginning, as in both programs.
        edit.setSelectionRange(0, 0);
        edit.scrollLeft = 0;
        changed.push(edit);
      }
      this.setBusy(false);
      // How many commands have completed since the page loaded.
      const root = document.documentElement;
      root.dataset.completed = String(Number(root.dataset.completed ?? 0) + 1);
      this.announce(changed);
    } else if (data.type === 'schedule') {
      this.setBusy(false);
      this.schedule?.show(data.status, data.text);
      const root = document.documentElement;
      root.dataset.schedules = String(Number(root.dataset.schedules ?? 0) + 1);
    } else if (data.type === 'failed') {
      this.setBusy(false);
      this.busyNote.textContent = `計算できませんでした (${data.message})`;
    }
  }

  announce(edits) {
    const parts = edits.map((edit) => {
      const label = edit.labels?.[0]?.textContent ?? '';
      return `${label} ${edit.value}`.trim();
    });
    const region = document.getElementById('announce');
    // The same words twice in a row are still spoken: clear, then set.
    region.textContent = '';
    requestAnimationFrame(() => {
      if (this.root) region.textContent = parts.join('、');  // unless it has ended since
    });
  }

  // While a command runs, the dialog takes no input, as a dialog whose
  // thread is busy: so the next press reads what this one wrote.
  setBusy(busy) {
    this.busy = busy;
    clearTimeout(this.busyTimer);
    this.root.classList.toggle('busy', busy);
    this.root.setAttribute('aria-busy', String(busy));
    this.schedule?.section.setAttribute('aria-busy', String(busy));
    document.documentElement.dataset.state = busy ? 'busy' : 'ready';
    for (const edit of this.edits.values()) {
      if (busy) {
        edit.dataset.wasReadOnly = String(edit.readOnly);
        edit.readOnly = true;
      } else if (edit.dataset.wasReadOnly !== undefined) {
        edit.readOnly = edit.dataset.wasReadOnly === 'true';
        delete edit.dataset.wasReadOnly;
      }
    }
    if (busy) {
      this.busyTimer = setTimeout(() => { this.busyNote.textContent = '計算中…'; },
                                  kBusyNoteDelayMs);
    } else {
      this.busyNote.textContent = '';
    }
  }

  // Keys, clicks, typing, pasting and dropping reach nothing while busy.
  blockWhileBusy() {
    const block = (event) => {
      if (!this.busy) return;
      if (!this.root?.contains(event.target) && !this.schedule?.section.contains(event.target)) {
        return;
      }
      event.preventDefault();
      event.stopImmediatePropagation();
    };
    for (const type of ['keydown', 'keypress', 'beforeinput', 'paste', 'cut', 'drop',
                        'mousedown', 'pointerdown', 'click', 'dblclick', 'touchstart']) {
      addEventListener(type, block, { capture: true, passive: false });
    }
  }

  // The dialog ends (IDOK or IDCANCEL): the window closes where the browser
  // lets a page close it (a window opened by script, an app window, a tab
  // with nothing before it); elsewhere the page says so and offers a new
  // start. Nothing is kept either way.
  end() {
    this.root.remove();
    this.busyNote.remove();
    this.schedule.section.remove();
    this.schedule = null;
    this.root = null;
    this.edits.clear();
    // Nothing of the run is left in the page, not even the last results
    // announced.
    document.getElementById('announce').textContent = '';
    document.documentElement.dataset.state = 'ended';
    window.close();
    if (window.closed) return;
    const ended = document.getElementById('ended');
    ended.hidden = false;
    document.getElementById('restart').focus();
  }
}

function decodeBase64(text) {
  const binary = atob(text.trim());
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The module is inlined gzip-compressed, as base64.
async function moduleBytes() {
  const packed = decodeBase64(document.getElementById('module').textContent);
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Response(stream).arrayBuffer();
}

function startWorker() {
  const source = document.getElementById('worker').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const worker = new Worker(url);
  // The URL is given up once the Worker runs (the browser may fetch its
  // script later than this call).
  worker.addEventListener('message', () => URL.revokeObjectURL(url), { once: true });
  return worker;
}

// The calculator, once started (for the page-wide keys).
let calculatorRef = null;

function showHelp() {
  const help = document.getElementById('help');
  if (help.open) return;
  help.showModal();
  // The close button has the focus; the text is read from its beginning.
  help.scrollTop = 0;
}

async function main() {
  const help = document.getElementById('help');
  document.getElementById('help-close').addEventListener('click', () => help.close());
  // F1 anywhere shows the page's help instead of the browser's.
  addEventListener('keydown', (event) => {
    if (event.key === 'F1' && !event.shiftKey && !event.ctrlKey && !event.altKey &&
        !event.metaKey) {
      event.preventDefault();
      showHelp();
    }
  });
  addEventListener('help', (event) => event.preventDefault());
  // F6 moves the focus between the dialog and the schedule below it, as it
  // moves between the panes of a window.
  addEventListener('keydown', (event) => {
    if (event.key !== 'F6' || event.ctrlKey || event.altKey || event.metaKey) return;
    if (document.getElementById('help').open || !calculatorRef?.schedule) return;
    event.preventDefault();
    calculatorRef.switchPane();
  });

  const worker = startWorker();
  const { form, presets } = await new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => {
      if (data.type === 'form') resolve({ form: JSON.parse(data.form), presets: JSON.parse(data.presets) });
      else reject(new Error(data.message));
    };
    worker.onerror = (event) => reject(new Error(event.message || 'the Worker failed'));
    moduleBytes().then((bytes) => worker.postMessage({ type: 'start', module: bytes }, [bytes]),
                       reject);
  });
  if (form.error) throw new Error(form.error);
  const calculator = new Calculator(form, worker, presets);
  calculatorRef = calculator;
  document.getElementById('restart').addEventListener('click', () => calculator.open());
  calculator.open();
  performance.mark('tovel-ready');
}

main().catch((error) => fail(error.message));

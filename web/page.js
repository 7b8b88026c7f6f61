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

class Calculator {
  constructor(form, worker) {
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
    document.getElementById('app').append(root, busyNote);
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

  onCommand(id) {
    if (this.busy) return;
    if (id === kIdCalcPayment) this.run('payment');
    else if (id === kIdCalcPrincipal) this.run('principal');
    else if (id === kIdOk || id === kIdCancel) this.end(id);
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
      if (!this.busy || !this.root?.contains(event.target)) return;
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

  const worker = startWorker();
  const form = await new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => {
      if (data.type === 'form') resolve(JSON.parse(data.form));
      else reject(new Error(data.message));
    };
    worker.onerror = (event) => reject(new Error(event.message || 'the Worker failed'));
    moduleBytes().then((bytes) => worker.postMessage({ type: 'start', module: bytes }, [bytes]),
                       reject);
  });
  if (form.error) throw new Error(form.error);
  const calculator = new Calculator(form, worker);
  document.getElementById('restart').addEventListener('click', () => calculator.open());
  calculator.open();
  performance.mark('tovel-ready');
}

main().catch((error) => fail(error.message));

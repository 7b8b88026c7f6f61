// The dialog, drawn from the build's description of the compiled template
// (web/form_description.h): a caption with the icon and the close box, and
// every control of the template at its rectangle (web/layout.js). The view
// knows no command: a press calls onCommand(id) (IDCANCEL for the close
// box), typing into a field onInput(id).
import { placeDialog, textMeasure } from './layout.js';

export class DialogView {
  // form: the description; font and units: its font and base units
  // (web/layout.js); icon: the icon's URL or null.
  constructor(form, { font, units, icon }, { onCommand, onInput }) {
    this.form = form;
    this.units = units;
    this.measure = textMeasure(font);
    this.edits = new Map();
    this.controls = [];
    this.defaultButton = null;
    const s = form.styles;
    const readsById = new Map(form.fields.map(({ id, reads }) => [id, reads]));

    const root = document.createElement('div');
    root.className = 'window';
    root.setAttribute('role', 'dialog');
    root.setAttribute('aria-labelledby', 'caption-text');
    const caption = document.createElement('div');
    caption.className = 'caption';
    if (icon) {
      const image = document.createElement('img');
      image.src = icon;
      image.alt = '';
      caption.append(image);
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
    close.addEventListener('click', () => onCommand(form.ids.cancel));
    caption.append(title, close);

    const client = document.createElement('div');
    client.className = 'client';
    client.style.font = font.css;
    let previous = null;
    for (const control of form.controls) {
      const element = this.createControl(control, previous, readsById, onCommand, onInput);
      element.dataset.controlId = String(control.id);
      if (!(control.style & s.wsVisible)) {
        element.hidden = true;
      }
      client.append(element);
      this.controls.push({ control, element });
      previous = element;
    }
    root.append(caption, client);
    this.root = root;
    this.client = client;
  }

  createControl(control, previous, readsById, onCommand, onInput) {
    const s = this.form.styles;
    const domId = `control-${control.id}`;
    switch (control.class) {
      case 'edit': {
        const edit = document.createElement('input');
        edit.type = control.style & s.esPassword ? 'password' : 'text';
        edit.id = domId;
        edit.autocomplete = 'off';
        edit.spellcheck = false;
        edit.setAttribute('autocapitalize', 'off');
        // The user types at most what a Win32 edit takes before its limit is
        // changed; a command's result is never cut (maxLength limits typing
        // only, as the edit's limit does).
        edit.maxLength = this.form.editTextLimit;
        // A phone's keyboard for what the command reads from the field.
        const reads = readsById.get(control.id);
        if (reads) {
          edit.inputMode = reads === 'integer' ? 'numeric' : 'decimal';
        }
        edit.readOnly = (control.style & s.esReadOnly) !== 0;
        if (!(control.style & s.wsBorder)) {
          edit.style.borderColor = 'transparent';
        }
        if (control.style & s.esRight) {
          edit.style.textAlign = 'right';
        } else if (control.style & s.esCenter) {
          edit.style.textAlign = 'center';
        }
        edit.disabled = (control.style & s.wsDisabled) !== 0;
        edit.tabIndex = control.style & s.wsTabStop ? 0 : -1;
        // A static text just before an edit in template order labels it,
        // as screen readers on Windows take it.
        if (previous?.tagName === 'LABEL') {
          previous.htmlFor = domId;
        }
        edit.addEventListener('input', () => onInput(control.id));
        this.edits.set(control.id, edit);
        return edit;
      }
      case 'button': {
        const button = document.createElement('button');
        button.type = 'button';
        button.id = domId;
        button.textContent = control.text;
        button.disabled = (control.style & s.wsDisabled) !== 0;
        button.tabIndex = control.style & s.wsTabStop ? 0 : -1;
        if ((control.style & s.bsTypeMask) === s.bsDefPushButton) {
          button.classList.add('default');
          this.defaultButton = button;
        }
        button.addEventListener('click', () => onCommand(control.id));
        return button;
      }
      case 'static': {
        // Labels are only known as such once the next control is read; a
        // <label> without a target is as inert as any text.
        const text = document.createElement('label');
        text.className = 'static';
        text.textContent = control.text;
        const type = control.style & s.ssTypeMask;
        if (type === s.ssCenter) {
          text.style.textAlign = 'center';
        } else if (type === s.ssRight) {
          text.style.textAlign = 'right';
        }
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

  // Places every control for the page's current width.
  layout() {
    const frame = this.root.offsetWidth - this.client.offsetWidth;
    const placed = placeDialog(this.form, this.units,
                               document.documentElement.clientWidth - frame, this.measure);
    this.client.style.width = `${placed.width}px`;
    this.client.style.height = `${placed.height}px`;
    this.root.classList.toggle('narrow', placed.narrow);
    for (const [i, { element }] of this.controls.entries()) {
      const rect = placed.rects[i];
      element.style.left = `${rect.left}px`;
      element.style.top = `${rect.top}px`;
      element.style.width = `${rect.width}px`;
      element.style.height = `${rect.height}px`;
    }
  }

  // The controls the focus stops at, in template order.
  tabStops() {
    return this.controls.map(({ element }) => element)
               .filter((element) => element.tabIndex >= 0 && !element.disabled && !element.hidden);
  }

  focusFirst() {
    this.tabStops()[0]?.focus();
  }

  contains(element) {
    return this.root.contains(element);
  }

  text(id) {
    return this.edits.get(id)?.value ?? '';
  }

  // The text of the label that names field id.
  label(id) {
    return this.edits.get(id)?.labels?.[0]?.textContent ?? String(id);
  }

  // Every edit's text, as [[id, text], ...].
  texts() {
    return [...this.edits].map(([id, edit]) => [id, edit.value]);
  }

  // A command's writes, [[id, text], ...], in order; returns the edits
  // written, in order, and the ids whose text changed.
  write(writes) {
    const written = [];
    const changed = new Set();
    for (const [id, text] of writes) {
      const edit = this.edits.get(id);
      if (!edit) {
        continue;
      }
      if (edit.value !== text) {
        changed.add(id);
      }
      edit.value = text;
      // A replaced text shows from its beginning, as in both programs.
      edit.setSelectionRange(0, 0);
      edit.scrollLeft = 0;
      written.push(edit);
    }
    return { written, changed };
  }

  // While a command runs the fields take no typing, as a dialog whose
  // thread is busy (the page's guard blocks the rest).
  setBusy(busy) {
    this.root.classList.toggle('busy', busy);
    this.root.setAttribute('aria-busy', String(busy));
    for (const edit of this.edits.values()) {
      if (busy) {
        edit.dataset.wasReadOnly = String(edit.readOnly);
        edit.readOnly = true;
      } else if (edit.dataset.wasReadOnly !== undefined) {
        edit.readOnly = edit.dataset.wasReadOnly === 'true';
        delete edit.dataset.wasReadOnly;
      }
    }
  }
}

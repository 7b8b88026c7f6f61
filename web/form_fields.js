// The text fields of the plan part's forms: a label, the field, and a note
// below it that says what is wrong with the text, or how it was read.

// spec: {id, label, unit, example, inputMode, value}. Returns {box, input,
// note}; onInput() as the text changes, onLeave() when the field is left.
export function textField(spec, { onInput, onLeave }) {
  const label = document.createElement('label');
  label.htmlFor = spec.id;
  label.textContent = spec.unit ? `${spec.label} (${spec.unit})` : spec.label;
  const input = document.createElement('input');
  input.type = 'text';
  input.id = spec.id;
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.inputMode = spec.inputMode;
  // Room for a text beyond tovel-calc's 1,023 bytes, so that such a text
  // is refused with its reason rather than cut.
  input.maxLength = 1100;
  input.value = spec.value ?? '';
  if (spec.example) {
    input.placeholder = spec.example;
  }
  const note = document.createElement('p');
  note.className = 'field-note';
  note.id = `${spec.id}-note`;
  input.setAttribute('aria-describedby', note.id);
  input.addEventListener('input', onInput);
  input.addEventListener('change', onLeave);
  const box = document.createElement('div');
  box.className = 'plan-field';
  box.append(label, input, note);
  return { box, input, note };
}

// The field's note: problem (a sentence) marks the field invalid; else
// hint, or nothing.
export function showFieldNote({ input, note }, problem, hint = '') {
  input.setAttribute('aria-invalid', String(Boolean(problem)));
  note.classList.toggle('problem', Boolean(problem));
  note.textContent = problem || hint;
}

// A labelled control in the forms' grid.
export function labelledBox(id, text, element) {
  const label = document.createElement('label');
  label.htmlFor = id;
  label.textContent = text;
  element.id = id;
  const box = document.createElement('div');
  box.className = 'plan-field';
  box.append(label, element);
  return box;
}

// A section of the plan part with its heading: {section, title}.
export function formSection(className, titleId, titleText) {
  const section = document.createElement('section');
  section.className = className;
  section.setAttribute('aria-labelledby', titleId);
  const title = document.createElement('h2');
  title.id = titleId;
  title.textContent = titleText;
  return { section, title };
}

// The line a form says its outcome in, announced politely.
export function statusLine(id) {
  const line = document.createElement('p');
  line.id = id;
  line.className = 'schedule-message';
  line.setAttribute('role', 'status');
  return line;
}

// A list of named figures (hidden until filled), named label for screen
// readers.
export function figureList(id, label) {
  const list = document.createElement('dl');
  list.id = id;
  list.className = 'plan-summary';
  list.setAttribute('aria-label', label);
  list.hidden = true;
  return list;
}

// What the small forms of the plan part have in common: a section, the
// status line their outcome is said in and the figure list of the answer.
export class FormPane {
  constructor(section, message, answer) {
    this.section = section;
    this.message = message;
    this.answer = answer;
  }

  contains(element) {
    return this.section.contains(element);
  }

  setBusy(busy) {
    this.section.setAttribute('aria-busy', String(busy));
  }

  // The answer taken away, and the status line saying message.
  clear(message = '') {
    this.answer.replaceChildren();
    this.answer.hidden = true;
    this.message.textContent = message;
  }

  // The form's text fields (specs as textField takes them, each entry
  // keeping its spec) into grid: typing takes the answer away and says at
  // once what is wrong (showNote); leaving shows the text back as read
  // (read) where shownBack(field) allows.
  textFields(specs, grid, shownBack) {
    return specs.map((spec) => {
      const entry = { ...spec };
      Object.assign(entry, textField(spec, {
        onInput: () => {
          this.clear();
          this.showNote(entry, null);
        },
        onLeave: () => {
          const read = this.read(entry);
          if (read.shown && read.shown !== entry.input.value && shownBack(spec)) {
            entry.input.value = read.shown;
          }
        },
      }));
      grid.append(entry.box);
      return entry;
    });
  }

  // The answer's figures: [[name, text, code], ...].
  showFigures(figures) {
    for (const [name, text, code] of figures) {
      const dt = document.createElement('dt');
      dt.textContent = name;
      const dd = document.createElement('dd');
      dd.textContent = text;
      if (code) {
        dd.dataset.code = code;
      }
      this.answer.append(dt, dd);
    }
    this.answer.hidden = false;
  }
}

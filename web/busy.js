// The page's busy state while the Worker computes: keys, clicks, typing,
// pasting and dropping reach nothing in the busy areas, as in a dialog
// whose thread is busy, so that the next press reads what this one wrote;
// after a moment the note says 計算中….

// The calculation shows 計算中… once it has run this long.
const kBusyNoteDelayMs = 200;

const kBlocked = ['keydown', 'keypress', 'beforeinput', 'paste', 'cut', 'drop', 'mousedown',
                  'pointerdown', 'click', 'dblclick', 'touchstart'];

export class Busy {
  // note: the element that says 計算中…; areas(): the elements that take
  // no input while busy; onChange(busy) after each change.
  constructor(note, areas, onChange) {
    this.note = note;
    this.busy = false;
    this.timer = 0;
    this.onChange = onChange;
    const block = (event) => {
      if (this.busy && areas().some((area) => area?.contains(event.target))) {
        event.preventDefault();
        event.stopImmediatePropagation();
      }
    };
    for (const type of kBlocked) {
      addEventListener(type, block, { capture: true, passive: false });
    }
  }

  set(busy) {
    this.busy = busy;
    clearTimeout(this.timer);
    if (busy) {
      this.timer = setTimeout(() => { this.note.textContent = '計算中…'; }, kBusyNoteDelayMs);
    } else {
      this.note.textContent = '';
    }
    this.onChange(busy);
  }

  // What went wrong, in the note, once the work is over.
  failed(message) {
    this.set(false);
    this.note.textContent = `計算できませんでした (${message})`;
  }
}

// Keys and focus: the dialog manager's keys inside the dialog, and the
// page-wide keys (F1 for help, F6 between the dialog and the panes below).

// The dialog's keys on view (a DialogView): Tab and Shift+Tab go round its
// tab stops, Escape asks for IDCANCEL, Enter in a field presses the default
// button (on a button the browser presses that button itself). Nothing
// while isBusy().
export function attachDialogKeys(view, { isBusy, onCancel }) {
  view.root.addEventListener('keydown', (event) => {
    if (isBusy() || event.defaultPrevented) {
      return;
    }
    if (event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    // Enter and Escape while an input method composes (typing Japanese)
    // belong to the input method, as they do in both programs.
    if (event.isComposing || event.keyCode === 229) {
      return;
    }
    // WebKitGTK names Shift+Tab's key (ISO_Left_Tab) "Unidentified".
    if (event.key === 'Tab' || (event.key === 'Unidentified' && event.code === 'Tab')) {
      // From the last stop back to the first and the other way, as in a
      // dialog; between them the browser's order is the template's.
      const stops = view.tabStops();
      const at = stops.indexOf(document.activeElement);
      const last = stops.length - 1;
      if (at === (event.shiftKey ? 0 : last) || at < 0) {
        event.preventDefault();
        stops[event.shiftKey ? last : 0]?.focus();
      }
    } else if (event.key === 'Escape') {
      event.preventDefault();
      onCancel();
    } else if (event.key === 'Enter' && event.target.tagName === 'INPUT') {
      event.preventDefault();
      view.defaultButton?.click();
    }
  });
}

function plainKey(event, key) {
  return event.key === key && !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey;
}

// F1 anywhere calls onHelp() instead of the browser's help; F6 calls
// onSwitchPane() unless the help is open (helpOpen()).
export function attachPageKeys({ onHelp, onSwitchPane, helpOpen }) {
  addEventListener('keydown', (event) => {
    if (plainKey(event, 'F1')) {
      event.preventDefault();
      onHelp();
    } else if (plainKey(event, 'F6') && !helpOpen()) {
      if (onSwitchPane()) {
        event.preventDefault();
      }
    }
  });
  // The help key of some systems arrives as its own event.
  addEventListener('help', (event) => event.preventDefault());
}

// Moves the focus between panes as F6 does in a window: from inside one
// pane (an object with contains(element) and focusFirst()) to the next,
// coming back to the element of a pane that last had the focus.
export class PaneCycle {
  constructor(panes) {
    this.panes = panes;
    this.last = new Map();
  }

  // Returns whether the focus moved.
  next() {
    const active = document.activeElement;
    const at = this.panes.findIndex((pane) => pane.contains(active));
    if (at >= 0) {
      this.last.set(this.panes[at], active);
    }
    const target = this.panes[(at + 1) % this.panes.length];
    if (!target) {
      return false;
    }
    const remembered = this.last.get(target);
    if (remembered && target.contains(remembered) && remembered.isConnected) {
      remembered.focus();
    } else {
      target.focusFirst();
    }
    return true;
  }
}

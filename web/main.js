// The calculator page. The dialog is drawn at once from the description the
// build made of the compiled template (web/form_description.h), while the
// Worker unpacks and compiles the module (web/worker.js); a press made
// before the module runs waits for it. Field texts cross to the module as
// UTF-8 bytes, as the desktop program hands them to the same commands, and
// the results come back as bytes. This file wires the parts one way: the
// views and the keys report through callbacks, and only the Calculator
// below talks to the Worker.
import { Announcer } from './announcer.js';
import { AnswersView } from './answers_view.js';
import { BorrowView } from './borrow_view.js';
import { Busy } from './busy.js';
import { DialogView } from './dialog_view.js';
import { attachDialogKeys, attachPageKeys, PaneCycle } from './keys.js';
import { baseUnitsOf, dialogFont } from './layout.js';
import { termWords } from './figures.js';
import { planNames } from './messages.js';
import { kTableRows, PlanView } from './plan_view.js';
import { WorkerClient } from './worker_client.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

const root = document.documentElement;
// Counters the tests wait on: commands and schedules completed since the
// page loaded.
function count(name) {
  root.dataset[name] = String(Number(root.dataset[name] ?? 0) + 1);
}

function fail(message) {
  const failure = document.getElementById('failure');
  failure.textContent = `Tovel を開始できません。Tovel cannot start: ${message}`;
  failure.hidden = false;
}

// One run of the dialog and the schedule below it, from open() to end().
class Calculator {
  constructor(form, client) {
    this.form = form;
    this.client = client;
    this.font = dialogFont(form, getComputedStyle(root).getPropertyValue('--font-stack'));
    this.units = baseUnitsOf(this.font);
    this.icon = document.querySelector('link[rel="icon"]').href;
    this.announcer = new Announcer(document.getElementById('announce'));
    this.busyNote = document.createElement('p');
    this.busyNote.className = 'busy-note';
    this.busyNote.setAttribute('role', 'status');
    this.busy = new Busy(this.busyNote, () => [this.dialog?.root, this.schedule?.section,
                                               this.answers?.section, this.borrow?.section],
                         (busy) => {
                           this.dialog?.setBusy(busy);
                           this.schedule?.setBusy(busy);
                           this.answers?.setBusy(busy);
                           this.borrow?.setBusy(busy);
                           root.dataset.state = busy ? 'busy' : 'ready';
                         });
    this.dialog = null;
    this.schedule = null;
    this.answers = null;
    this.borrow = null;
    this.panes = null;
    addEventListener('resize', () => this.dialog?.layout());
  }

  // A new start of the dialog: every edit empty, the focus on the first
  // tab stop.
  open() {
    document.getElementById('ended').hidden = true;
    this.announcer.clear();
    const form = this.form;
    document.title = form.caption;
    const dialog = new DialogView(form, { font: this.font, units: this.units, icon: this.icon }, {
      onCommand: (id) => this.onCommand(id),
      // The plan part has fields of its own: typing in the dialog leaves
      // it be.
      onInput: () => {},
    });
    attachDialogKeys(dialog, { isBusy: () => this.busy.busy,
                               onCancel: () => this.end() });
    const app = document.getElementById('app');
    app.append(dialog.root, this.busyNote);
    this.dialog = dialog;
    dialog.layout();
    dialog.focusFirst();
    // The plan part and the borrow form below come a task later, so that
    // the dialog takes input as soon as it is drawn; the page is ready
    // once they are there too.
    this.planOpened = new Promise((resolve) => {
      setTimeout(() => {
        if (this.dialog === dialog) {
          this.openPlan(app, dialog);
        }
        resolve();
      }, 0);
    });
  }

  openPlan(app, dialog) {
    const schedule = new PlanView(this.form.schedule, {
      onCheck: (plan, answered) => this.checkPlan(plan, answered),
      onRequest: (plan) => this.makeSchedule(plan),
      onUseDialog: () => this.useDialogLoan(),
    });
    const answers = new AnswersView(this.form.schedule.presets, {
      onRequest: (parts) => this.askForm(answers, () => this.client.answer(parts), 'answered'),
    });
    const borrow = new BorrowView({ onRequest: (parts) => this.askBorrow(parts) });
    app.append(schedule.section, answers.section, borrow.section);
    this.schedule = schedule;
    this.answers = answers;
    this.borrow = borrow;
    this.panes = new PaneCycle([dialog, schedule, answers, borrow]);
    if (!this.busy.busy) {
      root.dataset.state = 'ready';
    }
  }

  // A link's plan (the URL's fragment) fills the plan part and makes its
  // schedule; the dialog is left as it is.
  async openLink() {
    await this.planOpened;
    const values = PlanView.linkValues(location.hash);
    if (values && this.schedule) {
      this.schedule.fill(values);
      this.schedule.request((plan) => this.makeSchedule(plan));
    }
  }

  onCommand(id) {
    const { ids } = this.form;
    if (this.busy.busy) {
      return;
    }
    if (id === ids.calcPayment) {
      this.runCommand('payment');
    } else if (id === ids.calcPrincipal) {
      this.runCommand('principal');
    } else if (id === ids.ok || id === ids.cancel) {
      this.end();
    }
  }

  // The dialog's loan into the plan part (the dialog's fields stay as they
  // are): the term in years and months where the count makes whole months.
  useDialogLoan() {
    const { ids } = this.form;
    const [principal, rate, perYear, count] = [ids.principal, ids.rate, ids.perYear, ids.count]
      .map((id) => this.dialog.text(id).trim());
    let term = count === '' ? '' : `${count}回`;
    if (/^[1-9]\d{0,9}$/.test(perYear) && /^[1-9]\d{0,9}$/.test(count) &&
        (BigInt(count) * 12n) % BigInt(perYear) === 0n) {
      term = termWords((BigInt(count) * 12n) / BigInt(perYear));
    }
    this.schedule.fill({ principal, rate, 'per-year': perYear, term });
  }

  // What the module says of the plan part's texts, for its fields' notes.
  async checkPlan(plan, answered) {
    try {
      answered(await this.client.check(plan));
    } catch {
      // A check that cannot be made says nothing; the press still refuses.
    }
  }

  // F6: between the dialog and the schedule; not while busy.
  switchPane() {
    return !this.busy.busy && this.panes !== null && this.panes.next();
  }

  // Every edit's text at the press, as UTF-8 bytes.
  async runCommand(command) {
    const dialog = this.dialog;
    const fields = dialog.texts().map(([id, text]) => [id, encoder.encode(text)]);
    this.busy.set(true);
    let writes;
    try {
      writes = await this.client.command(command, fields);
    } catch (error) {
      this.busy.failed(error.message);
      return;
    }
    const { written, changed } = dialog.write(writes.map(([id, bytes]) => [id, decoder.decode(bytes)]));
    this.busy.set(false);
    count('completed');
    this.announcer.say(written.map((edit) => `${edit.labels?.[0]?.textContent ?? ''} ${edit.value}`
                                                 .trim()).join('、'));
  }

  // The schedule of the plan part's loan ({part: text}, the texts
  // tovel-calc takes, with the rounding and the method).
  async makeSchedule(asked) {
    if (this.busy.busy) {
      return;
    }
    const schedule = this.schedule;
    const preset = this.form.schedule.presets.find((p) => p.name === asked.rounding);
    const { ids } = this.form;
    const labels = new Map([[ids.principal, '借入金額'], [ids.rate, '年利']]);
    const plan = { ...asked, 'table-all': kTableRows.all, 'table-head': kTableRows.head,
                   'table-tail': kTableRows.tail,
                   ...(preset ? planNames(labels, ids, preset) : {}) };
    schedule.begin();
    this.busy.set(true);
    let made;
    try {
      made = await this.client.schedule(plan);
      performance.mark('tovel-schedule-answered');
    } catch (error) {
      this.busy.failed(error.message);
      return;
    }
    this.busy.set(false);
    const whole = schedule.show(asked, made.answer, made.csv);
    performance.mark('tovel-schedule-shown');
    // (A schedule replaced before its table is whole is not counted: the
    // one that replaced it is.)
    if ((await whole) !== false) {
      performance.mark('tovel-schedule-whole');
      count('schedules');
    }
  }

  // One of the small forms' questions: ask(parts) asks the Worker, the
  // view shows the answer; counter counts the answers.
  async askForm(view, ask, counter) {
    if (this.busy.busy) {
      return;
    }
    view.clear();
    this.busy.set(true);
    let answer;
    try {
      answer = await ask();
    } catch (error) {
      this.busy.failed(error.message);
      return;
    }
    this.busy.set(false);
    view.show(answer);
    count(counter);
  }

  // How much can be borrowed, for the borrow form's texts.
  askBorrow(parts) {
    return this.askForm(this.borrow, () => this.client.borrow(parts), 'borrowed');
  }

  // The dialog ends (IDOK or IDCANCEL): the window closes where the browser
  // lets a page close it (a window opened by script, an app window, a tab
  // with nothing before it); elsewhere the page says so and offers a new
  // start. Nothing is kept either way, not even the last results announced.
  end() {
    this.dialog.root.remove();
    this.busyNote.remove();
    this.schedule?.section.remove();
    this.answers?.section.remove();
    this.borrow?.section.remove();
    this.dialog = null;
    this.schedule = null;
    this.answers = null;
    this.borrow = null;
    this.panes = null;
    this.announcer.clear();
    root.dataset.state = 'ended';
    window.close();
    if (window.closed) {
      return;
    }
    const ended = document.getElementById('ended');
    ended.hidden = false;
    document.getElementById('restart').focus();
    // Said as well as shown: a screen reader may speak only the button the
    // focus lands on (Chromium's gives it no word of the screen around it).
    this.announcer.say(document.getElementById('ended-text').textContent);
  }
}

function showHelp() {
  const help = document.getElementById('help');
  if (help.open) {
    return;
  }
  help.showModal();
  // The close button has the focus; the text is read from its beginning.
  help.scrollTop = 0;
}

// The Worker's steps as marks of the page's timeline.
function markWorker(marks) {
  for (const [name, time] of marks) {
    performance.mark(name, { startTime: time - performance.timeOrigin });
  }
  performance.mark('tovel-module-ready');
  root.dataset.module = 'ready';
}

function main() {
  const help = document.getElementById('help');
  document.getElementById('help-close').addEventListener('click', () => help.close());
  let calculator = null;
  attachPageKeys({ onHelp: showHelp, helpOpen: () => help.open,
                   onSwitchPane: () => calculator?.switchPane() ?? false });

  const client = new WorkerClient(document.getElementById('worker').textContent,
                                  document.getElementById('module').textContent,
                                  { onReady: markWorker, onStartFailed: fail });
  const form = JSON.parse(document.getElementById('form').textContent);
  calculator = new Calculator(form, client);
  document.getElementById('restart').addEventListener('click', () => calculator.open());
  calculator.open();
  performance.mark('tovel-ready');
  calculator.openLink();
  addEventListener('hashchange', () => calculator.openLink());
}

try {
  main();
} catch (error) {
  fail(error.message);
}

// Press-to-paint time of the plan part's schedule in each engine the
// machine has (tests/web/engines.mjs): from the press of 予定表を作成 to the
// first frame painted with the table and the chart, for a few plans. The
// page's own marks split it: the Worker's answer arriving
// ("tovel-schedule-answered"), the table and chart built
// ("tovel-schedule-shown"), then style, layout and paint up to the next
// frame (a requestAnimationFrame, a forced layout in it, and a message
// posted from it, which runs once the frame is painted), and the frame
// painted once the schedule counts as made, its table whole ("whole
// painted"). The checks that typing the plan asks of the Worker are over
// before the first press. Prints, per engine
// and plan, the median, min and max of each over a number of presses,
// beside the machine's load average. Usage, after the wasm build:
//   node tests/web/measure_draw.mjs [BUILD_DIR] [PRESSES] [ENGINE...]
import { env } from 'node:process';
import { pathToFileURL } from 'node:url';

import { launchEngine } from './engines.mjs';
import { machineLoad, measuringRun, summary } from './measuring.mjs';

const { count: presses, engines } = measuringRun(15);

// The plans: the plan part's texts and choices by element id.
const kLoan = { 'plan-principal': '30000000', 'plan-rate': '1.5', 'plan-per-year': '12' };
const kPlans = [
  ['420 rows', { ...kLoan, 'plan-term': '420回', 'plan-bonus-basis': '',
                 'schedule-rounding': 'exact' }],
  ['420 rows, 40 % bonus', { ...kLoan, 'plan-term': '420回', 'plan-bonus-basis': 'share',
                             'plan-bonus': '40', 'schedule-rounding': 'yen-floor' }],
  ['100,000 rows', { ...kLoan, 'plan-term': '100000回', 'plan-bonus-basis': '',
                     'schedule-rounding': 'exact' }],
];

// One press in the page: the times from the press, in ms. The first frame
// after the Worker's answer is the one that paints the table and the chart
// (the page builds them in the same task); the table may take its last rows later, and the
// frame after the schedule is counted (data-schedules) paints them.
function pressOnce() {
  const root = document.documentElement;
  const before = Number(root.dataset.schedules ?? 0);
  const start = performance.now();
  const since = (name) => (performance.getEntriesByName(name).at(-1)?.startTime ?? NaN) - start;
  // The next frame: when it starts, when its style and layout are done
  // (forced), and when a task queued in it runs, after its paint.
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => {
    const frame = performance.now() - start;
    document.body.getBoundingClientRect();
    const laidOut = performance.now() - start;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve({ frame, laidOut, painted: performance.now() - start });
    channel.port2.postMessage(null);
  }));
  return new Promise((resolve) => {
    let first = null;
    const mark = performance.mark;
    performance.mark = function shown(name, ...rest) {
      const entry = mark.call(performance, name, ...rest);
      // (Asked for before the page asks for its own frame callbacks, so
      // that this one runs first, and its message before the tasks they
      // queue.)
      if (name === 'tovel-schedule-answered' && !first) {
        first = nextFrame();
      }
      return entry;
    };
    const observer = new MutationObserver(async () => {
      if (Number(root.dataset.schedules ?? 0) <= before) {
        return;
      }
      observer.disconnect();
      performance.mark = mark;
      const whole = await nextFrame();
      const { frame, laidOut, painted } = await first;
      resolve({
        answered: since('tovel-schedule-answered'),
        shown: since('tovel-schedule-shown'),
        frame,
        'laid out': laidOut,
        painted,
        'whole painted': whole.painted,
        rows: document.querySelectorAll('.schedule-table tbody tr').length,
        message: document.getElementById('schedule-message').textContent,
        chart: Boolean(document.getElementById('plan-chart')),
      });
    });
    observer.observe(root, { attributes: true, attributeFilter: ['data-schedules'] });
    document.getElementById('schedule-make').click();
  });
}

const kSteps = ['answered', 'shown', 'frame', 'laid out', 'painted', 'whole painted'];

function setPlan(values) {
  for (const [id, text] of Object.entries(values)) {
    const element = document.getElementById(id);
    element.value = text;
    element.dispatchEvent(new Event(element.tagName === 'SELECT' ? 'change' : 'input',
                                    { bubbles: true }));
  }
}


console.log(`${presses} presses per plan and engine (after one unmeasured); ms from the press, ` +
            'median (min–max)');
for (const name of engines) {
  const before = machineLoad();
  const engine = await launchEngine(name);
  const results = [];
  try {
    const tab = await engine.newTab({ width: 1000, height: 800 });
    await tab.goto('about:blank');
    await tab.goto(pathToFileURL(env.TOVEL_PAGE).href);
    await tab.waitFor(() => document.documentElement.dataset.state === 'ready' &&
                            document.documentElement.dataset.module === 'ready' &&
                            document.getElementById('schedule-make'));
    for (const [plan, values] of kPlans) {
      await tab.evaluate(setPlan, values);
      // The checks the typing asked for are answered before the first press.
      await new Promise((done) => setTimeout(done, 200));
      const runs = [];
      for (let i = 0; i <= presses; i++) {
        const run = await tab.evaluate(pressOnce);
        if (i > 0) {
          runs.push(run);
        }
      }
      results.push([plan, runs]);
    }
    await tab.close();
  } finally {
    await engine.close();
  }
  console.log(`${name} (load average before ${before}, after ${machineLoad()})`);
  for (const [plan, runs] of results) {
    const last = runs.at(-1);
    console.log(`  ${plan}: ${last.rows} table rows, chart ${last.chart ? 'drawn' : 'none'}: ` +
                last.message);
    for (const step of kSteps) {
      console.log(`    ${step.padEnd(13)} ${summary(runs.map((run) => run[step]))}`);
    }
  }
}

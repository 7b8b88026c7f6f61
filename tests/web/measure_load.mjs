// Load-to-ready time of tovel.html from file://, in each engine the machine
// has (tests/web/engines.mjs): from navigation start to the moment the
// dialog is drawn and takes input (the page's "tovel-ready" mark), and to
// the moment the module runs ("tovel-module-ready"; a press made before it
// waits for it), with the Worker's own steps between. Prints, per engine,
// the median, min and max of each over a number of fresh loads, beside the
// machine's load average. Usage, after the wasm build:
//   node tests/web/measure_load.mjs [BUILD_DIR] [LOADS] [ENGINE...]
// With TOVEL_TRACE=FILE, Chromium's first load is also written to FILE as a
// performance trace (chrome://tracing, or the DevTools' Performance panel).
import { writeFileSync } from 'node:fs';
import { env } from 'node:process';
import { pathToFileURL } from 'node:url';

import { launchEngine } from './engines.mjs';
import { machineLoad, measuringRun, summary } from './measuring.mjs';

const { count: loads, engines } = measuringRun(20);

const kMarks = ['tovel-ready', 'tovel-worker-started', 'tovel-worker-unpacking',
                'tovel-worker-compiled', 'tovel-worker-instantiated', 'tovel-module-ready'];

// The page's marks once both are in, polled from outside (nothing is run
// in the page while it loads).
async function marksOf(tab) {
  for (let i = 0; i < 200; i++) {
    const marks = await tab.evaluate((names) => Object.fromEntries(names.map((name) => [
      name, performance.getEntriesByName(name)[0]?.startTime ?? null])), kMarks);
    if (marks['tovel-ready'] !== null && marks['tovel-module-ready'] !== null) {
      return marks;
    }
    await new Promise((done) => setTimeout(done, 25));
  }
  throw new Error('the page did not get ready');
}

console.log(`${loads} loads of ${env.TOVEL_PAGE} per engine and way; ms from navigation ` +
            'start, median (min–max)');
// Two ways to open the page: each time in a new tab (a new context of the
// browser: what opening the file does), and again in a tab that has shown
// a page (about:blank) before, where the browser has its process for the
// page ready; their difference is the browser's, the rest the page's.
for (const name of engines) {
  const before = machineLoad();
  const engine = await launchEngine(name);
  const runs = { 'new tab': [], 'same tab': [] };
  const url = pathToFileURL(env.TOVEL_PAGE).href;
  try {
    for (let i = 0; i < loads; i++) {
      const tab = await engine.newTab();
      const trace = i === 0 && name === 'chromium' && env.TOVEL_TRACE;
      if (trace) {
        await engine.browser.startTracing(tab.page, {
          categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8',
                       'v8.wasm', 'blink.user_timing', 'loading'] });
      }
      await tab.goto(url);
      runs['new tab'].push(await marksOf(tab));
      if (trace) {
        writeFileSync(env.TOVEL_TRACE, await engine.browser.stopTracing());
      }
      await tab.close();
    }
    const tab = await engine.newTab();
    await tab.goto(url);
    await marksOf(tab);
    for (let i = 0; i < loads; i++) {
      await tab.goto('about:blank');
      await tab.goto(url);
      runs['same tab'].push(await marksOf(tab));
    }
    await tab.close();
  } finally {
    await engine.close();
  }
  console.log(`${name} (load average before ${before}, after ${machineLoad()})`);
  for (const [way, series] of Object.entries(runs)) {
    console.log(`  ${way}`);
    for (const mark of kMarks) {
      console.log(`    ${mark.padEnd(26)} ${summary(series.map((run) => run[mark]))}`);
    }
  }
}

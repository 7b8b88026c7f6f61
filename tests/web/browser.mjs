// Shared by the browser tests and the scripts beside them: opening
// tovel.html in one of the three engines (tests/web/engines.mjs), typing
// into its fields and pressing its buttons as a user does, and the
// commands built for the build machine that the page is compared with.
import { spawn } from 'node:child_process';
import { env } from 'node:process';
import { pathToFileURL } from 'node:url';

import { launchEngine } from './engines.mjs';

function required(name) {
  const value = env[name];
  if (!value) {
    throw new Error(`${name} is not set (CTest sets it; see tests/web/CMakeLists.txt)`);
  }
  return value;
}

export const pagePath = () => required('TOVEL_PAGE');
export const pageUrl = () => pathToFileURL(pagePath()).href;

// The ids of the six edits, in template order.
export const kFieldIds = [1000, 1001, 1002, 1003, 1004, 1007];

// The engine the tests run in: TOVEL_ENGINE, Chromium by default.
export const engineName = () => env.TOVEL_ENGINE || 'chromium';
export const launchBrowser = () => launchEngine(engineName());

// A new tab of the engine (nothing shared with other tests) with the page
// loaded and ready for the first press; collects what the page throws.
export async function openCalculator(engine, { url = pageUrl(), ...size } = {}) {
  const tab = await engine.newTab(size);
  // The tab held another page first, as a tab a user opens the file in.
  await tab.goto('about:blank');
  await tab.goto(url);
  await watchErrors(tab);
  await waitReady(tab);
  return tab;
}

// Errors thrown in the page from now on, for pageErrors() to return; and,
// for tests that press inside the page, tovelPressed(counter, press): runs
// press() and resolves once the page's counter ("completed", "schedules")
// has gone up and the page is ready again; tovelSet(id, text): sets a
// field or a choice as typing or choosing would (its input or change
// event).
async function watchErrors(tab) {
  await tab.evaluate(() => {
    window.tovelErrors = [];
    addEventListener('error', (event) => window.tovelErrors.push(String(event.message)));
    addEventListener('unhandledrejection', (event) => window.tovelErrors.push(
      String(event.reason?.message ?? event.reason)));
    window.tovelSet = (id, text) => {
      const element = document.getElementById(id);
      element.value = text;
      element.dispatchEvent(new Event(element.tagName === 'SELECT' ? 'change' : 'input',
                                      { bubbles: true }));
    };
    const root = document.documentElement;
    window.tovelPressed = (counter, press) => new Promise((resolve) => {
      const before = Number(root.dataset[counter] ?? 0);
      press();
      const check = () => {
        if (Number(root.dataset[counter] ?? 0) > before && root.dataset.state === 'ready') {
          resolve();
        } else {
          setTimeout(check, 0);
        }
      };
      check();
    });
  });
}

export async function pageErrors(tab) {
  return tab.evaluate(() => window.tovelErrors ?? []);
}

export async function reloadCalculator(tab) {
  await tab.reload();
  await watchErrors(tab);
  await waitReady(tab);
}

export async function waitReady(tab) {
  await tab.waitFor(() => document.documentElement.dataset.state === 'ready');
}

export async function state(tab) {
  return tab.evaluate(() => document.documentElement.dataset.state);
}

export const controlSelector = (id) => `#control-${id}`;

// Replaces a field's text by typing it, as a user does.
export async function typeInto(tab, id, text) {
  await tab.click(controlSelector(id));
  await tab.press('Control+A');
  await tab.press('Delete');
  if (text) {
    await tab.insertText(text);
  }
}

export async function fieldValue(tab, id) {
  return tab.evaluate((i) => document.getElementById(`control-${i}`).value, id);
}

// Presses a button with the mouse and waits for its command to complete.
export async function pressButton(tab, id) {
  const before = await completed(tab);
  await tab.click(controlSelector(id));
  await waitCompleted(tab, before + 1);
}

export async function completed(tab) {
  return tab.evaluate(() => Number(document.documentElement.dataset.completed ?? 0));
}

export async function waitCompleted(tab, count, timeout = 120000) {
  await tab.waitFor(
    (n) => Number(document.documentElement.dataset.completed ?? 0) >= n &&
           document.documentElement.dataset.state === 'ready',
    count, timeout);
}

// The six edits' texts, by id.
export async function fieldTexts(tab) {
  return tab.evaluate((ids) => Object.fromEntries(
    ids.map((id) => [id, document.getElementById(`control-${id}`).value])), kFieldIds);
}

// Puts the texts into the fields as a paste would (one input event each),
// the read-only total included, which the native run also starts from.
export async function setFields(tab, fields) {
  await tab.evaluate(({ ids, texts }) => {
    for (const id of ids) {
      const edit = document.getElementById(`control-${id}`);
      edit.value = texts[id] ?? '';
      edit.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
    }
  }, { ids: kFieldIds, texts: fields });
}

// The id of the focused control of the dialog, or 0.
export async function focusedId(tab) {
  return tab.evaluate(() => Number(document.activeElement?.dataset.controlId ?? 0));
}

export async function focusedDomId(tab) {
  return tab.evaluate(() => document.activeElement?.id ?? '');
}

// Runs the commands built for the build machine over field sets: each
// {command, fields: {id: text}} gives the six texts afterwards, by id.
export async function nativeCommands(sets) {
  const program = required('TOVEL_NATIVE_COMMANDS');
  const input = sets.map(({ command, fields }) =>
    [command, ...kFieldIds.map((id) => fields[id] ?? '')].join('\t') + '\n').join('');
  const child = spawn(program, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const chunks = [];
  child.stdout.on('data', (chunk) => chunks.push(chunk));
  const status = new Promise((resolve) => child.on('close', resolve));
  child.stdin.end(input);
  if ((await status) !== 0) {
    throw new Error(`${program} failed`);
  }
  const lines = Buffer.concat(chunks).toString('utf8').split('\n');
  return sets.map((_, i) => {
    const texts = lines[i].split('\t');
    return Object.fromEntries(kFieldIds.map((id, k) => [id, texts[k]]));
  });
}

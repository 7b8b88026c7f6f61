// tovel.html in a real browser, by keyboard and mouse, in the engine that
// TOVEL_ENGINE names (chromium, firefox or webkit; tests/web/engines.mjs).
// Each test's name starts with its group ("cases:", "random:", ...), which
// CTest runs one at a time with one browser each (tests/web/CMakeLists.txt).
// The page comes from file:// unless a test serves it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { env } from 'node:process';
import { after, before, test } from 'node:test';

import {
  completed, controlSelector, engineName, fieldTexts, fieldValue, focusedDomId, focusedId,
  kFieldIds, launchBrowser, nativeCommands, openCalculator, pageErrors, pagePath, pageUrl,
  pressButton, reloadCalculator, setFields, state, typeInto, waitCompleted, waitReady,
} from './browser.mjs';
import { launchChromiumOnPage } from './engines.mjs';
import { fieldSets, scheduleLoans } from './field_sets.mjs';

const kIdOk = 1;
const kCommandButtons = { payment: 1005, principal: 1006 };
const cases = () => JSON.parse(readFileSync(env.TOVEL_CASES, 'utf8'));
const engine = engineName();

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function withCalculator(options, body) {
  const tab = await openCalculator(browser, options);
  try {
    await body(tab);
    assert.deepEqual(await pageErrors(tab), [], 'errors thrown in the page');
    assert.equal(await tab.evaluate(() => document.getElementById('failure').hidden), true,
                 'the page says it cannot start');
  } finally {
    await tab.close();
  }
}

const kLoan100 = [[1000, '100'], [1001, '12'], [1002, '12'], [1003, '2']];

async function typeLoan(tab, loan) {
  for (const [id, text] of loan) {
    await typeInto(tab, id, text);
  }
}

// ---------------------------------------------------------------------------
// The shared command cases: typed into the fields, pressed with the mouse.

test('cases: every shared command case through the page', async () => {
  const { commandCases } = cases();
  assert.ok(commandCases.length > 0);
  await withCalculator({}, async (tab) => {
    for (const c of commandCases) {
      // A new start for each case: every field empty, as the cases begin.
      await reloadCalculator(tab);
      // These commands take far less than 200 ms: 計算中… must never show.
      await tab.evaluate(() => {
        window.busyShown = false;
        new MutationObserver(() => {
          if (document.body.innerText.includes('計算中')) {
            window.busyShown = true;
          }
        }).observe(document.body, { subtree: true, childList: true, characterData: true });
      });
      for (const id of kFieldIds) {
        if (c.before[id]) {
          await typeInto(tab, id, c.before[id]);
        }
      }
      for (const [index, step] of c.steps.entries()) {
        await pressButton(tab, kCommandButtons[step.command]);
        assert.deepEqual(await fieldTexts(tab), step.want,
                         `${c.name}, press ${index + 1} (${step.command})`);
      }
      assert.equal(await tab.evaluate(() => window.busyShown), false, `${c.name}: 計算中… shown`);
    }
    console.log(`shared command cases: ${commandCases.length} compared through the page`);
  });
});

// ---------------------------------------------------------------------------
// Random field sets: the page against the commands built for the build
// machine, on the same texts. Many presses: each batch of sets runs inside
// the page (fields set as a paste would, the button clicked, the command's
// completion awaited), one call to the driver a batch.

const kBatch = 50;

// In the page: each set's six texts after its press.
async function pressAll({ sets, ids }) {
  const texts = [];
  for (const { button, fields } of sets) {
    for (const id of ids) {
      const edit = document.getElementById(`control-${id}`);
      edit.value = fields[id] ?? '';
      edit.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
    }
    await window.tovelPressed('completed', () => {
      document.getElementById(`control-${button}`).click();
    });
    texts.push(Object.fromEntries(ids.map((id) => [id,
                                                   document.getElementById(`control-${id}`).value])));
  }
  return texts;
}

test('random: field sets give the native commands\' texts', async () => {
  const seed = Number(env.TOVEL_WEB_SEED ?? 20261219);
  const sets = fieldSets(seed, Number(env.TOVEL_WEB_CASES ?? 1200));
  console.log(`random field sets: seed ${seed} (TOVEL_WEB_SEED=<seed> replays one)`);
  const want = await nativeCommands(sets);
  const differing = [];
  await withCalculator({}, async (tab) => {
    for (let first = 0; first < sets.length; first += kBatch) {
      const batch = sets.slice(first, first + kBatch).map(({ command, fields }) => (
        { button: kCommandButtons[command], fields }));
      const got = await tab.evaluate(pressAll, { sets: batch, ids: kFieldIds });
      for (const [k, texts] of got.entries()) {
        if (JSON.stringify(texts) !== JSON.stringify(want[first + k])) {
          differing.push({ i: first + k, got: texts });
        }
      }
    }
  });
  for (const { i, got } of differing.slice(0, 10)) {
    console.log(`set ${i} differs: ${JSON.stringify(sets[i])}\n` +
                `  page:   ${JSON.stringify(got)}\n  native: ${JSON.stringify(want[i])}`);
  }
  console.log(`random field sets in ${engine}: ${sets.length} compared, ` +
              `${differing.length} differ`);
  assert.equal(differing.length, 0);
});

// ---------------------------------------------------------------------------
// The dialog manager's keys.

test('keys: Tab and Shift+Tab go round the tab stops in template order', async () => {
  const { tabOrder } = cases();
  await withCalculator({}, async (tab) => {
    assert.equal(await focusedId(tab), tabOrder[0], 'the focus starts in the principal field');
    const forward = [];
    for (let i = 0; i < tabOrder.length; i++) {
      await tab.press('Tab');
      forward.push(await focusedId(tab));
    }
    assert.deepEqual(forward, [...tabOrder.slice(1), tabOrder[0]]);
    const backward = [];
    for (let i = 0; i < tabOrder.length; i++) {
      await tab.press('Shift+Tab');
      backward.push(await focusedId(tab));
    }
    assert.deepEqual(backward, [...tabOrder].reverse());
  });
});

test('keys: Space and Enter press the focused button; typing in the total does nothing',
     async () => {
  await withCalculator({}, async (tab) => {
    await typeLoan(tab, kLoan100);
    await tab.focus(controlSelector(1005));
    await tab.press('Space');
    await waitCompleted(tab, 1);
    assert.equal(await fieldValue(tab, 1004), '50.75');
    await tab.focus(controlSelector(1006));
    await tab.press('Enter');
    await waitCompleted(tab, 2);
    assert.equal(await fieldValue(tab, 1000), '100.00');
    assert.equal(await state(tab), 'ready');
    await tab.focus(controlSelector(1007));
    await tab.press('9');
    assert.equal(await fieldValue(tab, 1007), '101.50');
  });
});

test('keys: Enter and Escape that an input method composes with leave the dialog alone',
     async () => {
  await withCalculator({}, async (tab) => {
    await typeInto(tab, 1000, '百');
    for (const key of ['Enter', 'Escape']) {
      await tab.evaluate((k) => {
        document.getElementById('control-1000').dispatchEvent(new KeyboardEvent('keydown', {
          key: k, keyCode: 229, isComposing: true, bubbles: true, cancelable: true }));
      }, key);
    }
    assert.equal(await state(tab), 'ready');
    assert.equal(await fieldValue(tab, 1000), '百');
  });
});

test('keys: F1 opens the page\'s own help, and Escape there closes only the help', async () => {
  await withCalculator({}, async (tab) => {
    await typeInto(tab, 1001, '1.5');
    await tab.press('F1');
    await tab.waitFor(() => document.getElementById('help').open);
    const text = await tab.evaluate(() => document.getElementById('help').innerText);
    assert.match(text, /Tab/);
    assert.match(text, /Nothing you type is stored/);
    await tab.press('Escape');
    await tab.waitFor(() => !document.getElementById('help').open);
    assert.equal(await state(tab), 'ready');
    assert.equal(await fieldValue(tab, 1001), '1.5');
    assert.equal(await focusedId(tab), 1001, 'the focus comes back to where it was');
  });
});

// ---------------------------------------------------------------------------
// The fields: a phone's keyboard for what each is read as, and a stated
// limit to what can be typed or pasted into one.

test('keys: the fields ask for numeric keyboards and stop at 32,767 characters', async () => {
  await withCalculator({}, async (tab) => {
    const modes = await tab.evaluate(() => Object.fromEntries(
      [...document.querySelectorAll('.client input')].map((edit) => [
        edit.dataset.controlId, edit.readOnly ? 'read-only' : edit.inputMode])));
    assert.deepEqual(modes, { 1000: 'decimal', 1001: 'decimal', 1002: 'numeric',
                              1003: 'numeric', 1004: 'decimal', 1007: 'read-only' });
    // A paste far beyond the limit, of mixed scripts, is cut at the limit
    // (in UTF-16 code units, as a Win32 edit counts) and the page still
    // answers; only the first 1,023 bytes are read, as ever.
    const pasted = '1234567890年利漢字かなカナ'.repeat(2000);
    await tab.click(controlSelector(1000));
    await tab.insertText(pasted);
    assert.equal(await tab.evaluate(() => document.getElementById('control-1000').value.length),
                 32767);
    await typeInto(tab, 1001, '0');
    await typeInto(tab, 1002, '12');
    await typeInto(tab, 1003, '1');
    await pressButton(tab, 1005);
    assert.equal(await fieldValue(tab, 1004), '1234567890.00');
  });
});

// ---------------------------------------------------------------------------
// Ending: Enter in a field, Escape, 終了 and the close box end the dialog
// without computing; a tab that cannot be closed says so and starts again.

const kEndings = [
  ['Enter in a field', (tab) => tab.click(controlSelector(1003)).then(() => tab.press('Enter'))],
  ['Escape', (tab) => tab.press('Escape')],
  ['a click on 終了', (tab) => tab.click(controlSelector(kIdOk))],
  ['Space on 終了', async (tab) => {
    await tab.focus(controlSelector(kIdOk));
    await tab.press('Space');
  }],
  ['the close box', (tab) => tab.click('.caption .close')],
];

for (const [name, endIt] of kEndings) {
  test(`ending: ${name} ends the dialog in a tab the page may not close`, async () => {
    await withCalculator({}, async (tab) => {
      // A tab that held another page first (here about:blank): the browser
      // does not let the page close it.
      await typeLoan(tab, kLoan100);
      await endIt(tab);
      await tab.waitFor(() => document.documentElement.dataset.state === 'ended');
      assert.equal(await completed(tab), 0, 'nothing was computed');
      assert.doesNotMatch(await tab.evaluate(() => document.body.innerText), /100/,
                          'nothing typed is left in the page');
      assert.equal(await tab.evaluate(() => document.querySelectorAll('input').length), 0,
                   'the fields are gone');
      assert.equal(await focusedDomId(tab), 'restart');
      await tab.press('Enter');
      await waitReady(tab);
      assert.deepEqual(Object.values(await fieldTexts(tab)), ['', '', '', '', '', '']);
      assert.equal(await focusedId(tab), 1000);
    });
  });
}

test('ending: nothing of a run is left in the page, not even its announced results',
     async () => {
  await withCalculator({}, async (tab) => {
    await typeLoan(tab, kLoan100);
    await pressButton(tab, 1005);
    await tab.waitFor(() => document.getElementById('announce').textContent !== '');
    await tab.press('Escape');
    await tab.waitFor(() => document.documentElement.dataset.state === 'ended');
    assert.doesNotMatch(await tab.evaluate(() => document.body.innerText), /50\.75|100/);
  });
});

// Windows the page itself may close: one opened by script, and a tab opened
// straight at the page (Chromium started on it). The drivers of the other
// engines hand out windows only of their own.
test('ending: a window opened by script closes', { skip: engine === 'webkit' }, async () => {
  await withCalculator({}, async (tab) => {
    const popup = await openPopup(tab, pageUrl());
    await popup.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    const closed = new Promise((resolve) => popup.once('close', resolve));
    // The window may be gone before the key press reports back.
    await popup.keyboard.press('Escape').catch(() => {});
    await closed;
    assert.ok(popup.isClosed());
  });
});

async function openPopup(tab, url) {
  if (tab.engine === 'chromium') {
    const [popup] = await Promise.all([
      tab.page.waitForEvent('popup'),
      tab.evaluate((u) => { window.open(u, '_blank', 'popup'); }, url),
    ]);
    return popup;
  }
  const [popup] = await Promise.all([
    new Promise((resolve) => tab.page.once('popup', resolve)),
    tab.evaluate((u) => { window.open(u, '_blank', 'popup'); }, url),
  ]);
  return popup;
}

test('ending: a tab opened straight at the page closes', { skip: engine !== 'chromium' },
     async () => {
  const profile = mkdtempSync(join(tmpdir(), 'tovel-web-'));
  const { page, end } = await launchChromiumOnPage(pageUrl(), profile);
  try {
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    assert.equal(await page.evaluate(() => history.length), 1);
    await page.locator(controlSelector(1000)).click();
    await page.keyboard.insertText('100');
    const closed = page.waitForEvent('close');
    await page.locator(controlSelector(kIdOk)).click().catch(() => {});
    await closed;
  } finally {
    await end();
    rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  }
});

// ---------------------------------------------------------------------------
// Accessibility, from the engine's own accessibility tree: each tab stop is
// found by its role and accessible name.

test('accessibility: fields are named by their labels, buttons by their texts', async () => {
  const { controls, tabOrder } = cases();
  await withCalculator({}, async (tab) => {
    for (const id of tabOrder) {
      const at = controls.findIndex((control) => control.id === id);
      const control = controls[at];
      const [role, name] = control.kind === 'edit' ? ['textbox', controls[at - 1].text]
                                                   : ['button', control.text];
      assert.equal(await tab.idByRole(role, name), `control-${id}`, `${role} "${name}"`);
      const readOnly = await tab.evaluate((i) => document.getElementById(`control-${i}`).readOnly,
                                          id);
      assert.equal(readOnly ?? false, control.kind === 'edit' && (control.style & 0x800) !== 0);
    }
    assert.notEqual(await tab.idByRole('dialog', 'Tovel'), null, 'the window is a dialog');
  });
});

// What a screen reader says is checked with Orca (screen_reader.sh); here,
// in every engine, what the live regions are given.
test('accessibility: results are announced politely, again when they repeat', async () => {
  await withCalculator({}, async (tab) => {
    await typeLoan(tab, kLoan100);
    // Each time a region gets words: which region, what it held before,
    // and the words.
    await tab.evaluate(() => {
      window.announced = [];
      const regions = [...document.querySelectorAll('#announce [aria-live]')];
      const held = regions.map((region) => region.textContent);
      new MutationObserver(() => {
        for (const [i, region] of regions.entries()) {
          if (region.textContent && region.textContent !== held[i]) {
            window.announced.push({ region: i, before: held[i], words: region.textContent });
          }
          held[i] = region.textContent;
        }
      }).observe(document.getElementById('announce'), { childList: true, subtree: true,
                                                        characterData: true });
    });
    const result = '1回あたり返済額 50.75、総返済額 101.50';
    for (let press = 1; press <= 3; press++) {
      await pressButton(tab, 1005);
      await tab.waitFor((n) => window.announced.length >= n, press);
    }
    assert.deepEqual(await tab.evaluate(() => [...document.querySelectorAll(
      '#announce [aria-live]')].map((region) => region.getAttribute('aria-live'))),
                     ['polite', 'polite']);
    // Each press puts the result into a region that was empty; two in a
    // row never say the very same text, which a screen reader would drop.
    const said = await tab.evaluate(() => window.announced);
    assert.deepEqual(said.map(({ words }) => words.trimEnd()), [result, result, result]);
    assert.deepEqual(said.map(({ before }) => before), ['', '', '']);
    assert.notEqual(said[0].words, said[1].words);
    assert.notEqual(said[1].words, said[2].words);
  });
});

test('accessibility: the focus is always drawn', async () => {
  await withCalculator({}, async (tab) => {
    for (const id of [1000, 1007, 1005, kIdOk]) {
      await tab.focus(controlSelector(id));
      const outline = await tab.evaluate((i) => {
        const style = getComputedStyle(document.getElementById(`control-${i}`));
        return `${style.outlineStyle} ${style.outlineWidth}`;
      }, id);
      assert.equal(outline, 'solid 2px', `the focus ring of control ${id}`);
    }
  });
});

// ---------------------------------------------------------------------------
// Layout: the template in pixels from the font, at a desktop's width and at
// a phone's 360 and 320 px.

async function layoutFacts(tab) {
  return tab.evaluate(() => {
    const texts = [...document.querySelectorAll('.window *, .schedule *')]
        .filter((element) => element.childNodes.length &&
                             [...element.childNodes].some((n) => n.nodeType === 3 &&
                                                                 n.textContent.trim()))
        .concat([...document.querySelectorAll('.window input, .schedule select')]);
    const sizes = texts.map((element) => parseFloat(getComputedStyle(element).fontSize));
    const rects = [...document.querySelectorAll('.client > *')].map((element) => {
      const r = element.getBoundingClientRect();
      return { id: Number(element.dataset.controlId), left: r.left, right: r.right,
               top: r.top, bottom: r.bottom };
    });
    return { scrollWidth: document.documentElement.scrollWidth,
             width: document.documentElement.clientWidth, smallest: Math.min(...sizes), rects };
  });
}

for (const [name, size] of [['desktop', { width: 800, height: 500 }],
                            ['phone', { width: 360, height: 740, mobile: true }],
                            ['small phone', { width: 320, height: 640, mobile: true }]]) {
  test(`layout: on a ${name} the dialog fits, text at 12 px or more, rows as in the template`,
       async () => {
    const { controls } = cases();
    await withCalculator(size, async (tab) => {
      const facts = await layoutFacts(tab);
      assert.ok(facts.scrollWidth <= facts.width, `no horizontal scrolling (${facts.scrollWidth})`);
      assert.ok(facts.smallest >= 12, `smallest text ${facts.smallest} px`);
      // Controls on one template row share their top; a control further right in
      // the template is further right on the page.
      for (const [i, a] of controls.entries()) {
        for (const [k, b] of controls.entries()) {
          const ra = facts.rects[i];
          const rb = facts.rects[k];
          if (a.y === b.y) {
            assert.ok(Math.abs(ra.top - rb.top) < 1, `rows of ${i} and ${k}`);
          }
          if (a.y === b.y && a.x + a.cx <= b.x) {
            assert.ok(ra.right <= rb.left + 0.5, `${i} left of ${k}`);
          }
        }
        assert.ok(facts.rects[i].right <= size.width, `control ${i} inside the viewport`);
      }
      // A schedule below the dialog scrolls in its own box, not the page.
      await typeLoan(tab, [[1000, '50000000'], [1001, '1.5'], [1002, '12'], [1003, '420']]);
      await makeSchedule(tab, 'yen-floor-level', 'level');
      const withSchedule = await layoutFacts(tab);
      assert.ok(withSchedule.scrollWidth <= withSchedule.width,
                `no horizontal scrolling with a schedule (${withSchedule.scrollWidth})`);
      assert.ok(withSchedule.smallest >= 12, `smallest text ${withSchedule.smallest} px`);
    });
  });
}

// ---------------------------------------------------------------------------
// Offline: from disk and from a static server, no request beyond the page,
// nothing stored.

async function serve(path) {
  const body = readFileSync(path);
  const server = createServer((request, response) => {
    if (request.url === '/tovel.html') {
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      response.end(body);
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/tovel.html` };
}

// What the page keeps in the browser, seen from inside it.
async function storedState(tab) {
  return tab.evaluate(async () => ({
    cookie: document.cookie,
    local: localStorage.length,
    session: sessionStorage.length,
    databases: indexedDB.databases ? (await indexedDB.databases()).length : 0,
    caches: 'caches' in self ? (await caches.keys()).length : 0,
  }));
}

const kNothingStored = { cookie: '', local: 0, session: 0, databases: 0, caches: 0 };

// What the page fetched or was refused, seen from inside it: resources it
// loaded, and every attempt its security policy refused.
async function watchFetches(tab) {
  await tab.evaluate(() => {
    window.refused = [];
    addEventListener('securitypolicyviolation', (event) => window.refused.push(event.blockedURI));
  });
}

async function fetchedFromPage(tab) {
  return tab.evaluate(() => ({
    resources: performance.getEntriesByType('resource').map((entry) => entry.name)
                          .filter((name) => !name.startsWith('blob:')),
    refused: window.refused,
  }));
}

// Chromium's own record of the requests of the tab's context.
function recordRequests(tab) {
  const requests = [];
  tab.context?.on?.('request', (request) => requests.push(request.url()));
  return requests;
}

async function useTheCalculator(tab) {
  await typeLoan(tab, [[1000, '300000000'], [1001, '1.0'], [1002, '12'], [1003, '180']]);
  await pressButton(tab, 1005);
  assert.equal(await fieldValue(tab, 1004), '1795483.54');
  assert.equal(await fieldValue(tab, 1007), '323187037.84');
  await tab.press('F1');
  await tab.press('Escape');
  await pressButton(tab, 1006);
  await makeSchedule(tab, 'yen-floor', 'level');
}

test('offline: from file://, nothing is fetched and nothing is stored', async () => {
  await withCalculator({}, async (tab) => {
    const requests = recordRequests(tab);
    await watchFetches(tab);
    await useTheCalculator(tab);
    assert.deepEqual(await fetchedFromPage(tab), { resources: [], refused: [] });
    // The Worker starts from a Blob of the page's own text: no request.
    assert.deepEqual(requests.filter((url) => !url.startsWith('blob:')), []);
    assert.deepEqual(await storedState(tab), kNothingStored);
  });
});

test('offline: from a static server, the page is the only request and nothing is stored',
     async () => {
  const { server, url } = await serve(pagePath());
  const served = [];
  server.on('request', (request) => served.push(request.url));
  try {
    await withCalculator({ url }, async (tab) => {
      await watchFetches(tab);
      await useTheCalculator(tab);
      assert.deepEqual(await fetchedFromPage(tab), { resources: [], refused: [] });
      assert.deepEqual(await storedState(tab), kNothingStored);
    });
    assert.deepEqual(served, ['/tovel.html'], 'what the server was asked for');
  } finally {
    server.close();
  }
});

// ---------------------------------------------------------------------------
// A long calculation: the page keeps running, shows 計算中…, takes no input,
// and the result is the native one.

test('long: 2^31-1 repayments keep the page responsive and give the native result',
     async () => {
  const fields = { 1000: '300000000', 1001: '0.00001', 1002: '12', 1003: '2147483647' };
  const [want] = await nativeCommands([{ command: 'payment', fields }]);
  await withCalculator({}, async (tab) => {
    for (const [id, text] of Object.entries(fields)) {
      await typeInto(tab, Number(id), text);
    }
    await tab.evaluate(() => {
      window.ticks = 0;
      window.ticker = setInterval(() => { window.ticks += 1; }, 20);
    });
    const started = Date.now();
    await tab.click(controlSelector(1005));
    await tab.waitFor(() => document.body.innerText.includes('計算中…'), undefined, 5000);
    // Input is refused while the command runs.
    await tab.click(controlSelector(1000));
    await tab.press('9');
    await tab.press('Escape');
    await waitCompleted(tab, 1);
    const elapsed = Date.now() - started;
    const ticks = await tab.evaluate(() => {
      clearInterval(window.ticker);
      return window.ticks;
    });
    console.log(`long calculation in ${engine}: ${elapsed} ms, ${ticks} timer ticks of 20 ms`);
    assert.ok(elapsed > 200, `the calculation took ${elapsed} ms: too short to show anything`);
    // A blocked page would tick once at most; a loaded machine may delay some.
    assert.ok(ticks >= elapsed / 20 / 4, `the page's timer ticked ${ticks} times in ${elapsed} ms`);
    assert.deepEqual(await fieldTexts(tab), want);
    assert.equal(await tab.evaluate(() => document.body.innerText.includes('計算中…')), false,
                 '計算中… goes away');
  });
});

// ---------------------------------------------------------------------------
// The repayment schedule below the dialog: its table and its CSV download
// against tovel-calc built for the build machine, on random loans.

const kPresets = ['exact', 'yen-floor', 'yen-floor-level', 'yen-ceiling', 'yen-nearest', 'cent'];
// What the page shows of a schedule (web/schedule_view.js): every row up to
// 120, else the first 96 and the last 24; the module computes at most
// 100,000 rows.
const kTableRows = 120;
const kTableHead = 96;
const kTableTail = 24;
const kPageRows = 100000;

// tovel-calc schedule ... --format csv for the texts: its bytes, or null
// where it refuses. Only the first lines of a schedule too long for the
// page are read (tovel-calc stops quietly when its reader goes).
function nativeSchedule({ texts, preset, method }) {
  const args = ['schedule', ...texts, '--rounding', preset, '--method', method, '--format', 'csv'];
  const run = spawnSync('sh', ['-c', `"$0" "$@" | head -n ${kPageRows + 10}`, env.TOVEL_CALC,
                               ...args], { maxBuffer: 1 << 28 });
  if (run.status !== 0) {
    throw new Error(`tovel-calc ${args.join(' ')}: ${run.stderr}`);
  }
  if (run.stdout.length === 0) {
    assert.match(String(run.stderr), /^tovel-calc: /, `tovel-calc ${args.join(' ')}`);
    return null;
  }
  return run.stdout;
}

// The table the page must show for tovel-calc's CSV: cells by row.
function expectedTable(csv) {
  const lines = csv.toString('latin1').split('\r\n').slice(0, -1);
  const rows = lines.filter((line) => /^[0-9]/.test(line)).map((line) => line.split(','));
  const total = lines.find((line) => line.startsWith('total,'));
  if (rows.length > kPageRows) {
    return { cut: true, body: [...rows.slice(0, kTableHead), ['…']], foot: [] };
  }
  const body = rows.length > kTableRows
    ? [...rows.slice(0, kTableHead), [`… ${(rows.length - kTableHead - kTableTail)
      .toLocaleString('ja-JP')} 回分を省略 (CSV にはすべての回があります) …`],
       ...rows.slice(-kTableTail)]
    : rows;
  return { cut: false, shortened: rows.length > kTableRows, body,
           foot: [['合計', ...total.split(',').slice(1, 4), '']] };
}

async function scheduleCount(tab) {
  return tab.evaluate(() => Number(document.documentElement.dataset.schedules ?? 0));
}

// Makes the schedule with the mouse and waits for it.
async function makeSchedule(tab, preset, method) {
  await tab.selectOption('#schedule-rounding', preset);
  await tab.selectOption('#schedule-method', method);
  const before = await scheduleCount(tab);
  await tab.click('#schedule-make');
  await tab.waitFor((n) => Number(document.documentElement.dataset.schedules ?? 0) > n &&
                           document.documentElement.dataset.state === 'ready', before, 120000);
}

async function shownTable(tab) {
  return tab.evaluate(() => {
    const cells = (rows) => [...rows].map((row) => [...row.cells].map((cell) => cell.textContent));
    const box = document.querySelector('.schedule-table');
    return { hidden: box.hidden,
             body: cells(box.querySelectorAll('tbody tr')),
             foot: cells(box.querySelectorAll('tfoot tr')),
             message: document.getElementById('schedule-message').textContent,
             download: !document.getElementById('schedule-csv').disabled };
  });
}

// The CSV the page offers when `click` presses its button: {name, bytes}.
// Chromium saves a real download; in the other engines the page's Blob is
// read where it is made, and the save itself is held back.
async function downloaded(tab, click) {
  if (tab.engine === 'chromium') {
    const [download] = await Promise.all([tab.page.waitForEvent('download'), click()]);
    return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
  }
  await tab.evaluate(() => {
    window.tovelDownload = null;
    const create = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      window.tovelBlob = blob;
      return create(blob);
    };
    const anchorClick = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function click() {
      if (!this.download) {
        anchorClick.call(this);
        return;
      }
      const name = this.download;
      window.tovelBlob.arrayBuffer().then((buffer) => {
        const bytes = new Uint8Array(buffer);
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) {
          binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        }
        window.tovelDownload = { name, base64: btoa(binary) };
      });
    };
  });
  await click();
  await tab.waitFor(() => window.tovelDownload !== null);
  const { name, base64 } = await tab.evaluate(() => window.tovelDownload);
  return { name, bytes: Buffer.from(base64, 'base64') };
}

// In the page: each loan's schedule as shown (see shownTable) and the
// SHA-256 and length of its CSV's bytes (null when none is offered), the
// save itself held back: the CSV is read from the Blob the page makes for
// it, and only its digest crosses to the test.
async function scheduleAll({ loans }) {
  const create = URL.createObjectURL;
  const anchorClick = HTMLAnchorElement.prototype.click;
  let blob = null;
  URL.createObjectURL = (made) => {
    blob = made;
    return create(made);
  };
  HTMLAnchorElement.prototype.click = function click() {
    if (!this.download) {
      anchorClick.call(this);
    }
  };
  const digest = async (bytes) => {
    const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return `${bytes.length}:${[...hash].map((b) => b.toString(16).padStart(2, '0')).join('')}`;
  };
  const cells = (rows) => [...rows].map((row) => [...row.cells].map((cell) => cell.textContent));
  const shown = [];
  try {
    for (const { texts, preset, method } of loans) {
      for (const [k, text] of texts.entries()) {
        const edit = document.getElementById(`control-${1000 + k}`);
        edit.value = text;
        edit.dispatchEvent(new InputEvent('input', { bubbles: true,
                                                     inputType: 'insertFromPaste' }));
      }
      for (const [id, value] of [['schedule-rounding', preset], ['schedule-method', method]]) {
        const select = document.getElementById(id);
        select.value = value;
        select.dispatchEvent(new Event('change', { bubbles: true }));
      }
      await window.tovelPressed('schedules', () => {
        document.getElementById('schedule-make').click();
      });
      const box = document.querySelector('.schedule-table');
      const download = document.getElementById('schedule-csv');
      let csv = null;
      if (!download.disabled) {
        blob = null;
        download.click();
        csv = await digest(new Uint8Array(await blob.arrayBuffer()));
      }
      shown.push({ hidden: box.hidden, body: cells(box.querySelectorAll('tbody tr')),
                   foot: cells(box.querySelectorAll('tfoot tr')),
                   message: document.getElementById('schedule-message').textContent,
                   download: !download.disabled, csv });
    }
  } finally {
    URL.createObjectURL = create;
    HTMLAnchorElement.prototype.click = anchorClick;
  }
  return shown;
}

test('schedule: random loans\' tables and CSV downloads are tovel-calc\'s bytes', async () => {
  const seed = Number(env.TOVEL_WEB_SEED ?? 20261219);
  const loans = scheduleLoans(seed, Number(env.TOVEL_WEB_SCHEDULES ?? 240), kPresets);
  console.log(`random loans: seed ${seed} (TOVEL_WEB_SEED=<seed> replays one)`);
  const want = loans.map(nativeSchedule);
  const differing = [];
  const seen = { whole: 0, cut: 0, refused: 0, shortened: 0, early: 0,
                 ...Object.fromEntries(kPresets.map((name) => [name, 0])) };
  await withCalculator({}, async (tab) => {
    for (let first = 0; first < loans.length; first += kBatch) {
      const batch = loans.slice(first, first + kBatch).map(({ spaced, preset, method }) => (
        { texts: spaced, preset, method }));
      const got = await tab.evaluate(scheduleAll, { loans: batch });
      for (const [k, shown] of got.entries()) {
        const i = first + k;
        const loan = loans[i];
        seen[loan.preset] += 1;
        const problems = [];
        if (want[i] === null) {
          seen.refused += 1;
          if (!shown.hidden || shown.download || !shown.message) {
            problems.push(`a schedule where tovel-calc refuses: ${shown.message}`);
          }
        } else {
          const table = expectedTable(want[i]);
          if (JSON.stringify([shown.body, shown.foot]) !==
              JSON.stringify([table.body, table.foot])) {
            problems.push('the table differs');
          }
          if (table.cut) {
            seen.cut += 1;
            if (shown.download) {
              problems.push('a CSV offered for a cut schedule');
            }
          } else if (!shown.download) {
            problems.push(`no CSV: ${shown.message}`);
          } else {
            seen.whole += 1;
            if (table.shortened) {
              seen.shortened += 1;
            }
            if (want[i].includes('note,ends-after-row')) {
              seen.early += 1;
            }
            const native = `${want[i].length}:${createHash('sha256').update(want[i])
                                                                   .digest('hex')}`;
            if (shown.csv !== native) {
              problems.push(`the CSV differs (length:SHA-256 ${shown.csv} against ${native})`);
            }
          }
        }
        if (problems.length) {
          differing.push({ i, problems });
        }
      }
    }
  });
  for (const { i, problems } of differing.slice(0, 10)) {
    console.log(`loan ${i} differs: ${JSON.stringify(loans[i])}: ${problems.join('; ')}`);
  }
  console.log(`random loans in ${engine}: ${loans.length} compared (${JSON.stringify(seen)}), ` +
              `${differing.length} differ`);
  assert.equal(differing.length, 0);
  // The generator reaches every class it aims at.
  for (const [name, n] of Object.entries(seen)) {
    assert.ok(n > 0, `no ${name} schedule drawn`);
  }
});

const kLoan420 = [[1000, '30000000'], [1001, '1.5'], [1002, '12'], [1003, '420']];

test('schedule: reached by F6 and used from the keyboard alone, every control named',
     async () => {
  await withCalculator({}, async (tab) => {
    await typeLoan(tab, kLoan420);
    // WebKit exposes a drop-down list as a pop-up button, as Safari does.
    const list = engine === 'webkit' ? 'button' : 'combobox';
    for (const [role, name, id] of [[list, '丸め', 'schedule-rounding'],
                                    [list, '返済方法', 'schedule-method'],
                                    ['button', '予定表を作成', 'schedule-make'],
                                    ['button', 'CSV を保存', 'schedule-csv']]) {
      assert.equal(await tab.idByRole(role, name), id, `${role} "${name}"`);
    }
    await tab.press('F6');
    assert.equal(await focusedDomId(tab), 'schedule-rounding');
    // 円未満切り捨て (yen-floor): the second preset, chosen with the arrow key.
    await tab.press('ArrowDown');
    assert.equal(await tab.evaluate(() => document.activeElement.value), 'yen-floor');
    await tab.press('Tab');
    assert.equal(await focusedDomId(tab), 'schedule-method');
    await tab.press('Tab');
    const before = await scheduleCount(tab);
    await tab.press('Enter');
    await tab.waitFor((n) => Number(document.documentElement.dataset.schedules) > n, before);
    const shown = await shownTable(tab);
    // 3,000万円 at 1.5 % over 420 months, yen-floor: 91,855 a month.
    assert.deepEqual(shown.body[0].slice(0, 2), ['1', '91855.00']);
    assert.equal(shown.body.length, kTableHead + 1 + kTableTail);
    assert.equal(await tab.idByRole('region', '返済予定表の表') !== null, true);
    await tab.press('Tab');
    assert.equal(await focusedDomId(tab), 'schedule-csv');
    const { name, bytes } = await downloaded(tab, () => tab.press('Space'));
    assert.equal(name, 'tovel-schedule-yen-floor.csv');
    assert.ok(bytes.equals(nativeSchedule(
      { texts: ['30000000', '1.5', '12', '420'], preset: 'yen-floor', method: 'level' })));
    // Escape outside the dialog does not end it; F6 goes back to the field
    // that had the focus.
    await tab.press('Escape');
    assert.equal(await state(tab), 'ready');
    await tab.press('F6');
    assert.equal(await focusedDomId(tab), 'control-1003');
  });
});

test('schedule: each rounding is named for what it does, its source beside it', async () => {
  await withCalculator({}, async (tab) => {
    const options = await tab.evaluate(() => [...document.querySelectorAll(
      '#schedule-rounding option')].map((option) => [option.value, option.textContent,
                                                      option.title]));
    assert.deepEqual(options.map(([value]) => value), kPresets);
    for (const [value, text, title] of options) {
      assert.doesNotMatch(text, /^[a-z-]+$/, `${value} is shown as ${text}`);
      assert.match(title, new RegExp(`--rounding ${value}\\b`));
    }
    await tab.selectOption('#schedule-rounding', 'yen-floor');
    assert.match(await tab.evaluate(() => document.getElementById('schedule-rounding-note')
                                             .textContent), /金融機関.*--rounding yen-floor/);
  });
});

test('schedule: a field the command line would refuse is named, with the reason', async () => {
  // Each text as the page's field holds it, and what the page must say.
  const kRefused = [
    [[1000, '3,000,000'], /「元金.*」の「3,000,000」は一つの数ではありません/],
    // Longer than the 1,023 bytes a field holds: the schedule reads the
    // whole text as tovel-calc does, and refuses it as tovel-calc does.
    [[1000, `3000000.${'0'.repeat(1092)}`], /「元金.*」が 1100 バイトあり.*1023 バイト/],
    [[1001, `0.${'0'.repeat(1021)}15`], /「年利.*」が 1025 バイトあり/],
    [[1003, '0'], /「総返済回数」には 1 以上の整数が必要です/],
    [[1003, '-5'], /「総返済回数」の「-5」は負の数です/],
    [[1002, '12.5'], /「年間返済回数」の「12.5」は整数ではありません/],
    [[1003, '2147483648'], /「総返済回数」は 2147483647 以下の整数/],
  ];
  await withCalculator({}, async (tab) => {
    for (const [[id, text], message] of kRefused) {
      await typeLoan(tab, [[1000, '3000000'], [1001, '1.5'], [1002, '12'], [1003, '360']]);
      await setFields(tab, { ...(await fieldTexts(tab)), [id]: text });
      await makeSchedule(tab, 'yen-floor', 'level');
      const shown = await shownTable(tab);
      assert.equal(shown.hidden, true, text);
      assert.equal(shown.download, false, text);
      assert.match(shown.message, message);
      const texts = Object.values(await fieldTexts(tab)).slice(0, 4);
      assert.equal(nativeSchedule({ texts, preset: 'yen-floor', method: 'level' }), null,
                   `tovel-calc takes ${text.slice(0, 20)}`);
    }
    // An engine's refusal: yen-floor needs whole yen.
    await typeLoan(tab, [[1000, '1000.5'], [1001, '1.5'], [1002, '12'], [1003, '360']]);
    await makeSchedule(tab, 'yen-floor', 'level');
    assert.match((await shownTable(tab)).message, /円単位の整数/);
  });
});

// The notes under a schedule come from the table of texts tovel-calc says
// them from too: each is the line tovel-calc prints under its table.
test('schedule: its notes are the words tovel-calc says', async () => {
  const kNoted = [
    [['20000', '0.25', '12', '500'], 'yen-floor'],         // ends before its count
    [['1000', '0.1', '12', '3000'], 'yen-floor'],          // never repays until the last
    [['1000', '1', '12', '700'], 'yen-floor-level'],       // a balance left
  ];
  await withCalculator({}, async (tab) => {
    for (const [texts, preset] of kNoted) {
      await typeLoan(tab, texts.map((text, k) => [1000 + k, text]));
      await makeSchedule(tab, preset, 'level');
      const run = spawnSync(env.TOVEL_CALC, ['schedule', ...texts, '--rounding', preset],
                            { env: { ...env, LANG: 'ja_JP.UTF-8', LC_ALL: 'ja_JP.UTF-8' } });
      const said = run.stdout.toString('utf8').trimEnd().split('\n').at(-1);
      assert.match(said, /回目で返済が終わります|元金が減らず|残高/, texts.join(' '));
      assert.ok((await shownTable(tab)).message.includes(said),
                `${texts.join(' ')}: the page says "${(await shownTable(tab)).message}"`);
    }
  });
});

test('schedule: it is taken away the moment the loan or the choice changes', async () => {
  await withCalculator({}, async (tab) => {
    await typeLoan(tab, kLoan420);
    const shownAfter = async (change) => {
      await makeSchedule(tab, 'yen-floor', 'level');
      assert.equal((await shownTable(tab)).hidden, false);
      await change();
      return shownTable(tab);
    };
    const changes = [
      ['typing into the rate', () => tab.click(controlSelector(1001)).then(() => tab.press('5'))],
      ['another rounding', () => tab.selectOption('#schedule-rounding', 'cent')],
      ['another method', () => tab.selectOption('#schedule-method', 'equal-principal')],
      // 元金計算 writes the principal the instalment repays: a new loan.
      ['元金計算', async () => {
        await typeInto(tab, 1004, '90000');
        await pressButton(tab, 1006);
      }],
    ];
    for (const [name, change] of changes) {
      await typeLoan(tab, kLoan420);
      await tab.selectOption('#schedule-method', 'level');
      const shown = await shownAfter(change);
      assert.equal(shown.hidden, true, `the table after ${name}`);
      assert.equal(shown.download, false, `the CSV after ${name}`);
      assert.match(shown.message, /入力が変わったため/, name);
    }
    // 返済額計算 changes none of the loan's four fields: the table stays.
    await typeLoan(tab, kLoan420);
    const shown = await shownAfter(() => pressButton(tab, 1005));
    assert.equal(shown.hidden, false);
    assert.equal(shown.download, true);
    // While a new one is made, nothing of the old one is on screen.
    await typeInto(tab, 1003, '2000000');
    await tab.selectOption('#schedule-rounding', 'yen-floor');
    await tab.click('#schedule-make');
    assert.deepEqual(await tab.evaluate(() => [document.querySelector('.schedule-table').hidden,
                                               document.getElementById('schedule-csv').disabled]),
                     [true, true]);
    await tab.waitFor(() => document.documentElement.dataset.state === 'ready', undefined, 120000);
  });
});

// tovel.html in headless Chromium, by keyboard and mouse. Each test's name
// starts with its group ("cases:", "random:", ...), which CTest runs one at
// a time (tests/web/CMakeLists.txt). The page comes from file:// unless a
// test serves it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createServer } from 'node:http';
import { env } from 'node:process';
import { after, before, test } from 'node:test';

import {
  completed, field, fieldTexts, kFieldIds, launchBrowser, launchOnPage, nativeCommands,
  openCalculator,
  pagePath, pageUrl, pressButton, typeInto, waitCompleted, waitReady,
} from './browser.mjs';
import { fieldSets, scheduleLoans } from './field_sets.mjs';

const kIdOk = 1;
const kCommandButtons = { payment: 1005, principal: 1006 };
const cases = () => JSON.parse(readFileSync(env.TOVEL_CASES, 'utf8'));

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function withCalculator(options, body) {
  const opened = await openCalculator(browser, options);
  try {
    await body(opened);
    assert.deepEqual(opened.errors, [], 'errors thrown in the page');
  } finally {
    await opened.context.close();
  }
}

// ---------------------------------------------------------------------------
// The shared command cases: typed into the fields, pressed with the mouse.

test('cases: every shared command case through the page', async () => {
  const { commandCases } = cases();
  assert.ok(commandCases.length > 0);
  await withCalculator({}, async ({ page }) => {
    for (const c of commandCases) {
      // A new start for each case: every field empty, as the cases begin.
      await page.reload();
      await waitReady(page);
      // These commands take far less than 200 ms: 計算中… must never show.
      await page.evaluate(() => {
        window.busyShown = false;
        new MutationObserver(() => {
          if (document.body.innerText.includes('計算中')) window.busyShown = true;
        }).observe(document.body, { subtree: true, childList: true, characterData: true });
      });
      for (const id of kFieldIds) {
        if (c.before[id]) await typeInto(page, id, c.before[id]);
      }
      for (const [index, step] of c.steps.entries()) {
        await pressButton(page, kCommandButtons[step.command]);
        assert.deepEqual(await fieldTexts(page), step.want,
                         `${c.name}, press ${index + 1} (${step.command})`);
      }
      assert.equal(await page.evaluate(() => window.busyShown), false, `${c.name}: 計算中… shown`);
    }
    console.log(`shared command cases: ${commandCases.length} compared through the page`);
  });
});

// ---------------------------------------------------------------------------
// Random field sets: the page against the commands built for the build
// machine, on the same texts.

// Puts the texts into the fields as a paste would (one input event each),
// the read-only total included, which the native run also starts from.
async function setFields(page, fields) {
  await page.evaluate(({ ids, texts }) => {
    for (const id of ids) {
      const edit = document.getElementById(`control-${id}`);
      edit.value = texts[id] ?? '';
      edit.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
    }
  }, { ids: kFieldIds, texts: fields });
}

test('random: 1200 field sets give the native commands\' texts', async () => {
  const seed = Number(env.TOVEL_WEB_SEED ?? 20261219);
  const sets = fieldSets(seed, Number(env.TOVEL_WEB_CASES ?? 1200));
  console.log(`random field sets: seed ${seed} (TOVEL_WEB_SEED=<seed> replays one)`);
  const want = await nativeCommands(sets);
  // Four pages at a time, each with every fourth set.
  const kPages = 4;
  const differing = [];
  await Promise.all(Array.from({ length: kPages }, (_, lane) => withCalculator({}, async ({ page }) => {
    for (let i = lane; i < sets.length; i += kPages) {
      const { command, fields } = sets[i];
      await setFields(page, fields);
      await pressButton(page, kCommandButtons[command]);
      const got = await fieldTexts(page);
      if (JSON.stringify(got) !== JSON.stringify(want[i])) differing.push({ i, got });
    }
  })));
  for (const { i, got } of differing.slice(0, 10)) {
    console.log(`set ${i} differs: ${JSON.stringify(sets[i])}\n` +
                `  page:   ${JSON.stringify(got)}\n  native: ${JSON.stringify(want[i])}`);
  }
  console.log(`random field sets: ${sets.length} compared, ${differing.length} differ`);
  assert.equal(differing.length, 0);
});

// ---------------------------------------------------------------------------
// The dialog manager's keys.

async function focusedId(page) {
  return page.evaluate(() => Number(document.activeElement?.dataset.controlId ?? 0));
}

test('keys: Tab and Shift+Tab go round the tab stops in template order', async () => {
  const { tabOrder } = cases();
  await withCalculator({}, async ({ page }) => {
    assert.equal(await focusedId(page), tabOrder[0], 'the focus starts in the principal field');
    const forward = [];
    for (let i = 0; i < tabOrder.length; i++) {
      await page.keyboard.press('Tab');
      forward.push(await focusedId(page));
    }
    assert.deepEqual(forward, [...tabOrder.slice(1), tabOrder[0]]);
    const backward = [];
    for (let i = 0; i < tabOrder.length; i++) {
      await page.keyboard.press('Shift+Tab');
      backward.push(await focusedId(page));
    }
    assert.deepEqual(backward, [...tabOrder].reverse());
  });
});

test('keys: Space and Enter press the focused button; typing in the total does nothing',
     async () => {
  await withCalculator({}, async ({ page }) => {
    for (const [id, text] of [[1000, '100'], [1001, '12'], [1002, '12'], [1003, '2']]) {
      await typeInto(page, id, text);
    }
    await field(page, 1005).focus();
    await page.keyboard.press('Space');
    await waitCompleted(page, 1);
    assert.equal(await field(page, 1004).inputValue(), '50.75');
    await field(page, 1006).focus();
    await page.keyboard.press('Enter');
    await waitCompleted(page, 2);
    assert.equal(await field(page, 1000).inputValue(), '100.00');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'ready');
    await field(page, 1007).focus();
    await page.keyboard.type('9');
    assert.equal(await field(page, 1007).inputValue(), '101.50');
  });
});

test('keys: Enter and Escape that an input method composes with leave the dialog alone',
     async () => {
  await withCalculator({}, async ({ page }) => {
    await typeInto(page, 1000, '百');
    for (const key of ['Enter', 'Escape']) {
      await field(page, 1000).evaluate((edit, k) => {
        edit.dispatchEvent(new KeyboardEvent('keydown', { key: k, keyCode: 229, isComposing: true,
                                                          bubbles: true, cancelable: true }));
      }, key);
    }
    assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'ready');
    assert.equal(await field(page, 1000).inputValue(), '百');
  });
});

test('keys: F1 opens the page\'s own help, and Escape there closes only the help', async () => {
  await withCalculator({}, async ({ page }) => {
    await typeInto(page, 1001, '1.5');
    await page.keyboard.press('F1');
    const help = page.getByRole('dialog', { name: /ヘルプ/ });
    await help.waitFor({ state: 'visible' });
    assert.match(await help.innerText(), /Tab/);
    assert.match(await help.innerText(), /Nothing you type is stored/);
    await page.keyboard.press('Escape');
    await help.waitFor({ state: 'hidden' });
    assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'ready');
    assert.equal(await field(page, 1001).inputValue(), '1.5');
    assert.equal(await focusedId(page), 1001, 'the focus comes back to where it was');
  });
});

// ---------------------------------------------------------------------------
// Ending: Enter in a field, Escape, 終了 and the close box end the dialog
// without computing; a tab that cannot be closed says so and starts again.

const kEndings = [
  ['Enter in a field', (page) => field(page, 1003).press('Enter')],
  ['Escape', (page) => page.keyboard.press('Escape')],
  ['a click on 終了', (page) => field(page, kIdOk).click()],
  ['Space on 終了', async (page) => { await field(page, kIdOk).focus();
                                     await page.keyboard.press('Space'); }],
  ['the close box', (page) => page.getByRole('button', { name: '閉じる' }).click()],
];

for (const [name, endIt] of kEndings) {
  test(`ending: ${name} ends the dialog in a tab the page may not close`, async () => {
    await withCalculator({}, async ({ page }) => {
      // A tab that held another page first (here about:blank): the browser
      // does not let the page close it.
      for (const [id, text] of [[1000, '100'], [1001, '12'], [1002, '12'], [1003, '2']]) {
        await typeInto(page, id, text);
      }
      await endIt(page);
      await page.waitForSelector('html[data-state="ended"]', { state: 'attached' });
      assert.equal(await completed(page), 0, 'nothing was computed');
      assert.doesNotMatch(await page.evaluate(() => document.body.innerText), /100/,
                          'nothing typed is left in the page');
      assert.equal(await page.locator('input').count(), 0, 'the fields are gone');
      const restart = page.getByRole('button', { name: /もう一度開始/ });
      assert.ok(await restart.evaluate((button) => button === document.activeElement));
      await page.keyboard.press('Enter');
      await waitReady(page);
      assert.deepEqual(Object.values(await fieldTexts(page)), ['', '', '', '', '', '']);
      assert.equal(await focusedId(page), 1000);
    });
  });
}

test('ending: nothing of a run is left in the page, not even its announced results',
     async () => {
  await withCalculator({}, async ({ page }) => {
    for (const [id, text] of [[1000, '100'], [1001, '12'], [1002, '12'], [1003, '2']]) {
      await typeInto(page, id, text);
    }
    await pressButton(page, 1005);
    await page.waitForFunction(() => document.getElementById('announce').textContent !== '');
    await page.keyboard.press('Escape');
    await page.waitForSelector('html[data-state="ended"]', { state: 'attached' });
    assert.doesNotMatch(await page.evaluate(() => document.body.innerText), /50\.75|100/);
  });
});

test('ending: a window opened by script closes', async () => {
  await withCalculator({}, async ({ page }) => {
    const [popup] = await Promise.all([
      page.waitForEvent('popup'),
      page.evaluate((url) => { window.open(url, '_blank', 'popup'); }, pageUrl()),
    ]);
    await waitReady(popup);
    await typeInto(popup, 1000, '100');
    const closed = popup.waitForEvent('close');
    // The window may be gone before the key press reports back.
    await popup.keyboard.press('Escape').catch(() => {});
    await closed;
    assert.ok(popup.isClosed());
  });
});

test('ending: a tab opened straight at the page closes', async () => {
  const profile = mkdtempSync(join(tmpdir(), 'tovel-web-'));
  const { page, end } = await launchOnPage(pageUrl(), profile);
  try {
    await waitReady(page);
    assert.equal(await page.evaluate(() => history.length), 1);
    await typeInto(page, 1000, '100');
    const closed = page.waitForEvent('close');
    await field(page, kIdOk).click().catch(() => {});
    await closed;
  } finally {
    await end();
    rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  }
});

// ---------------------------------------------------------------------------
// Accessibility, from the browser's accessibility tree.

const kScheduleControls = ['予定表を作成', 'CSV を保存'];

async function axNodes(page) {
  const session = await page.context().newCDPSession(page);
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  return nodes.filter((node) => !node.ignored).map((node) => ({
    role: node.role?.value,
    name: node.name?.value ?? '',
    readonly: node.properties?.some((p) => p.name === 'readonly' && p.value.value) ?? false,
    focusable: node.properties?.some((p) => p.name === 'focusable' && p.value.value) ?? false,
  }));
}

test('accessibility: fields are named by their labels, buttons by their texts', async () => {
  const { controls, tabOrder } = cases();
  await withCalculator({}, async ({ page }) => {
    const nodes = await axNodes(page);
    const focusable = nodes.filter((node) => node.focusable &&
                                             ['textbox', 'button'].includes(node.role));
    // What each tab stop should be called: an edit by the label before it.
    const want = tabOrder.map((id) => {
      const at = controls.findIndex((control) => control.id === id);
      const control = controls[at];
      return control.kind === 'edit'
          ? { role: 'textbox', name: controls[at - 1].text, readonly: (control.style & 0x800) !== 0 }
          : { role: 'button', name: control.text, readonly: false };
    });
    // The caption's close box and the schedule's controls below the dialog
    // are no tab stops of the template.
    const got = focusable.filter((node) => !['閉じる', ...kScheduleControls].includes(node.name))
                         .map(({ role, name, readonly }) => ({ role, name, readonly }));
    assert.deepEqual(got, want);
    assert.ok(nodes.some((node) => node.role === 'dialog' && node.name === 'Tovel'));
  });
});

test('accessibility: results are announced politely, the focus is always drawn', async () => {
  await withCalculator({}, async ({ page }) => {
    for (const [id, text] of [[1000, '100'], [1001, '12'], [1002, '12'], [1003, '2']]) {
      await typeInto(page, id, text);
    }
    await pressButton(page, 1005);
    const region = page.locator('[aria-live="polite"]');
    await page.waitForFunction(() => document.getElementById('announce').textContent !== '');
    assert.equal(await region.textContent(), '1回あたり返済額 50.75、総返済額 101.50');
    for (const id of [1000, 1007, 1005, kIdOk]) {
      await field(page, id).focus();
      const outline = await field(page, id).evaluate((element) => {
        const style = getComputedStyle(element);
        return `${style.outlineStyle} ${style.outlineWidth}`;
      });
      assert.equal(outline, 'solid 2px', `the focus ring of control ${id}`);
    }
  });
});

// ---------------------------------------------------------------------------
// Layout: the template in pixels from the font; a phone's 360 px.

async function layoutFacts(page) {
  return page.evaluate(() => {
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

for (const [name, viewport] of [['desktop', { width: 800, height: 500 }],
                                ['phone', { width: 360, height: 740 }]]) {
  test(`layout: on a ${name} the dialog fits, text at 12 px or more, rows as in the template`,
       async () => {
    const { controls } = cases();
    await withCalculator({ viewport, isMobile: name === 'phone', hasTouch: name === 'phone' },
                         async ({ page }) => {
      const facts = await layoutFacts(page);
      assert.ok(facts.scrollWidth <= facts.width, `no horizontal scrolling (${facts.scrollWidth})`);
      assert.ok(facts.smallest >= 12, `smallest text ${facts.smallest} px`);
      // Controls on one template row share their top; a control further right in
      // the template is further right on the page.
      for (const [i, a] of controls.entries()) {
        for (const [k, b] of controls.entries()) {
          const ra = facts.rects[i];
          const rb = facts.rects[k];
          if (a.y === b.y) assert.ok(Math.abs(ra.top - rb.top) < 1, `rows of ${i} and ${k}`);
          if (a.y === b.y && a.x + a.cx <= b.x) assert.ok(ra.right <= rb.left + 0.5,
                                                          `${i} left of ${k}`);
        }
        assert.ok(facts.rects[i].right <= viewport.width, `control ${i} inside the viewport`);
      }
      // A schedule below the dialog scrolls in its own box, not the page.
      for (const [id, text] of [[1000, '50000000'], [1001, '1.5'], [1002, '12'], [1003, '420']]) {
        await typeInto(page, id, text);
      }
      await makeSchedule(page, 'yen-floor-level', 'level');
      const withSchedule = await layoutFacts(page);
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

async function storedState(page) {
  const context = page.context();
  const state = await context.storageState({ indexedDB: true });
  const inPage = await page.evaluate(async () => ({
    cookie: document.cookie,
    local: localStorage.length,
    session: sessionStorage.length,
    databases: (await indexedDB.databases()).length,
    caches: 'caches' in self ? (await caches.keys()).length : 0,
  }));
  return { cookies: state.cookies.length,
           origins: state.origins.filter((o) => o.localStorage.length || o.indexedDB?.length)
                        .length,
           ...inPage };
}

const kNothingStored = { cookies: 0, origins: 0, cookie: '', local: 0, session: 0, databases: 0,
                         caches: 0 };

async function useTheCalculator(page) {
  for (const [id, text] of [[1000, '300000000'], [1001, '1.0'], [1002, '12'], [1003, '180']]) {
    await typeInto(page, id, text);
  }
  await pressButton(page, 1005);
  assert.equal(await field(page, 1004).inputValue(), '1795483.54');
  assert.equal(await field(page, 1007).inputValue(), '323187037.84');
  await page.keyboard.press('F1');
  await page.keyboard.press('Escape');
  await pressButton(page, 1006);
}

test('offline: from file://, the page is the only request and nothing is stored', async () => {
  await withCalculator({}, async ({ page, requests }) => {
    await useTheCalculator(page);
    // The Worker starts from a Blob of the page's own text: no request.
    const outside = requests.filter((url) => !url.startsWith('blob:'));
    assert.deepEqual(outside, [pageUrl()]);
    assert.deepEqual(await storedState(page), kNothingStored);
  });
});

test('offline: from a static server, the page is the only request and nothing is stored',
     async () => {
  const { server, url } = await serve(pagePath());
  const served = [];
  server.on('request', (request) => served.push(request.url));
  try {
    await withCalculator({ url }, async ({ page, requests }) => {
      await useTheCalculator(page);
      assert.deepEqual(requests.filter((u) => !u.startsWith('blob:')), [url]);
      assert.deepEqual(await storedState(page), kNothingStored);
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
  await withCalculator({}, async ({ page }) => {
    for (const [id, text] of Object.entries(fields)) await typeInto(page, Number(id), text);
    await page.evaluate(() => {
      window.ticks = 0;
      window.ticker = setInterval(() => { window.ticks += 1; }, 20);
    });
    const started = Date.now();
    await field(page, 1005).click();
    await page.getByText('計算中…').waitFor({ timeout: 5000 });
    // Input is refused while the command runs.
    await field(page, 1000).click();
    await page.keyboard.type('999');
    await page.keyboard.press('Escape');
    await waitCompleted(page, 1);
    const elapsed = Date.now() - started;
    const ticks = await page.evaluate(() => { clearInterval(window.ticker); return window.ticks; });
    console.log(`long calculation: ${elapsed} ms, ${ticks} timer ticks of 20 ms`);
    assert.ok(elapsed > 200, `the calculation took ${elapsed} ms: too short to show anything`);
    // A blocked page would tick once at most; a loaded machine may delay some.
    assert.ok(ticks >= elapsed / 20 / 4, `the page's timer ticked ${ticks} times in ${elapsed} ms`);
    assert.deepEqual(await fieldTexts(page), want);
    assert.equal(await page.getByText('計算中…').count(), 0, '計算中… goes away');
  });
});

// ---------------------------------------------------------------------------
// The repayment schedule below the dialog: its table and its CSV download
// against tovel-calc built for the build machine, on random loans.

const kPresets = ['exact', 'yen-floor', 'yen-floor-level', 'cent'];
// What the page shows of a schedule (page.js): every row up to 120, else
// the first 96 and the last 24; the module computes at most 100,000 rows.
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
  if (run.status !== 0) throw new Error(`tovel-calc ${args.join(' ')}: ${run.stderr}`);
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
  return { cut: false, shortened: rows.length > kTableRows, body, foot: [['合計', ...total.split(',').slice(1, 4), '']] };
}

async function scheduleCount(page) {
  return page.evaluate(() => Number(document.documentElement.dataset.schedules ?? 0));
}

// Makes the schedule with the mouse and waits for it.
async function makeSchedule(page, preset, method) {
  await page.locator('#schedule-rounding').selectOption(preset);
  await page.locator('#schedule-method').selectOption(method);
  const before = await scheduleCount(page);
  await page.locator('#schedule-make').click();
  await page.waitForFunction((n) => Number(document.documentElement.dataset.schedules ?? 0) > n &&
                                    document.documentElement.dataset.state === 'ready', before);
}

async function shownTable(page) {
  return page.evaluate(() => {
    const cells = (rows) => [...rows].map((row) => [...row.cells].map((cell) => cell.textContent));
    const box = document.querySelector('.schedule-table');
    return { hidden: box.hidden,
             body: cells(box.querySelectorAll('tbody tr')),
             foot: cells(box.querySelectorAll('tfoot tr')),
             message: document.getElementById('schedule-message').textContent,
             download: !document.getElementById('schedule-csv').disabled };
  });
}

async function downloadedCsv(page) {
  const [download] = await Promise.all([page.waitForEvent('download'),
                                        page.locator('#schedule-csv').click()]);
  return readFileSync(await download.path());
}

test('schedule: random loans\' tables and CSV downloads are tovel-calc\'s bytes', async () => {
  const seed = Number(env.TOVEL_WEB_SEED ?? 20261219);
  const loans = scheduleLoans(seed, Number(env.TOVEL_WEB_SCHEDULES ?? 240), kPresets);
  console.log(`random loans: seed ${seed} (TOVEL_WEB_SEED=<seed> replays one)`);
  const want = loans.map(nativeSchedule);
  const kPages = 4;
  const differing = [];
  const seen = { whole: 0, cut: 0, refused: 0, shortened: 0, early: 0,
                 ...Object.fromEntries(kPresets.map((name) => [name, 0])) };
  await Promise.all(Array.from({ length: kPages }, (_, lane) => withCalculator({},
                                                                              async ({ page }) => {
    for (let i = lane; i < loans.length; i += kPages) {
      const loan = loans[i];
      await setFields(page, Object.fromEntries(loan.spaced.map((t, k) => [1000 + k, t])));
      await makeSchedule(page, loan.preset, loan.method);
      const shown = await shownTable(page);
      seen[loan.preset] += 1;
      const problems = [];
      if (want[i] === null) {
        seen.refused += 1;
        if (!shown.hidden || shown.download || !/予定表を作れません/.test(shown.message)) {
          problems.push(`a schedule where tovel-calc refuses: ${shown.message}`);
        }
      } else {
        const table = expectedTable(want[i]);
        if (JSON.stringify([shown.body, shown.foot]) !== JSON.stringify([table.body, table.foot])) {
          problems.push('the table differs');
        }
        if (table.cut) {
          seen.cut += 1;
          if (shown.download) problems.push('a CSV offered for a cut schedule');
        } else if (!shown.download) {
          problems.push(`no CSV: ${shown.message}`);
        } else {
          seen.whole += 1;
          if (table.shortened) seen.shortened += 1;
          if (want[i].includes('note,ends-after-row')) seen.early += 1;
          const csv = await downloadedCsv(page);
          if (!csv.equals(want[i])) problems.push(`the CSV differs (${csv.length} bytes against ${want[i].length})`);
        }
      }
      if (problems.length) differing.push({ i, problems });
    }
  })));
  for (const { i, problems } of differing.slice(0, 10)) {
    console.log(`loan ${i} differs: ${JSON.stringify(loans[i])}: ${problems.join('; ')}`);
  }
  console.log(`random loans: ${loans.length} compared (${JSON.stringify(seen)}), ` +
              `${differing.length} differ`);
  assert.equal(differing.length, 0);
  // The generator reaches every class it aims at.
  for (const [name, n] of Object.entries(seen)) assert.ok(n > 0, `no ${name} schedule drawn`);
});

test('schedule: reached by F6 and used from the keyboard alone, every control named',
     async () => {
  await withCalculator({}, async ({ page, requests }) => {
    for (const [id, text] of [[1000, '30000000'], [1001, '1.5'], [1002, '12'], [1003, '420']]) {
      await typeInto(page, id, text);
    }
    const names = (await axNodes(page)).map(({ role, name }) => `${role}:${name}`);
    for (const want of ['combobox:丸め', 'combobox:返済方法', 'button:予定表を作成',
                        'button:CSV を保存']) {
      assert.ok(names.includes(want), `${want} in ${names.join(', ')}`);
    }
    await page.keyboard.press('F6');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'schedule-rounding');
    // yen-floor: the second preset, chosen with the arrow key.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'schedule-method');
    await page.keyboard.press('Tab');
    const before = await scheduleCount(page);
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => Number(document.documentElement.dataset.schedules) > n,
                               before);
    const shown = await shownTable(page);
    // 3,000万円 at 1.5 % over 420 months, yen-floor: 91,855 a month.
    assert.deepEqual(shown.body[0].slice(0, 2), ['1', '91855.00']);
    assert.equal(shown.body.length, kTableHead + 1 + kTableTail);
    assert.equal(await page.getByRole('region', { name: '返済予定表の表' }).count(), 1);
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'schedule-csv');
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.keyboard.press('Space')]);
    assert.equal(download.suggestedFilename(), 'tovel-schedule-yen-floor.csv');
    assert.ok(readFileSync(await download.path()).equals(nativeSchedule(
      { texts: ['30000000', '1.5', '12', '420'], preset: 'yen-floor', method: 'level' })));
    // Escape outside the dialog does not end it; F6 goes back to the field
    // that had the focus.
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'ready');
    await page.keyboard.press('F6');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'control-1003');
    // Nothing left the page but the download from its own Blob; nothing stored.
    assert.deepEqual(requests.filter((url) => !url.startsWith('blob:')), [pageUrl()]);
    assert.deepEqual(await storedState(page), kNothingStored);
  });
});

test('schedule: a field the dialog reads leniently is named, with the reason', async () => {
  await withCalculator({}, async ({ page }) => {
    for (const [id, text] of [[1000, '3,000,000'], [1001, '1.5'], [1002, '12'], [1003, '360']]) {
      await typeInto(page, id, text);
    }
    await makeSchedule(page, 'yen-floor', 'level');
    const shown = await shownTable(page);
    assert.equal(shown.hidden, true);
    assert.equal(shown.download, false);
    assert.match(shown.message, /「元金.*」の「3,000,000」は一つの数ではありません/);
    // An engine's refusal: yen-floor needs whole yen.
    await typeInto(page, 1000, '1000.5');
    await makeSchedule(page, 'yen-floor', 'level');
    assert.match((await shownTable(page)).message, /円単位の整数/);
  });
});

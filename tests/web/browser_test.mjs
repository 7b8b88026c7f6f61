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
import { chooser, fieldSets, random, scheduleLoans } from './field_sets.mjs';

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
    const rects = [...document.querySelectorAll('.client > *')].map((element, order) => {
      const r = element.getBoundingClientRect();
      return { id: Number(element.dataset.controlId), order, left: r.left, right: r.right,
               top: r.top, bottom: r.bottom };
    });
    return { scrollWidth: document.documentElement.scrollWidth,
             width: document.documentElement.clientWidth, smallest: Math.min(...sizes), rects };
  });
}

// In the page: every text that does not fit its box, and every label
// broken over lines. A field's text is measured in the field's font
// against its content box, any other element's text (its Range) against
// the element's box.
function clippedTexts() {
  const context = document.createElement('canvas').getContext('2d');
  const clipped = [];
  const box = (element) => {
    const style = getComputedStyle(element);
    const r = element.getBoundingClientRect();
    return { left: r.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft),
             right: r.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight),
             top: r.top, bottom: r.bottom };
  };
  const visible = (element) => element.getClientRects().length > 0 &&
                               !element.closest('[hidden], .visually-hidden') &&
                               !element.closest('details:not([open]) > :not(summary)');
  for (const input of document.querySelectorAll('input')) {
    if (!visible(input) || !input.value) {
      continue;
    }
    const style = getComputedStyle(input);
    context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const { left, right } = box(input);
    if (context.measureText(input.value).width > right - left + 0.5) {
      clipped.push(`field ${input.id}: "${input.value}"`);
    }
  }
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const element = node.parentElement;
    if (!node.textContent.trim() || !visible(element) ||
        ['SCRIPT', 'STYLE', 'OPTION', 'NOSCRIPT'].includes(element.tagName) ||
        element.closest('dialog:not([open]), .schedule-table')) {
      continue;
    }
    const range = document.createRange();
    range.selectNodeContents(node);
    const text = range.getBoundingClientRect();
    // Clipping is by the nearest box that hides its overflow.
    let clip = element;
    while (clip && getComputedStyle(clip).overflowX === 'visible') {
      clip = clip.parentElement;
    }
    if (clip) {
      const { left, right } = box(clip);
      if (text.left < left - 0.5 || text.right > right + 0.5) {
        clipped.push(`text "${node.textContent.trim().slice(0, 30)}"`);
      }
    }
    if (element.matches('.window label') && range.getClientRects().length > 1) {
      clipped.push(`label "${node.textContent}" on ${range.getClientRects().length} lines`);
    }
  }
  // The schedule's cells: each cell's text within the cell, and the table
  // within its box.
  for (const cell of document.querySelectorAll('.schedule-table th, .schedule-table td')) {
    if (!visible(cell) || !cell.textContent) {
      continue;
    }
    const range = document.createRange();
    range.selectNodeContents(cell);
    const text = range.getBoundingClientRect();
    const { left, right } = box(cell);
    if (text.left < left - 0.5 || text.right > right + 0.5) {
      clipped.push(`cell "${cell.textContent}"`);
    }
  }
  for (const scroller of document.querySelectorAll('.schedule-table')) {
    if (visible(scroller) && scroller.scrollWidth > scroller.clientWidth) {
      clipped.push(`the schedule scrolls sideways (${scroller.scrollWidth} in ${scroller.clientWidth})`);
    }
  }
  return clipped;
}

// The loans whose results are longest: 3,000万円 over 35 years, and one of
// 1.5 trillion yen whose total has 16 characters.
const kLongResults = [
  [[1000, '30000000'], [1001, '1.5'], [1002, '12'], [1003, '420']],
  [[1000, '1500000000000'], [1001, '14.875'], [1002, '12'], [1003, '600']],
];

test('layout: on a desktop the dialog keeps the template\'s geometry', async () => {
  const { controls } = cases();
  await withCalculator({ width: 800, height: 500 }, async (tab) => {
    const facts = await layoutFacts(tab);
    assert.ok(facts.scrollWidth <= facts.width, `no horizontal scrolling (${facts.scrollWidth})`);
    assert.ok(facts.smallest >= 12, `smallest text ${facts.smallest} px`);
    // Every control where the dialog manager puts it: its rectangle in
    // dialog units times the base units (MulDiv), from the client's corner.
    const units = await tab.evaluate(() => {
      const client = document.querySelector('.client').getBoundingClientRect();
      return { left: client.left, top: client.top, width: client.width };
    });
    const cx = Math.round(units.width * 4 / 291);
    for (const [i, c] of controls.entries()) {
      const r = facts.rects[i];
      // Controls on one template row share their top; a control further
      // right in the template is further right on the page.
      for (const [k, b] of controls.entries()) {
        if (c.y === b.y) {
          assert.ok(Math.abs(r.top - facts.rects[k].top) < 1, `rows of ${i} and ${k}`);
        }
        if (c.y === b.y && c.x + c.cx <= b.x) {
          assert.ok(r.right <= facts.rects[k].left + 0.5, `${i} left of ${k}`);
        }
      }
      assert.ok(Math.abs(r.left - units.left - Math.round(c.x * cx / 4)) <= 1, `x of ${i}`);
      assert.ok(Math.abs(r.right - r.left - Math.round(c.cx * cx / 4)) <= 1, `width of ${i}`);
    }
  });
});

for (const width of [414, 360, 320]) {
  test(`layout: on a phone ${width} px wide every digit of every result shows, labels whole`,
       async () => {
    await withCalculator({ width, height: 740, mobile: true }, async (tab) => {
      for (const loan of kLongResults) {
        await typeLoan(tab, loan);
        await pressButton(tab, 1005);
        const facts = await layoutFacts(tab);
        assert.ok(facts.scrollWidth <= facts.width, `no horizontal scrolling (${facts.scrollWidth})`);
        assert.ok(facts.smallest >= 12, `smallest text ${facts.smallest} px`);
        assert.deepEqual(await tab.evaluate(clippedTexts), [], `clipped at ${width} px`);
        // The reflowed dialog reads in tab order: each control below the one
        // before it, or beside it on its right; none overlaps another.
        const stops = facts.rects.filter((r) => r.id !== 0 || r.left < r.right)
                                 .sort((a, b) => a.order - b.order);
        for (let k = 1; k < stops.length; ++k) {
          const [a, b] = [stops[k - 1], stops[k]];
          assert.ok(b.top >= a.bottom - 0.5 || (Math.abs(b.top - a.top) < 1 && b.left >= a.right - 0.5),
                    `control ${b.id} reads after control ${a.id}`);
        }
        for (const r of facts.rects) {
          assert.ok(r.left >= 0 && r.right <= width, `control ${r.id} inside the viewport`);
        }
      }
      // The schedule below the dialog, read without sideways scrolling.
      await tab.click('#plan-from-dialog');
      await makeSchedule(tab, 'yen-floor', 'level');
      const withSchedule = await layoutFacts(tab);
      assert.ok(withSchedule.scrollWidth <= withSchedule.width,
                `no horizontal scrolling with a schedule (${withSchedule.scrollWidth})`);
      assert.ok(withSchedule.smallest >= 12, `smallest text ${withSchedule.smallest} px`);
      assert.deepEqual(await tab.evaluate(clippedTexts), [], `clipped with a schedule at ${width} px`);
      // The chart's yearly table, opened, keeps to the page's width too.
      await tab.evaluate(() => { document.querySelector('#plan-chart details').open = true; });
      assert.deepEqual(await tab.evaluate(clippedTexts), [], `the yearly table at ${width} px`);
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
  await tab.click('#plan-from-dialog');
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
// The plan part below the dialog: its table, summary and CSV download
// against tovel-calc built for the build machine, on random loans; its
// fields, its link, its print and dark forms.

const kPresets = ['exact', 'yen-floor', 'yen-floor-level', 'yen-ceiling', 'yen-nearest', 'cent'];
// What the page shows of a schedule (web/plan_view.js): every row up to
// 1,200, else the first 96 and the last 24; the module computes at most
// 100,000 rows.
const kTableRows = 1200;
const kTableHead = 96;
const kTableTail = 24;
const kPageRows = 100000;
const kPlanFields = { principal: '#plan-principal', rate: '#plan-rate', term: '#plan-term',
                      'per-year': '#plan-per-year' };

// tovel-calc schedule ... --format csv for the texts: its bytes, or null
// where it refuses. Only the first lines of a schedule too long for the
// page are read (tovel-calc stops quietly when its reader goes).
function nativeSchedule({ texts, preset, method, options = [] }) {
  const args = ['schedule', ...texts, '--rounding', preset, '--method', method, ...options,
                '--format', 'csv'];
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

// An amount as the page shows it (grouped, whole yen without ".00") or as
// tovel-calc writes it, as one value: its digits with two decimals.
const valueOf = (text) => {
  const plain = text.replaceAll(',', '');
  return /^-?\d+$/.test(plain) ? `${plain}.00` : plain;
};
const values = (rows) => rows.map((row) => row.map((cell) => (/^-?[\d,]+(\.\d+)?$/.test(cell)
  ? valueOf(cell) : cell)));

// The table the page must show for tovel-calc's CSV (cells by row, in
// tovel-calc's figures), and what the summary must say.
// A plan with rate changes (rateRows: the rows they are stated on) shows
// the rate that the CSV gives on every row only on row 1 and those rows; a
// plan with reviews its unpaid interest (the CSV's last column) before the
// rate, on the rows that owe some.
function expectedTable(csv, rateRows = []) {
  const lines = csv.toString('latin1').split('\r\n').slice(0, -1);
  const unpaid = lines[0].endsWith(',unpaid_interest');
  const rated = lines[0].includes(',rate');
  // (A dated schedule's year-month follows the number.)
  const at = lines[0].startsWith('number,month,') ? 1 : 0;
  const rows = lines.filter((line) => /^[0-9]/.test(line)).map((line) => line.split(','))
    .map((cells) => {
      const row = [...cells];
      const owed = unpaid ? row.pop() : null;
      const rate = rated ? row.pop() : null;
      return [...row, ...(unpaid ? [owed === '0.00' ? '' : owed] : []),
              ...(rated ? [row[0] === '1' || rateRows.includes(row[0]) ? rate : ''] : [])];
    });
  const total = lines.find((line) => line.startsWith('total,'));
  if (rows.length > kPageRows) {
    return { cut: true, rated, body: [...rows.slice(0, kTableHead), ['…']], foot: [] };
  }
  const body = rows.length > kTableRows
    ? [...rows.slice(0, kTableHead), [`… ${(rows.length - kTableHead - kTableTail)
      .toLocaleString('ja-JP')} 回分を省略 (CSV にはすべての回があります) …`],
       ...rows.slice(-kTableTail)]
    : rows;
  const totals = total.split(',').slice(1 + at, 4 + at);
  return { cut: false, rated, shortened: rows.length > kTableRows, body,
           foot: [['合計', ...total.split(',').slice(1)]], rows: rows.length, first: rows[0][1 + at],
           last: rows.at(-1)[1 + at], repaid: totals[0], interest: totals[1],
           repaidWhole: rows.at(-1)[4 + at] === '0.00' };
}

async function scheduleCount(tab) {
  return tab.evaluate(() => Number(document.documentElement.dataset.schedules ?? 0));
}

// Types the plan part's fields ({principal, rate, term, per-year}) as a
// user does.
async function typePlan(tab, plan) {
  for (const [name, text] of Object.entries(plan)) {
    await tab.click(kPlanFields[name]);
    await tab.press('Control+A');
    await tab.press('Delete');
    if (text) {
      await tab.insertText(text);
    }
  }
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
             summary: Object.fromEntries([...document.querySelectorAll('#plan-summary dt')]
                                           .map((dt) => [dt.textContent,
                                                         dt.nextElementSibling.textContent])),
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

// In the page: each plan's schedule as shown (see shownTable) and the
// SHA-256 and length of its CSV's bytes (null when none is offered), the
// save itself held back: the CSV is read from the Blob the page makes for
// it, and only its digest crosses to the test. A plan gives the plan
// part's fields ({principal, rate, term, per-year}) as a paste would, and
// may give extras: {choices: {select id: value}, texts: {field id: text},
// prepayments: [{row, amount, effect}], rateChanges: [{row, rate}]} for
// the options, the lists' entries (those shown are taken away first).
async function scheduleAll({ plans, selectors }) {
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
    const paste = (edit, text) => {
      edit.value = text;
      edit.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
      edit.dispatchEvent(new Event('change', { bubbles: true }));
    };
    for (const { fields, preset, method, extras } of plans) {
      for (const [name, text] of Object.entries(fields)) {
        paste(document.querySelector(selectors[name]), text);
      }
      if (extras) {
        for (const [id, value] of Object.entries(extras.choices ?? {})) {
          const select = document.getElementById(id);
          select.value = value;
          select.dispatchEvent(new Event('change', { bubbles: true }));
        }
        for (const [id, text] of Object.entries(extras.texts ?? {})) {
          paste(document.getElementById(id), text);
        }
        let remove;
        while ((remove = document.querySelector('[id^="plan-prepay-"][id$="-remove"]'))) {
          remove.click();
        }
        for (const [i, { row, amount, effect }] of (extras.prepayments ?? []).entries()) {
          document.getElementById('plan-prepay-add').click();
          paste(document.getElementById(`plan-prepay-${i + 1}-row`), row);
          paste(document.getElementById(`plan-prepay-${i + 1}-amount`), amount);
          const select = document.getElementById(`plan-prepay-${i + 1}-effect`);
          select.value = effect;
          select.dispatchEvent(new Event('change', { bubbles: true }));
        }
        while ((remove = document.querySelector('[id^="plan-rate-"][id$="-remove"]'))) {
          remove.click();
        }
        for (const [i, { row, rate }] of (extras.rateChanges ?? []).entries()) {
          document.getElementById('plan-rate-add').click();
          paste(document.getElementById(`plan-rate-${i + 1}-row`), row);
          paste(document.getElementById(`plan-rate-${i + 1}-rate`), rate);
        }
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
                   summary: Object.fromEntries([...document.querySelectorAll('#plan-summary dt')]
                                                 .map((dt) => [dt.textContent,
                                                               dt.nextElementSibling.textContent])),
                   shownFields: Object.fromEntries(Object.entries(selectors).map(
                     ([name, selector]) => [name, document.querySelector(selector).value])),
                   message: document.getElementById('schedule-message').textContent,
                   download: !download.disabled, csv });
    }
  } finally {
    URL.createObjectURL = create;
    HTMLAnchorElement.prototype.click = anchorClick;
  }
  return shown;
}

const sha = (bytes) => `${bytes.length}:${createHash('sha256').update(bytes).digest('hex')}`;

// What is wrong with what the page shows for tovel-calc's CSV (null: it
// refuses): the table value for value, the CSV byte for byte, the summary
// from tovel-calc's own figures.
function comparePlan(shown, csv, preset, rateRows = []) {
  const problems = [];
  if (csv === null) {
    if (!shown.hidden || shown.download || !shown.message) {
      problems.push(`a schedule where tovel-calc refuses: ${shown.message}`);
    }
    return { problems, table: null };
  }
  const table = expectedTable(csv, rateRows);
  if (JSON.stringify(values([...shown.body, ...shown.foot])) !==
      JSON.stringify(values([...table.body, ...table.foot]))) {
    problems.push('the table differs');
  }
  // A schedule in whole yen is shown without its ".00"s (a rate is no amount).
  const amounts = (rows) => rows.flatMap((row) => row.slice(1, table.rated ? -1 : row.length))
    .filter((cell) => /^-?[\d,]+(\.\d+)?$/.test(cell));
  if (amounts([...table.body, ...table.foot]).every((cell) => cell.endsWith('.00')) &&
      amounts([...shown.body, ...shown.foot]).some((cell) => cell.endsWith('.00'))) {
    problems.push('whole yen shown with ".00"');
  }
  if (table.cut) {
    if (shown.download) {
      problems.push('a CSV offered for a cut schedule');
    }
    return { problems, table };
  }
  if (!shown.download) {
    problems.push(`no CSV: ${shown.message}`);
  } else if (shown.csv !== sha(csv)) {
    problems.push(`the CSV differs (length:SHA-256 ${shown.csv} against ${sha(csv)})`);
  }
  // The summary: the first instalment (and the last where it differs), the
  // total repaid, the rows; the interest as lenders quote it is the total
  // of the interest parts wherever the schedule repays the whole loan.
  const yen = (text) => text.match(/-?[\d,]+(\.\d+)?/g).map(valueOf);
  const summary = shown.summary;
  const installments = yen(summary['毎回の返済額'] ?? '0');
  const want = table.first === table.last || table.rows === 1 ? [table.first]
    : [table.first, table.last];
  if (JSON.stringify(installments) !== JSON.stringify(want)) {
    problems.push(`the summary's instalment ${summary['毎回の返済額']}`);
  }
  if (yen(summary['総返済額'] ?? '0')[0] !== table.repaid) {
    problems.push(`the summary's total ${summary['総返済額']}`);
  }
  if (!(summary['返済期間'] ?? '').includes(`(${table.rows.toLocaleString('en-US')} 回)`)) {
    problems.push(`the summary's term ${summary['返済期間']}`);
  }
  const interest = summary['利息の総額 (総返済額 − 借入金額)'];
  // (The exact preset's parts are doubles, whose sums may part in the last
  // cent.)
  const cents = (text) => Math.round(Number(text) * 100);
  if (table.repaidWhole && interest &&
      Math.abs(cents(yen(interest)[0]) - cents(table.interest)) > (preset === 'exact' ? 1 : 0)) {
    problems.push(`the summary's interest ${interest} against ${table.interest}`);
  }
  return { problems, table };
}

test('schedule: random loans\' tables, summaries and CSV downloads are tovel-calc\'s', async () => {
  const seed = Number(env.TOVEL_WEB_SEED ?? 20261219);
  const loans = scheduleLoans(seed, Number(env.TOVEL_WEB_SCHEDULES ?? 240), kPresets);
  console.log(`random loans: seed ${seed} (TOVEL_WEB_SEED=<seed> replays one)`);
  const want = loans.map(nativeSchedule);
  const differing = [];
  const seen = { whole: 0, cut: 0, refused: 0, shortened: 0, early: 0, grouped: 0,
                 ...Object.fromEntries(kPresets.map((name) => [name, 0])) };
  await withCalculator({}, async (tab) => {
    for (let first = 0; first < loans.length; first += kBatch) {
      const batch = loans.slice(first, first + kBatch).map(({ fields, preset, method }) => (
        { fields, preset, method }));
      const got = await tab.evaluate(scheduleAll, { plans: batch, selectors: kPlanFields });
      for (const [k, shown] of got.entries()) {
        const i = first + k;
        seen[loans[i].preset] += 1;
        const { problems, table } = comparePlan(shown, want[i], loans[i].preset);
        if (!table) {
          seen.refused += 1;
        } else if (table.cut) {
          seen.cut += 1;
        } else {
          seen.whole += 1;
          seen.shortened += table.shortened ? 1 : 0;
          seen.early += want[i].includes('note,ends-after-row') ? 1 : 0;
          seen.grouped += /,/.test(JSON.stringify(shown.body)) ? 1 : 0;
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

// Amounts and terms as people write them, each against the plain texts
// tovel-calc takes: the same CSV, and the field shown back normalised.
test('schedule: 万, commas, full-width digits and years give the plain texts\' schedule',
     async () => {
  const kWritten = [
    // [fields as typed, tovel-calc's texts, the fields shown afterwards]
    [{ principal: '3,000万', rate: '1.5', term: '35年', 'per-year': '12' },
     ['30000000', '1.5', '12', '420'], { principal: '30,000,000', term: '35年' }],
    [{ principal: '３０００００００', rate: '１．５％', term: '３５年６か月', 'per-year': '１２' },
     ['30000000', '1.5', '12', '426'], { principal: '30,000,000', term: '35年6か月' }],
    [{ principal: '3億5,000万円', rate: '0.875', term: '34年11ヶ月', 'per-year': '12' },
     ['350000000', '0.875', '12', '419'], { principal: '350,000,000', term: '34年11か月' }],
    [{ principal: '1.25万', rate: '3', term: '6か月', 'per-year': '2' },
     ['12500', '3', '2', '1'], { principal: '12,500', term: '6か月' }],
    [{ principal: '１，２３４，５６７．８９', rate: '2', term: '100回', 'per-year': '4' },
     ['1234567.89', '2', '4', '100'], { principal: '1,234,567.89', term: '100回' }],
    [{ principal: ' 3e7 ', rate: '1.5', term: '35', 'per-year': '12' },
     ['3e7', '1.5', '12', '420'], { principal: ' 3e7 ', term: '35年' }],
  ];
  await withCalculator({}, async (tab) => {
    const plans = kWritten.map(([fields]) => ({ fields, preset: 'yen-floor', method: 'level' }));
    const got = await tab.evaluate(scheduleAll, { plans, selectors: kPlanFields });
    for (const [k, [fields, texts, shownAfter]] of kWritten.entries()) {
      const csv = nativeSchedule({ texts, preset: 'yen-floor', method: 'level' });
      const { problems } = comparePlan(got[k], csv, 'yen-floor');
      assert.deepEqual(problems, [], JSON.stringify(fields));
      for (const [name, text] of Object.entries(shownAfter)) {
        assert.equal(got[k].shownFields[name], text, `${fields[name]} shown back`);
      }
    }
    // The dialog's fields are never touched by the plan part.
    assert.deepEqual(Object.values(await fieldTexts(tab)), ['', '', '', '', '', '']);
  });
});

const kLoan420 = [[1000, '30000000'], [1001, '1.5'], [1002, '12'], [1003, '420']];

test('schedule: reached by F6 and used from the keyboard alone, every control named',
     async () => {
  await withCalculator({}, async (tab) => {
    await typeLoan(tab, kLoan420);
    // WebKit exposes a drop-down list as a pop-up button, as Safari does.
    const list = engine === 'webkit' ? 'button' : 'combobox';
    for (const [role, name, id] of [['textbox', '借入金額 (円)', 'plan-principal'],
                                    ['textbox', '年利 (%)', 'plan-rate'],
                                    ['textbox', '返済期間', 'plan-term'],
                                    ['textbox', '年間返済回数 (回)', 'plan-per-year'],
                                    ['button', 'ダイアログのローンを使う', 'plan-from-dialog'],
                                    ['textbox', '返済開始年月', 'plan-start'],
                                    [list, 'ボーナス返済', 'plan-bonus-basis'],
                                    [list, '返済の時期', 'plan-due'],
                                    ['textbox', '最終回の残価 (円)', 'plan-balloon'],
                                    ['button', '繰上返済を追加', 'plan-prepay-add'],
                                    ['button', '金利変更を追加', 'plan-rate-add'],
                                    [list, '金利見直しの返済額', 'plan-review'],
                                    [list, '丸め', 'schedule-rounding'],
                                    [list, '返済方法', 'schedule-method'],
                                    ['button', '予定表を作成', 'schedule-make'],
                                    ['button', 'CSV を保存', 'schedule-csv'],
                                    [list, '求めるもの', 'ask-question'],
                                    ['textbox', '年率 (%)', 'ask-rate'],
                                    ['button', '求める', 'ask-make']]) {
      assert.equal(await tab.idByRole(role, name), id, `${role} "${name}"`);
    }
    await tab.press('F6');
    assert.equal(await focusedDomId(tab), 'plan-principal');
    // The dialog's loan, taken with Space on the button: 420 repayments are
    // 35 years.
    for (let k = 0; k < 4; ++k) {
      await tab.press('Tab');
    }
    assert.equal(await focusedDomId(tab), 'plan-from-dialog');
    await tab.press('Space');
    assert.deepEqual(await tab.evaluate(() => ['principal', 'rate', 'term', 'per-year'].map(
      (name) => document.getElementById(`plan-${name}`).value)), ['30000000', '1.5', '35年', '12']);
    for (const id of ['plan-start', 'plan-bonus-basis', 'plan-due', 'plan-balloon', 'plan-prepay-add',
                      'plan-rate-add', 'plan-review', 'schedule-rounding']) {
      await tab.press('Tab');
      assert.equal(await focusedDomId(tab), id);
    }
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
    assert.deepEqual(shown.body[0].slice(0, 2), ['1', '91,855']);
    assert.equal(shown.summary['毎回の返済額'], '91,855 円 (最終回 91,762 円)');
    assert.equal(shown.summary['返済期間'], '35年 (420 回)');
    assert.equal(shown.body.length, 420);
    assert.equal(await tab.idByRole('region', '返済予定表の表') !== null, true);
    await tab.press('Tab');
    assert.equal(await focusedDomId(tab), 'schedule-csv');
    const { name, bytes } = await downloaded(tab, () => tab.press('Space'));
    assert.equal(name, 'tovel-schedule-yen-floor.csv');
    assert.ok(bytes.equals(nativeSchedule(
      { texts: ['30000000', '1.5', '12', '420'], preset: 'yen-floor', method: 'level' })));
    // Escape outside the dialog does not end it; F6 goes on to the count
    // and rate form, the borrow form and then back to the field that had
    // the focus.
    await tab.press('Escape');
    assert.equal(await state(tab), 'ready');
    await tab.press('F6');
    assert.equal(await focusedDomId(tab), 'ask-question');
    await tab.press('F6');
    assert.equal(await focusedDomId(tab), 'borrow-rule');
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

// Each field says what is wrong with it as it is typed, and the press
// makes no schedule of it; where tovel-calc is concerned, it refuses the
// same text.
test('schedule: every field says at once what is wrong, and nothing is computed of it',
     async () => {
  const kWrong = [
    // [field, text, what the field says, tovel-calc's texts for it or null]
    ['principal', '3,00', /桁区切り/, null],
    ['principal', '3万4.5億', /3,000万/, null],
    ['principal', `3000000.${'0'.repeat(1092)}`, /「借入金額」が 1100 バイトあり.*1023 バイト/,
     [`3000000.${'0'.repeat(1092)}`, '1.5', '12', '360']],
    ['rate', `0.${'0'.repeat(1021)}15`, /「年利」が 1025 バイトあり/,
     ['3000000', `0.${'0'.repeat(1021)}15`, '12', '360']],
    ['rate', '1.5.2', /「年利」の「1.5.2」は一つの数ではありません/, ['3000000', '1.5.2', '12', '360']],
    ['term', '35年13', /35年6か月/, null],
    ['term', '0回', /「返済期間」には 1 以上の整数が必要です/, ['3000000', '1.5', '12', '0']],
    ['term', '2147483648回', /「返済期間」は 2147483647 以下の整数/,
     ['3000000', '1.5', '12', '2147483648']],
    ['per-year', '12.5', /「年間返済回数」の「12.5」は整数ではありません/, null],
  ];
  await withCalculator({}, async (tab) => {
    for (const [name, text, message, texts] of kWrong) {
      await typePlan(tab, { principal: '3000000', rate: '1.5', term: '30年', 'per-year': '12' });
      await typePlan(tab, { [name]: text });
      const note = `${kPlanFields[name]}-note`;
      await tab.waitFor(({ selector, source }) => new RegExp(source).test(
        document.querySelector(selector).textContent), { selector: note, source: message.source });
      assert.equal(await tab.evaluate((s) => document.querySelector(s).getAttribute('aria-invalid'),
                                      kPlanFields[name]), 'true', text.slice(0, 20));
      const before = await scheduleCount(tab);
      await tab.click('#schedule-make');
      await tab.waitFor(() => document.documentElement.dataset.state === 'ready');
      const shown = await shownTable(tab);
      assert.equal(shown.hidden, true, text.slice(0, 20));
      assert.equal(shown.download, false, text.slice(0, 20));
      assert.match(shown.message, /予定表を作れません/);
      if (texts) {
        await tab.waitFor((n) => Number(document.documentElement.dataset.schedules) > n, before);
        assert.equal(nativeSchedule({ texts, preset: 'yen-floor', method: 'level' }), null,
                     `tovel-calc takes ${text.slice(0, 20)}`);
      }
    }
    // The per-year decides whether months make whole repayments.
    await typePlan(tab, { term: '7か月', 'per-year': '4' });
    await tab.waitFor(() => /年 4 回の返済では 7 か月/.test(
      document.getElementById('plan-term-note').textContent));
    // An engine's refusal: yen-floor needs whole yen.
    await typePlan(tab, { principal: '1000.5', rate: '1.5', term: '30年', 'per-year': '12' });
    await makeSchedule(tab, 'yen-floor', 'level');
    assert.match((await shownTable(tab)).message, /円単位の整数/);
  });
});

// The notes under a schedule come from the table of texts tovel-calc says
// them from too: each is the line tovel-calc prints under its table.
// Plans with the options, aimed at what the engine refuses as well as what
// it makes: shares at and beyond their ends, bonus months of either kind,
// prepayments on the last row and beyond it, below the yen, several on one
// row, a bonus with prepayments; rate changes on row 1, the last row and
// beyond it, twice on one row, to 0 % and below it; payments in advance;
// balloons of 0, below a yen, at the principal, beyond it and beyond what
// the principal grows to; and now and then the combinations the engine
// refuses (a balloon or payments in advance with rate changes, a bonus or
// prepayments with a balloon, a bonus paid in advance); instalment reviews
// over rate changes steep enough to leave interest unpaid, and now and
// then with what rules them out (an unrounded interest, equal principal,
// payments in advance, a balloon) and with a bonus or prepayments, which
// the engine now takes with them; a start year-month
// now and then (near 9999-12 and with a month 13 too), with prepayments
// and rate changes given by the year-month of their rows (or of no row).
function extraPlans(seed, n) {
  const c = chooser(random(seed));
  return Array.from({ length: n }, (_, i) => {
    // Most plans are ones the engine makes; a few of each refused kind.
    const odd = (items, usual) => (c.chance(0.12) ? c.pick(items) : usual);
    const perYear = odd(['4', '1'], '12');
    // One option of each kind in turn, with another now and then; reviews
    // over long terms, whose instalment a rise can leave below the interest.
    const kind = i % 5;
    const reviewed = kind === 4;
    const count = reviewed ? c.int(180, 420) : c.int(6, 420);
    const texts = [`${c.int(1, 9)}${c.digits(c.int(5, 7))}`, c.pick(['1.5', '0.8', `${c.int(0, 9)}.${c.digits(2)}`, '0']),
                   perYear, String(count)];
    const options = [];
    const extras = { choices: {}, texts: {}, prepayments: [], rateChanges: [] };
    // A dated plan: its start, and the year-month of a row (or, now and
    // then, of a month between rows or before the start).
    const start = c.chance(0.3) ? odd(['9990-01', '2025-13', '0001-01'],
                                      `${c.int(1990, 2040)}-${String(c.int(1, 12)).padStart(2, '0')}`)
      : '';
    extras.texts['plan-start'] = start;
    if (start) {
      options.push('--start', start);
    }
    const every = 12 / Number(perYear);
    const rowText = (row) => {
      if (!start || !c.chance(0.5)) {
        return String(row);
      }
      const at = Number(start.slice(0, 4)) * 12 + Number(start.slice(5)) - 1 +
                 (Number(row) - 1) * every + (c.chance(0.05) ? -every : 0) +
                 (every > 1 && c.chance(0.05) ? 1 : 0);
      return `${String(Math.floor(at / 12)).padStart(4, '0')}-${String((at % 12) + 1).padStart(2, '0')}`;
    };
    const bonus = kind === 0 || c.chance(0.05);
    const prepaying = kind === 1 || (kind === 0 && c.chance(0.3)) || c.chance(0.05);
    const changing = kind === 2 || reviewed || c.chance(0.05);
    const advance = (kind === 3 && c.chance(0.6)) || c.chance(0.04);
    const balloonAt = (kind === 3 && (!advance || c.chance(0.5))) || c.chance(0.04);
    if (bonus) {
      const share = c.chance(0.6);
      const amount = share ? odd(['100', '0.5', '0', '101'], `${c.int(1, 60)}`)
        : odd(['0', `${c.int(1, 9)}00000000`], `${c.int(1, 50)}0000`);
      options.push(share ? '--bonus-share' : '--bonus-instalment', amount);
      extras.choices['plan-bonus-basis'] = share ? 'share' : 'instalment';
      extras.choices['plan-bonus-month-1'] = '';
      extras.texts['plan-bonus'] = amount;
      if (c.chance(0.6)) {
        const [first, second] = c.pick([[6, 12], [7, 12], [1, 8], [12, 6]]);
        const month = c.int(1, 12);
        options.push('--bonus-months', `${first},${second}`,
                     ...(start ? [] : ['--first-month', String(month)]));
        Object.assign(extras.choices, { 'plan-bonus-month-1': String(first),
                                        'plan-bonus-month-2': String(second),
                                        'plan-first-month': String(month) });
      }
    } else {
      extras.choices['plan-bonus-basis'] = '';
    }
    if (prepaying) {
      for (let k = c.int(1, 3); k > 0; k--) {
        const row = rowText(odd([count, count + 3], c.int(1, count - 1)));
        const amount = odd(['0.4', `${c.int(1, 9)}00000000`],
                           c.pick([`${c.int(1, 300)}0000`, `${c.int(1, 9)}000000`]));
        const effect = c.pick(['shorten', 'reduce']);
        options.push('--prepay', `${row}:${amount}:${effect}`);
        extras.prepayments.push({ row, amount, effect });
      }
    }
    if (changing) {
      const rows = [];
      for (let k = c.int(1, 3); k > 0; k--) {
        const row = rowText(odd([1, count, count + 1, rows[0] ?? 1], c.int(2, count)));
        // (Under reviews, a rise of several points leaves interest unpaid.)
        const rate = odd(['0', '-0.5', texts[1]], reviewed && c.chance(0.6)
          ? `${c.int(4, 9)}.${c.digits(c.int(1, 3))}`
          : c.pick(['2.5', `${c.int(0, 6)}.${c.digits(c.int(1, 3))}`]));
        rows.push(row);
        options.push('--rate-from', `${row}:${rate}`);
        extras.rateChanges.push({ row, rate });
      }
    }
    extras.choices['plan-due'] = advance ? 'start' : 'end';
    if (advance) {
      options.push('--due', 'start');
    }
    const principal = texts[0];
    const balloon = balloonAt ? odd(['0', '0.5', principal, `${principal}0`, `${principal}000`],
                                    String(c.int(1, Number(principal) - 1))) : '';
    extras.texts['plan-balloon'] = balloon;
    if (balloon) {
      options.push('--balloon', balloon);
    }
    const review = reviewed ? c.pick(['5y125', '5y125-lump']) : '';
    extras.choices['plan-review'] = review;
    if (review) {
      options.push('--review', review);
    }
    // (The rows the rate changes are on, as numbers.)
    const rowOf = (text) => (/-/.test(text) ? String((Number(text.slice(0, 4)) * 12 +
      Number(text.slice(5)) - Number(start.slice(0, 4)) * 12 - Number(start.slice(5))) / every + 1)
      : text);
    return { texts, options, extras, rateRows: extras.rateChanges.map(({ row }) => rowOf(row)),
             fields: { principal: texts[0], rate: texts[1], term: `${count}回`, 'per-year': perYear },
             preset: odd(['exact'], c.pick(['yen-floor', 'yen-floor', 'yen-nearest', 'cent'])),
             method: c.chance(reviewed ? 0.05 : 0.2) ? 'equal-principal' : 'level' };
  });
}

test('schedule: the options\' plans\' tables, summaries and CSVs are tovel-calc\'s',
     async () => {
  const seed = Number(env.TOVEL_WEB_SEED ?? 20261219);
  const plans = extraPlans(seed, Number(env.TOVEL_WEB_EXTRA_PLANS ?? (engine === 'webkit' ? 150 : 300)));
  const want = plans.map(nativeSchedule);
  const differing = [];
  const seen = { whole: 0, refused: 0, bonus: 0, prepaid: 0, saved: 0, rated: 0, advance: 0,
                 balloon: 0, bonusPrepaid: 0, reviewed: 0, unpaid: 0, reviewRefused: 0, dated: 0,
                 byMonth: 0, datedRefused: 0 };
  await withCalculator({}, async (tab) => {
    for (let first = 0; first < plans.length; first += kBatch) {
      const batch = plans.slice(first, first + kBatch).map(({ fields, preset, method, extras }) => (
        { fields, preset, method, extras }));
      const got = await tab.evaluate(scheduleAll, { plans: batch, selectors: kPlanFields });
      for (const [k, shown] of got.entries()) {
        const i = first + k;
        const { problems, table } = comparePlan(shown, want[i], plans[i].preset,
                                                plans[i].rateRows);
        if (!table) {
          seen.refused += 1;
          seen.reviewRefused += plans[i].extras.choices['plan-review'] ? 1 : 0;
          seen.datedRefused += plans[i].extras.texts['plan-start'] ? 1 : 0;
        } else {
          seen.whole += 1;
          const csv = want[i].toString('latin1');
          const bonus = csv.startsWith('number,instalment,interest,principal,balance,bonus');
          seen.bonus += bonus ? 1 : 0;
          seen.prepaid += csv.includes(',prepayment') ? 1 : 0;
          seen.bonusPrepaid += bonus && csv.includes(',prepayment') ? 1 : 0;
          seen.rated += csv.split('\r\n')[0].includes(',rate') ? 1 : 0;
          seen.reviewed += plans[i].extras.choices['plan-review'] ? 1 : 0;
          // A dated plan's end in the summary, as its CSV's last note gives it.
          const last = csv.match(/note,last-month,(\d+)-(\d+)/);
          seen.dated += last ? 1 : 0;
          seen.byMonth += last && plans[i].options.some((option) => /^\d{4}-\d\d:/.test(option))
            ? 1 : 0;
          const end = last ? `${Number(last[1])}年${Number(last[2])}月` : undefined;
          if (shown.summary['最終回の返済'] !== end) {
            problems.push(`the summary's end ${shown.summary['最終回の返済']} against ${end}`);
          }
          // The unpaid interest in the summary, as the CSV's notes give it.
          const accrued = csv.match(/note,unpaid-interest-accrued,([^,]+)/)?.[1];
          const atEnd = csv.match(/note,unpaid-interest-at-end,([^,]+)/)?.[1];
          const said = ['未払利息の発生額', 'うち最終回に支払う未払利息'].map(
            (term) => shown.summary[term] && valueOf(shown.summary[term].replace(/ 円$/, '')));
          seen.unpaid += accrued ? 1 : 0;
          if (JSON.stringify(said) !== JSON.stringify([accrued, atEnd])) {
            problems.push(`the summary's unpaid interest ${said} against ${accrued}, ${atEnd}`);
          }
          seen.advance += plans[i].options.includes('start') ? 1 : 0;
          seen.balloon += plans[i].extras.texts['plan-balloon'] ? 1 : 0;
          if (csv.includes('note,interest-saved,')) {
            seen.saved += 1;
            const amount = csv.match(/note,interest-saved,([^,]+)/)[1];
            const saved = shown.summary['繰上返済による利息の軽減額'] ?? '';
            if (valueOf(saved.replace(/ 円$/, '')) !== amount) {
              problems.push(`the summary's interest saved ${saved} against ${amount}`);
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
    const { texts, options, preset, method } = plans[i];
    console.log(`plan ${i} differs: ${[...texts, ...options, preset, method].join(' ')}: ` +
                `${problems.join('; ')}`);
  }
  console.log(`option plans in ${engine}: ${plans.length} compared ` +
              `(${JSON.stringify(seen)}), ${differing.length} differ`);
  assert.equal(differing.length, 0);
  for (const [name, n] of Object.entries(seen)) {
    assert.ok(n > 0, `no ${name} plan drawn`);
  }
});

test('schedule: its notes are the words tovel-calc says', async () => {
  const kNoted = [
    [['20000', '0.25', '12', '500'], 'yen-floor'],         // ends before its count
    [['1000', '0.1', '12', '3000'], 'yen-floor'],          // never repays until the last
    [['1000', '1', '12', '700'], 'yen-floor-level'],       // a balance left
  ];
  await withCalculator({}, async (tab) => {
    for (const [texts, preset] of kNoted) {
      await typePlan(tab, { principal: texts[0], rate: texts[1], 'per-year': texts[2],
                            term: `${texts[3]}回` });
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

test('schedule: it is taken away the moment the plan or the choice changes', async () => {
  await withCalculator({}, async (tab) => {
    const kPlan = { principal: '30000000', rate: '1.5', term: '35年', 'per-year': '12' };
    const shownAfter = async (change) => {
      await makeSchedule(tab, 'yen-floor', 'level');
      assert.equal((await shownTable(tab)).hidden, false);
      await change();
      return shownTable(tab);
    };
    const changes = [
      ['typing into the rate', () => tab.click('#plan-rate').then(() => tab.press('5'))],
      ['typing into the term', () => tab.click('#plan-term').then(() => tab.press('Backspace'))],
      ['another rounding', () => tab.selectOption('#schedule-rounding', 'cent')],
      ['another method', () => tab.selectOption('#schedule-method', 'equal-principal')],
      ['the dialog\'s loan', async () => {
        await typeLoan(tab, kLoan420);
        await tab.click('#plan-from-dialog');
      }],
    ];
    for (const [name, change] of changes) {
      await typePlan(tab, kPlan);
      await tab.selectOption('#schedule-method', 'level');
      const shown = await shownAfter(change);
      assert.equal(shown.hidden, true, `the table after ${name}`);
      assert.equal(shown.download, false, `the CSV after ${name}`);
      assert.deepEqual(shown.summary, {}, `the summary after ${name}`);
      assert.match(shown.message, /入力が変わったため/, name);
    }
    // The dialog's commands change nothing of the plan part: the table stays.
    await typePlan(tab, kPlan);
    await typeLoan(tab, kLoan420);
    const shown = await shownAfter(() => pressButton(tab, 1006));
    assert.equal(shown.hidden, false);
    assert.equal(shown.download, true);
    // While a new one is made, nothing of the old one is on screen.
    await typePlan(tab, { term: '2000000回' });
    await tab.selectOption('#schedule-rounding', 'yen-floor');
    await tab.click('#schedule-make');
    assert.deepEqual(await tab.evaluate(() => [document.querySelector('.schedule-table').hidden,
                                               document.getElementById('schedule-csv').disabled]),
                     [true, true]);
    await tab.waitFor(() => document.documentElement.dataset.state === 'ready', undefined, 120000);
  });
});

// The link holds the plan in its fragment: opened in a new tab, it fills
// the plan part (not the dialog) and makes the same schedule.
test('schedule: the plan\'s link reopens the same plan and nothing else', async () => {
  let link;
  let first;
  await withCalculator({}, async (tab) => {
    await typePlan(tab, { principal: '2,500万', rate: '0.625', term: '30年6か月',
                          'per-year': '12' });
    await makeSchedule(tab, 'yen-floor', 'equal-principal');
    first = await shownTable(tab);
    link = await tab.evaluate(() => document.getElementById('plan-link').href);
  });
  assert.match(link, /#plan\?/);
  await withCalculator({ url: link }, async (tab) => {
    await tab.waitFor(() => Number(document.documentElement.dataset.schedules ?? 0) > 0 &&
                            document.documentElement.dataset.state === 'ready');
    assert.deepEqual(await tab.evaluate(() => ['principal', 'rate', 'term', 'per-year', 'rounding',
                                               'method'].map((name) => (
      document.getElementById(`plan-${name}`) ?? document.getElementById(`schedule-${name}`))
      .value)), ['25,000,000', '0.625', '30年6か月', '12', 'yen-floor', 'equal-principal']);
    const again = await shownTable(tab);
    assert.deepEqual(again, first);
    const { bytes } = await downloaded(tab, () => tab.click('#schedule-csv'));
    assert.ok(bytes.equals(nativeSchedule({ texts: ['25000000', '0.625', '12', '366'],
                                            preset: 'yen-floor', method: 'equal-principal' })));
    assert.deepEqual(Object.values(await fieldTexts(tab)), ['', '', '', '', '', '']);
  });
});

// A list's entries are named by their places, and stay so when one goes.
test('schedule: rate changes are named by their places in the list', async () => {
  await withCalculator({}, async (tab) => {
    const list = engine === 'webkit' ? 'button' : 'combobox';
    await tab.click('#plan-rate-add');
    await tab.insertText('61');
    await tab.click('#plan-rate-add');
    await tab.insertText('121');
    await tab.click('#plan-prepay-add');
    for (const [role, name, id] of [['textbox', '金利変更 1の回 (回目)', 'plan-rate-1-row'],
                                    ['textbox', '金利変更 1からの年利 (%)', 'plan-rate-1-rate'],
                                    ['button', '金利変更 1を削除', 'plan-rate-1-remove'],
                                    ['textbox', '金利変更 2の回 (回目)', 'plan-rate-2-row'],
                                    ['textbox', '繰上返済 1の金額 (円)', 'plan-prepay-1-amount'],
                                    [list, '繰上返済 1の方法', 'plan-prepay-1-effect']]) {
      assert.equal(await tab.idByRole(role, name), id, `${role} "${name}"`);
    }
    await tab.click('#plan-rate-1-remove');
    assert.equal(await tab.idByRole('textbox', '金利変更 1の回 (回目)'), 'plan-rate-1-row');
    assert.deepEqual(await tab.evaluate(() => [document.getElementById('plan-rate-1-row').value,
                                               document.activeElement.id,
                                               document.getElementById('plan-rate-2-row')]),
                     ['121', 'plan-rate-1-row', null]);
  });
});

// Each refusal of an option is shown at the field it names, worded with the
// page's name for it, where tovel-calc refuses the same plan; a balloon of
// the wrong form is named as it is typed.
test('schedule: the options\' refusals are shown at their fields', async () => {
  const fields = { principal: '3000万', rate: '1.5', term: '35年', 'per-year': '12' };
  const texts = ['30000000', '1.5', '12', '420'];
  const none = { 'plan-bonus-basis': '', 'plan-due': 'end', 'plan-review': '' };
  const cases = [
    { extras: { choices: none, rateChanges: [{ row: '421', rate: '2' }] },
      options: ['--rate-from', '421:2'], field: 'plan-rate-1-row', name: '金利変更 1' },
    { extras: { choices: none, rateChanges: [{ row: '13', rate: '2' }, { row: '13', rate: '3' }] },
      options: ['--rate-from', '13:2', '--rate-from', '13:3'], field: 'plan-rate-2-row',
      name: '金利変更 2' },
    { extras: { choices: none, rateChanges: [{ row: '13', rate: '-1' }] },
      options: ['--rate-from', '13:-1'], field: 'plan-rate-1-rate', name: '金利変更 1' },
    { extras: { choices: none, rateChanges: [{ row: '13', rate: 'x' }] },
      options: ['--rate-from', '13:x'], field: 'plan-rate-1-rate', name: '金利変更 1からの年利' },
    { extras: { choices: none, texts: { 'plan-balloon': '1億' } },
      options: ['--balloon', '100000000'], field: 'plan-balloon', name: '最終回の残価' },
    { extras: { choices: none, texts: { 'plan-balloon': '0.5' } },
      options: ['--balloon', '0.5'], field: 'plan-balloon', name: '最終回の残価' },
    { extras: { choices: none, texts: { 'plan-balloon': '100万' },
                rateChanges: [{ row: '13', rate: '2' }] },
      options: ['--balloon', '1000000', '--rate-from', '13:2'], field: 'plan-balloon',
      name: '最終回の残価' },
    { extras: { choices: { ...none, 'plan-due': 'start' }, rateChanges: [{ row: '13', rate: '2' }] },
      options: ['--due', 'start', '--rate-from', '13:2'], field: 'plan-due', name: '期首払い' },
    { extras: { choices: { ...none, 'plan-due': 'start', 'plan-bonus-basis': 'share',
                           'plan-bonus-month-1': '' }, texts: { 'plan-bonus': '20' } },
      options: ['--due', 'start', '--bonus-share', '20'], field: 'plan-due', name: '期首払い' },
    // Reviews with what rules them out: the refusal names the review.
    { extras: { choices: { ...none, 'plan-review': '5y125', 'plan-due': 'start' } },
      options: ['--review', '5y125', '--due', 'start'],
      field: 'plan-review', name: '金利見直しの返済額' },
    { extras: { choices: { ...none, 'plan-review': '5y125-lump' },
                texts: { 'plan-balloon': '100万' } },
      options: ['--review', '5y125-lump', '--balloon', '1000000'],
      field: 'plan-review', name: '金利見直しの返済額' },
    // A start and the year-months of rows: the start's own form, a last row
    // past 9999-12, a year-month without a start, and one no row falls in.
    { extras: { choices: none, texts: { 'plan-start': '2025-13' } },
      options: ['--start', '2025-13'], field: 'plan-start', name: '返済開始年月' },
    { extras: { choices: none, texts: { 'plan-start': '9990-01' } },
      options: ['--start', '9990-01'], field: 'plan-start', name: '返済開始年月' },
    { extras: { choices: none, prepayments: [{ row: '2030-04', amount: '100万', effect: 'reduce' }] },
      options: ['--prepay', '2030-04:1000000:reduce'], field: 'plan-prepay-1-row',
      name: '繰上返済 1の回' },
    { extras: { choices: none, texts: { 'plan-start': '2025年4月' },
                rateChanges: [{ row: '2025-03', rate: '2' }] },
      options: ['--start', '2025-04', '--rate-from', '2025-03:2'], field: 'plan-rate-1-row',
      name: '金利変更 1の回' },
  ];
  await withCalculator({}, async (tab) => {
    for (const { extras, options, field, name } of cases) {
      assert.equal(nativeSchedule({ texts, preset: 'yen-floor', method: 'level', options }),
                   null, `tovel-calc refuses ${options.join(' ')}`);
      const [shown] = await tab.evaluate(scheduleAll, {
        plans: [{ fields, preset: 'yen-floor', method: 'level',
                  extras: { ...extras, texts: { 'plan-balloon': '', 'plan-start': '',
                                                ...extras.texts } } }],
        selectors: kPlanFields });
      assert.ok(shown.hidden && !shown.download, `no schedule for ${field}`);
      const marked = await tab.evaluate(() => [...document.querySelectorAll(
        '.plan-extras [aria-invalid="true"]')].map((element) => [element.id,
        document.getElementById(element.getAttribute('aria-describedby')).textContent]));
      assert.equal(marked.length, 1, JSON.stringify(marked));
      assert.equal(marked[0][0], field);
      assert.ok(marked[0][1].includes(name), marked[0][1]);
    }
    await tab.click('#plan-balloon');
    await tab.press('Control+A');
    await tab.insertText('3,00万');
    assert.deepEqual(await tab.evaluate(() => {
      const balloon = document.getElementById('plan-balloon');
      return [balloon.getAttribute('aria-invalid'),
              document.getElementById('plan-balloon-note').textContent.startsWith('「最終回の残価」')];
    }), ['true', true]);
  });
});

// A review is refused at its choice as soon as the rest of the plan rules
// it out (an unrounded interest, equal principal), in the engine's words,
// and the note goes when the plan allows it again; nothing is pressed.
test('schedule: a review the plan rules out is named at once', async () => {
  await withCalculator({}, async (tab) => {
    await typePlan(tab, { principal: '1000万', rate: '2.375', term: '30年', 'per-year': '12' });
    const note = () => tab.evaluate(() => [
      document.getElementById('plan-review').getAttribute('aria-invalid'),
      document.getElementById('plan-review-note').textContent]);
    const steps = [
      ['#schedule-rounding', 'exact', true], ['#plan-review', '5y125', true],
      ['#schedule-rounding', 'yen-floor', false], ['#schedule-method', 'equal-principal', true],
      ['#plan-review', '', false]];
    for (const [selector, value, refused] of steps) {
      await tab.selectOption(selector, value);
      const review = await tab.evaluate(() => document.getElementById('plan-review').value);
      const want = refused && review !== '';
      await tab.waitFor((expected) => document.getElementById('plan-review')
        .getAttribute('aria-invalid') === String(expected), want);
      const [, text] = await note();
      assert.equal(text.startsWith('金利見直しの返済額: 返済額の見直しは'), want, `${value}: ${text}`);
    }
    assert.equal(await scheduleCount(tab), 0);
  });
});

test('schedule: a link keeps the options', async () => {
  const fields = { principal: '3000万', rate: '1.5', term: '35年', 'per-year': '12' };
  const texts = ['30000000', '1.5', '12', '420'];
  const cases = [
    { extras: { choices: { 'plan-bonus-basis': 'share', 'plan-bonus-month-1': '6',
                           'plan-bonus-month-2': '12', 'plan-first-month': '4' },
                texts: { 'plan-bonus': '40' } },
      options: ['--bonus-share', '40', '--bonus-months', '6,12', '--first-month', '4'] },
    { extras: { choices: { 'plan-bonus-basis': '' },
                prepayments: [{ row: '120', amount: '300万', effect: 'reduce' },
                              { row: '60', amount: '1,000,000', effect: 'shorten' }] },
      options: ['--prepay', '120:3000000:reduce', '--prepay', '60:1000000:shorten'] },
    { extras: { choices: { 'plan-bonus-basis': 'share', 'plan-bonus-month-1': '6',
                           'plan-bonus-month-2': '12', 'plan-first-month': '4' },
                texts: { 'plan-bonus': '40' },
                prepayments: [{ row: '120', amount: '300万', effect: 'reduce' }],
                rateChanges: [{ row: '121', rate: '3' }, { row: '61', rate: '2.5' }] },
      options: ['--bonus-share', '40', '--bonus-months', '6,12', '--first-month', '4',
                '--prepay', '120:3000000:reduce', '--rate-from', '121:3',
                '--rate-from', '61:2.5'] },
    { extras: { choices: { 'plan-bonus-basis': '', 'plan-due': 'start' },
                texts: { 'plan-balloon': '1,000万' } },
      options: ['--due', 'start', '--balloon', '10000000'] },
    { extras: { choices: { 'plan-bonus-basis': '', 'plan-due': 'end', 'plan-review': '5y125-lump' },
                texts: { 'plan-balloon': '' }, rateChanges: [{ row: '13', rate: '5.375' }] },
      options: ['--review', '5y125-lump', '--rate-from', '13:5.375'] },
    { extras: { choices: { 'plan-bonus-basis': 'share', 'plan-bonus-month-1': '7',
                           'plan-bonus-month-2': '12', 'plan-first-month': '4' },
                texts: { 'plan-start': '2026年4月', 'plan-bonus': '30' },
                prepayments: [{ row: '2031-04', amount: '200万', effect: 'shorten' }] },
      options: ['--start', '2026-04', '--bonus-share', '30', '--bonus-months', '7,12',
                '--prepay', '2031-04:2000000:shorten'] },
  ];
  for (const { extras, options } of cases) {
    let link;
    let first;
    await withCalculator({}, async (tab) => {
      const [shown] = await tab.evaluate(scheduleAll, {
        plans: [{ fields, preset: 'yen-floor', method: 'level', extras }],
        selectors: kPlanFields });
      assert.ok(!shown.hidden, shown.message);
      first = await shownTable(tab);
      link = await tab.evaluate(() => document.getElementById('plan-link').href);
    });
    await withCalculator({ url: link }, async (tab) => {
      await tab.waitFor(() => Number(document.documentElement.dataset.schedules ?? 0) > 0 &&
                              document.documentElement.dataset.state === 'ready');
      assert.deepEqual(await shownTable(tab), first);
      const { bytes } = await downloaded(tab, () => tab.click('#schedule-csv'));
      assert.ok(bytes.equals(nativeSchedule({ texts, preset: 'yen-floor', method: 'level',
                                              options })), options.join(' '));
      // The chart marks the rows the CSV has a bonus (dots) or a prepayment
      // (rings) on, at the row's balance.
      const rows = bytes.toString('latin1').split('\r\n').filter((line) => /^\d/.test(line))
        .map((line) => line.split(',').map(Number));
      if (options[0] === '--review') {
        // The unpaid interest owed (the CSV's last column) is a line of its
        // own, its largest amount said in the description.
        const owed = rows.map((row) => row.at(-1));
        const most = Math.max(...owed);
        const [points, caption] = await tab.evaluate(() => [
          document.querySelector('#plan-chart .chart-unpaid').getAttribute('points').split(' ')
            .length, document.getElementById('plan-chart-caption').textContent]);
        assert.equal(points, rows.length);
        assert.ok(caption.includes(`未払利息 (破線) は ${owed.indexOf(most) + 1} 回目の ` +
                                   `${most.toLocaleString('en-US')} 円が最大`), caption);
        return;
      }
      const bonus = options.includes('--bonus-share');
      // (Column 5 is the bonus instalment, or without a bonus the prepayment;
      // 6 after a dated row's year-month.)
      const at = options.includes('--start') ? 6 : 5;
      const want = rows.filter((row) => row[at] > 0).length;
      const marks = await tab.evaluate((name) => document.querySelectorAll(
        `#plan-chart .${name}`).length, bonus ? 'chart-bonus' : 'chart-prepayment');
      assert.equal(marks, want, 'marks on the chart');
    });
  }
});

test('schedule: two plans side by side, their figures and differences tovel-calc\'s', async () => {
  // 3,000万円 over 35 years, yen-floor, at 1.8 % kept, then at 0.5 % and 30
  // years: the differences of tovel-calc's own figures, exact in yen.
  const plans = [{ rate: '1.8', term: '35年', count: '420' }, { rate: '0.5', term: '30年', count: '360' }];
  const figures = plans.map(({ rate, count }) => {
    const csv = nativeSchedule({ texts: ['30000000', rate, '12', count], preset: 'yen-floor',
                                 method: 'level' }).toString('latin1').split('\r\n');
    const rows = csv.filter((line) => /^\d/.test(line)).map((line) => line.split(','));
    const total = csv.find((line) => line.startsWith('total,')).split(',');
    return { installment: Number(rows[0][1]), interest: Number(total[2]), rows: rows.length,
             balances: rows.map((row) => Number(row[4])) };
  });
  await withCalculator({}, async (tab) => {
    const [a, b] = plans;
    const shown = await tab.evaluate(scheduleAll, {
      plans: [{ fields: { principal: '3000万', rate: a.rate, term: a.term, 'per-year': '12' },
                preset: 'yen-floor', method: 'level' }], selectors: kPlanFields });
    assert.ok(!shown[0].hidden);
    await tab.click('#plan-compare-keep');
    await tab.evaluate(scheduleAll, {
      plans: [{ fields: { principal: '3000万', rate: b.rate, term: b.term, 'per-year': '12' },
                preset: 'yen-floor', method: 'level' }], selectors: kPlanFields });
    const compared = await tab.evaluate(() => ({
      rows: [...document.querySelectorAll('#plan-compare-table tbody tr')].map(
        (row) => [...row.cells].map((cell) => cell.textContent)),
      words: document.getElementById('plan-compare-words').textContent,
      lines: [...document.querySelectorAll('#plan-compare polyline')].map(
        (line) => line.getAttribute('points').split(' ').length),
    }));
    const yen = (n) => `${n.toLocaleString('en-US')} 円`;
    const signed = (n) => `${n < 0 ? '−' : n > 0 ? '+' : ''}${yen(Math.abs(n))}`;
    const [fa, fb] = figures;
    assert.deepEqual(compared.rows.slice(1), [
      ['毎回の返済額 (1回目)', yen(fa.installment), yen(fb.installment),
       signed(fb.installment - fa.installment)],
      ['利息の総額', yen(fa.interest), yen(fb.interest), signed(fb.interest - fa.interest)],
      ['返済期間', '35年 (420 回)', '30年 (360 回)', '−5年'],
    ]);
    assert.match(compared.words, new RegExp(`利息の総額は B が ${yen(fa.interest - fb.interest)}少なく`));
    assert.match(compared.words, /返済期間は B が 5年短く/);
    // Each curve: the amount borrowed, then every row's balance.
    assert.deepEqual(compared.lines, [fa.rows + 1, fb.rows + 1]);
    // Any change takes plan B away and keeps A.
    await tab.evaluate(() => {
      const rate = document.getElementById('plan-rate');
      rate.value = '2';
      rate.dispatchEvent(new Event('input', { bubbles: true }));
    });
    assert.equal(await tab.evaluate(
      () => document.querySelectorAll('#plan-compare-table thead th').length), 2);
    await tab.click('#plan-compare-stop');
    assert.equal(await tab.evaluate(() => document.getElementById('plan-compare').hidden), true);
  });
});

// In the page: the rules of one media query applied as if it matched
// (print, a dark scheme), so that every engine renders them on screen.
function applyMedia(query) {
  for (const sheet of document.styleSheets) {
    for (const rule of sheet.cssRules) {
      if (rule.media && rule.media.mediaText.includes(query)) {
        rule.media.mediaText = 'all';
      }
    }
  }
}

test('schedule: printed, the plan, its summary and every row, no control, within A4',
     async () => {
  // A4's printable width at 15 mm margins: 180 mm, 680 CSS pixels.
  await withCalculator({ width: 680, height: 900 }, async (tab) => {
    await typePlan(tab, { principal: '3000万', rate: '1.5', term: '35年', 'per-year': '12' });
    await makeSchedule(tab, 'yen-floor', 'level');
    await tab.evaluate(applyMedia, 'print');
    const printed = await tab.evaluate(() => {
      const shows = (element) => element.getClientRects().length > 0;
      const box = document.querySelector('.schedule-table');
      return {
        controls: [...document.querySelectorAll('input, select, button')].filter(shows)
                                                                       .map((e) => e.id),
        summary: shows(document.getElementById('plan-summary')),
        loan: shows(document.getElementById('schedule-loan')),
        rows: [...box.querySelectorAll('tbody tr')].filter(shows).length,
        clippedDown: box.scrollHeight > box.clientHeight + 1,
      };
    });
    assert.deepEqual(printed.controls, []);
    assert.equal(printed.summary, true);
    assert.equal(printed.loan, true);
    assert.equal(printed.rows, 420);
    assert.equal(printed.clippedDown, false, 'the table is cut off');
    assert.deepEqual(await tab.evaluate(clippedTexts), []);
    // Printing that starts the moment a table is shown, before it has all
    // its rows, prints them all, and they stay once.
    const rows = () => [...document.querySelectorAll('.schedule-table tbody tr')]
      .map((row) => row.cells[0].textContent);
    const whole = await tab.evaluate(rows);
    const atPrint = await tab.evaluate(async () => {
      const shownRows = () => [...document.querySelectorAll('.schedule-table tbody tr')]
        .map((row) => row.cells[0].textContent);
      const box = document.querySelector('.schedule-table');
      let seen = null;
      const observer = new MutationObserver(() => {
        if (!seen && box.querySelector('tbody')) {
          dispatchEvent(new Event('beforeprint'));
          seen = shownRows();
        }
      });
      observer.observe(box, { childList: true });
      await window.tovelPressed('schedules', () => document.getElementById('schedule-make').click());
      observer.disconnect();
      return { seen, after: shownRows() };
    });
    assert.deepEqual(atPrint.seen, whole);
    assert.deepEqual(atPrint.after, whole);
  });
});

test('schedule: in a dark scheme the plan part is light on dark, the dialog as in the template',
     async () => {
  await withCalculator({}, async (tab) => {
    await typePlan(tab, { principal: '3000万', rate: '1.5', term: '35年', 'per-year': '12' });
    await makeSchedule(tab, 'yen-floor', 'level');
    // The dialog's face and its caption's text, as the template has them.
    const dialogColours = () => [getComputedStyle(document.querySelector('.window'))
      .backgroundColor, getComputedStyle(document.querySelector('.caption h1')).color,
                                 getComputedStyle(document.querySelector('.client label')).color];
    const before = await tab.evaluate(dialogColours);
    await tab.evaluate(applyMedia, 'prefers-color-scheme: dark');
    const colours = await tab.evaluate(() => {
      const rgb = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
      // WCAG's relative luminance.
      const luminance = ([r, g, b]) => [r, g, b].map((c) => {
        const v = c / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      }).reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
      const contrast = (a, b) => {
        const [x, y] = [luminance(rgb(a)), luminance(rgb(b))].sort((p, q) => q - p);
        return (x + 0.05) / (y + 0.05);
      };
      const page = getComputedStyle(document.documentElement).backgroundColor;
      const table = getComputedStyle(document.querySelector('.schedule-table')).backgroundColor;
      const text = (selector) => getComputedStyle(document.querySelector(selector)).color;
      return { summary: contrast(text('#plan-summary dd'), page),
               cells: contrast(text('.schedule-table td'), table),
               field: contrast(text('#plan-principal'),
                               getComputedStyle(document.getElementById('plan-principal'))
                                 .backgroundColor),
               dark: luminance(rgb(page)) < 0.05 };
    });
    assert.deepEqual(await tab.evaluate(dialogColours), before, 'the dialog keeps its colours');
    assert.equal(colours.dark, true);
    for (const name of ['summary', 'cells', 'field']) {
      assert.ok(colours[name] >= 4.5, `${name}: contrast ${colours[name].toFixed(2)}`);
    }
  });
});

// ---------------------------------------------------------------------------
// How much can be borrowed: the form against tovel-calc borrow, on the
// published worked examples and on random inputs aimed at the rule's
// edges (the Flat 35 band at 4,000,000 yen, other repayments that leave
// nothing or less than a yen a repayment, each unit).

// tovel-calc borrow's CSV values for the texts, or null where it refuses.
function nativeBorrow({ income, ratio, rate, perYear, count, other, unit }) {
  const args = ['borrow', income, rate, perYear, count, '--ratio', ratio, '--unit', unit,
                ...(other ? ['--other-repayments', other] : []), '--format', 'csv'];
  const run = spawnSync(env.TOVEL_CALC, args);
  if (run.status !== 0) {
    assert.match(String(run.stderr), /^tovel-calc: /, `tovel-calc ${args.join(' ')}`);
    return null;
  }
  const [, line] = run.stdout.toString('utf8').split('\r\n');
  const [rule, percent, yearly, installment, principal, , borrowable] = line.split(',');
  return [rule ? `${percent} (${rule})` : percent, yearly, installment, principal, borrowable];
}

function borrowCases(seed, count) {
  let state = seed >>> 0;
  const next = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
  const pick = (list) => list[Math.floor(next() * list.length)];
  const int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  return Array.from({ length: count }, () => {
    const income = next() < 0.9
      ? pick([`${int(200, 1500)}0000`, `${int(200, 1500)}0000`, `${int(2000000, 20000000)}`,
              pick(['3999999', '4000000', '4000001'])])
      : pick([`${int(1, 9999)}`, '0', '9007199254740993']);
    const ratio = next() < 0.9 ? pick(['flat35', 'flat35', '35', '25', `${int(1, 45)}.5`])
      : pick(['0', '100', '100.1']);
    const perYear = pick(['12', '12', '1', '2']);
    const count = pick([`${int(1, 35) * Number(perYear)}`, `${int(1, 600)}`]);
    const share = (percent) => (Number(income) * Number(percent === 'flat35'
      ? (Number(income) < 4000000 ? 30 : 35) : percent)) / 100;
    // Other repayments that leave nothing, under a yen a repayment, or some.
    const allowed = Math.floor(share(ratio));
    const other = pick(['', '', `${int(0, 60)}0000`, `${int(0, 60)}0000`, `${allowed}`,
                        `${Math.max(allowed - Number(perYear) + 1, 0)}`,
                        `${Math.max(allowed - Number(perYear), 0)}`]);
    return { income, ratio, rate: pick(['3', '4', '1.34', '0', `${int(0, 5)}.${int(0, 99)}`]),
             perYear, count, other, unit: pick(['1', '10000', '100000']) };
  });
}

test('borrow: worked examples and random incomes give tovel-calc borrow\'s figures', async () => {
  // Flat 35's simulator as reported: 4,000,000 yen, 1.34 %, 35 years,
  // nothing else borrowed: 3909万円.
  const examples = [{ income: '400万', ratio: 'flat35', rate: '1.34', perYear: '12',
                      term: '35年', count: '420', other: '', unit: '10000', want: '39090000.00' },
                    // An auto loan of 30,000 yen a month at 4 %: 2610万円 in 10万円.
                    { income: '５００万', ratio: '35', rate: '4', perYear: '12', term: '35年',
                      count: '420', other: '36万', unit: '100000', want: '26100000.00' }];
  const cases = [...examples, ...borrowCases(Number(env.TOVEL_WEB_SEED ?? 20261219),
                                             engine === 'webkit' ? 40 : 80)];
  const differing = [];
  let refused = 0;
  await withCalculator({}, async (tab) => {
    const got = await tab.evaluate(async (list) => {
      const set = window.tovelSet;
      const shown = [];
      for (const c of list) {
        set('borrow-rule', c.ratio === 'flat35' ? 'flat35' : 'percent');
        set('borrow-percent', c.ratio === 'flat35' ? '' : c.ratio);
        set('borrow-income', c.income);
        set('borrow-rate', c.rate);
        set('borrow-per-year', c.perYear);
        set('borrow-term', c.term ?? `${c.count}回`);
        set('borrow-other', c.other);
        set('borrow-unit', c.unit);
        await window.tovelPressed('borrowed', () => document.getElementById('borrow-make').click());
        shown.push({ lines: [...document.querySelectorAll('#borrow-answer dd')].map((dd) => dd.textContent),
                     message: document.getElementById('borrow-message').textContent });
      }
      return shown;
    }, cases);
    for (const [i, c] of cases.entries()) {
      const plain = { ...c, income: c.income.normalize('NFKC').replace('万', '0000'),
                      other: c.other.replace('万', '0000') };
      const want = nativeBorrow(plain);
      if (want === null) {
        refused += 1;
        if (got[i].lines.length || !/計算できません/.test(got[i].message)) {
          differing.push({ i, got: got[i] });
        }
      } else if (JSON.stringify(got[i].lines) !== JSON.stringify(want) ||
                 (c.want && want.at(-1) !== c.want)) {
        differing.push({ i, got: got[i], want });
      }
    }
  });
  for (const { i, got, want } of differing.slice(0, 10)) {
    console.log(`borrow case ${i} differs: ${JSON.stringify(cases[i])}\n  page: ` +
                `${JSON.stringify(got)}\n  tovel-calc: ${JSON.stringify(want)}`);
  }
  console.log(`borrow cases in ${engine}: ${cases.length} compared, ${refused} refused by both, ` +
              `${differing.length} differ`);
  assert.equal(differing.length, 0);
  assert.ok(refused > 0 && refused < cases.length);
});

test('borrow: each input says what is wrong with it, and nothing is computed of it', async () => {
  await withCalculator({}, async (tab) => {
    const kWrong = [
      ['borrow-income', '5,00万', /桁区切り/],
      ['borrow-term', '35年13', /35年6か月/],
      ['borrow-other', '3万4.5億', /3,000万/],
    ];
    for (const [id, text, message] of kWrong) {
      await tab.evaluate(({ field, value }) => {
        for (const [name, v] of [['borrow-income', '500万'], ['borrow-rate', '3'],
                                 ['borrow-term', '35年'], ['borrow-other', ''], [field, value]]) {
          const element = document.getElementById(name);
          element.value = v;
          element.dispatchEvent(new Event('input', { bubbles: true }));
        }
      }, { field: id, value: text });
      assert.match(await tab.evaluate((i) => document.getElementById(`${i}-note`).textContent, id),
                   message);
      await tab.click('#borrow-make');
      assert.match(await tab.evaluate(() => document.getElementById('borrow-message').textContent),
                   /計算できません/);
      assert.equal(await tab.evaluate(() => document.getElementById('borrow-answer').hidden), true);
    }
    // The module's refusal is said at the input it concerns.
    await tab.evaluate(() => {
      for (const [id, value] of [['borrow-income', 'abc'], ['borrow-other', '']]) {
        const element = document.getElementById(id);
        element.value = value;
        element.dispatchEvent(new Event('input', { bubbles: true }));
      }
    });
    const before = await tab.evaluate(() => Number(document.documentElement.dataset.borrowed ?? 0));
    await tab.click('#borrow-make');
    await tab.waitFor((n) => Number(document.documentElement.dataset.borrowed ?? 0) > n, before);
    assert.match(await tab.evaluate(() => document.getElementById('borrow-income-note').textContent),
                 /「年収 \(税込\)」の「abc」は一つの数ではありません/);
  });
});

// The picture: the balance line through tovel-calc's balances (the drawing
// maps the largest balance to its top and 0 to its bottom, row n to n/rows
// of its width), and the yearly table it is drawn from against sums of
// tovel-calc's rows; the description names the amounts.
test('schedule: the chart follows tovel-calc\'s balances and its yearly table sums its rows',
     async () => {
  const kPlans = [
    [{ principal: '3000万', rate: '1.5', term: '35年', 'per-year': '12' }, 'yen-floor', 'level',
     ['30000000', '1.5', '12', '420']],
    [{ principal: '1,234,567.50', rate: '2.25', term: '10年6か月', 'per-year': '4' }, 'cent',
     'equal-principal', ['1234567.50', '2.25', '4', '42']],
  ];
  await withCalculator({ width: 360, height: 740, mobile: true }, async (tab) => {
    for (const [fields, preset, method, texts] of kPlans) {
      await typePlan(tab, fields);
      await makeSchedule(tab, preset, method);
      const drawn = await tab.evaluate(() => {
        const figure = document.getElementById('plan-chart');
        const svg = figure.querySelector('svg[role="img"]');
        return {
          labelled: document.getElementById(svg.getAttribute('aria-labelledby')).textContent,
          points: figure.querySelector('polyline').getAttribute('points').split(' ')
                        .map((p) => p.split(',').map(Number)),
          bars: figure.querySelectorAll('.chart-principal').length,
          years: [...figure.querySelectorAll('tbody tr')].map((row) => [...row.cells]
                                                                .map((cell) => cell.textContent)),
        };
      });
      const csv = nativeSchedule({ texts, preset, method }).toString('latin1').split('\r\n');
      const rows = csv.filter((line) => /^[0-9]/.test(line)).map((line) => line.split(','));
      const start = Math.max(Number(rows[0][4]) + Number(rows[0][3]),
                             ...rows.map((row) => Number(row[4])));
      assert.equal(drawn.points.length, rows.length + 1);
      for (const k of [1, Math.floor(rows.length / 3), rows.length]) {
        const [px, py] = drawn.points[k];
        assert.ok(Math.abs(px - (8 + (584 * k) / rows.length)) < 0.01, `x of row ${k}`);
        assert.ok(Math.abs(py - (8 + 164 * (1 - Number(rows[k - 1][4]) / start))) < 0.01,
                  `y of row ${k}: ${py}`);
      }
      const perYear = Number(texts[2]);
      const cents = (text) => BigInt(text.replace('.', ''));
      const want = [];
      for (const row of rows) {
        const year = Math.floor((Number(row[0]) - 1) / perYear);
        want[year] ??= [String(year + 1), 0n, 0n, ''];
        want[year][1] += cents(row[3]);
        want[year][2] += cents(row[2]);
        want[year][3] = row[4];
      }
      const asText = (c) => `${c / 100n}.${String(c % 100n).padStart(2, '0')}`;
      assert.deepEqual(values(drawn.years), values(want.map(([y, p, i, b]) => [y, asText(p),
                                                                               asText(i), b])));
      assert.equal(drawn.bars, want.length);
      assert.match(drawn.labelled, /残高は .* 円から .* 回で 0(\.00)? 円になります/);
    }
    assert.deepEqual(await tab.evaluate(clippedTexts), [], 'clipped with the chart at 360 px');
  });
});

// A schedule longer than the table shows: its balance line goes through
// exact rows of tovel-calc's schedule, and in each of the drawing's 584
// units of width through the lowest and the highest balance of the rows
// there, so that its shape is the schedule's; its bonus dots and
// prepayment rings are on bonus and prepayment rows, one dot at least in
// each unit that has a bonus row.
test('schedule: a long schedule is drawn through its own rows', async () => {
  const loan = { principal: '3000万', rate: '1.5', 'per-year': '12' };
  const cases = [
    { fields: { ...loan, term: '200年' }, texts: ['30000000', '1.5', '12', '2400'],
      preset: 'yen-floor',
      extras: { choices: { 'plan-bonus-basis': 'share', 'plan-bonus-month-1': '' },
                texts: { 'plan-bonus': '40' },
                prepayments: [{ row: '1500', amount: '100万', effect: 'reduce' },
                              { row: '7', amount: '5', effect: 'shorten' }] },
      options: ['--bonus-share', '40', '--prepay', '1500:1000000:reduce', '--prepay', '7:5'] },
    // The longest the page makes: a balance that stays near the amount
    // borrowed for most of its rows (the instalment hardly above the
    // interest), then falls.
    { fields: { ...loan, term: '100000回' }, texts: ['30000000', '1.5', '12', '100000'],
      preset: 'exact', extras: { choices: { 'plan-bonus-basis': '' } }, options: [] },
  ];
  await withCalculator({}, async (tab) => {
    for (const { fields, texts, preset, extras, options } of cases) {
      const [shown] = await tab.evaluate(scheduleAll, {
        plans: [{ fields, preset, method: 'level', extras }], selectors: kPlanFields });
      assert.ok(!shown.hidden, shown.message);
      const drawn = await tab.evaluate(() => {
        const figure = document.getElementById('plan-chart');
        const xy = (node) => ['cx', 'cy'].map((name) => Number(node.getAttribute(name)));
        return {
          caption: figure.querySelector('figcaption').textContent,
          points: figure.querySelector('polyline').getAttribute('points').split(' ')
                        .map((p) => p.split(',').map(Number)),
          bonus: [...figure.querySelectorAll('.chart-bonus')].map(xy),
          prepayment: [...figure.querySelectorAll('.chart-prepayment')].map(xy),
        };
      });
      const csv = nativeSchedule({ texts, preset, method: 'level', options });
      const rows = csv.toString('latin1').split('\r\n').filter((line) => /^[0-9]/.test(line))
        .map((line) => line.split(',').map(Number));
      const n = rows.length;
      assert.ok(n > kTableRows, `${n} rows`);
      const start = rows.reduce((most, row) => Math.max(most, row[4]), rows[0][4] + rows[0][3]);
      const x = (k) => 8 + (584 * k) / n;
      const y = (balance) => 8 + 164 * (1 - balance / start);
      // The rows a point or a mark may be at (the drawing's two decimals
      // tell rows apart only where they are a hundredth of a unit apart):
      // those at its x whose balance is at its y; there is one at least.
      const near = (a, b) => Math.abs(a - b) < 0.006;
      const rowsAt = ([px, py], what) => {
        const k = Math.round(((px - 8) * n) / 584);
        const found = [];
        for (let j = Math.max(1, k - 3); j <= Math.min(n, k + 3); j++) {
          if (near(px, x(j)) && near(py, y(rows[j - 1][4]))) {
            found.push(j);
          }
        }
        assert.ok(found.length, `${what} at ${px},${py}: no row of the schedule`);
        return found;
      };
      const [begin, ...points] = drawn.points;
      assert.ok(near(begin[0], 8) && near(begin[1], y(rows[0][4] + rows[0][3])),
                'the line starts at the amount borrowed');
      const at = points.map((point) => rowsAt(point, 'point'));
      assert.ok(points.every(([px], i) => i === 0 || px >= points[i - 1][0]), 'rows in order');
      assert.ok(at[0].includes(1) && at.at(-1).includes(n), 'the first and the last row');
      assert.ok(points.length <= 5 * 584, `${points.length} points`);
      // The unit of the drawing's width each row is in, and its lowest and
      // highest balance among the points drawn there.
      const unitOf = [];
      for (let column = 0; column < 584; column++) {
        const run = rows.slice(Math.floor((n * column) / 584), Math.floor((n * (column + 1)) / 584));
        const there = points.filter(([px]) => px > x(run[0][0]) - 0.006 &&
                                              px < x(run.at(-1)[0]) + 0.006);
        for (const balance of [Math.min(...run.map((row) => row[4])),
                               Math.max(...run.map((row) => row[4]))]) {
          assert.ok(there.some(([, py]) => near(py, y(balance))),
                    `unit ${column}: its balance ${balance} drawn`);
        }
        for (const row of run) {
          unitOf[row[0]] = column;
        }
      }
      // (Column 5 is the bonus instalment, or without a bonus the prepayment.)
      const bonus = options[0] === '--bonus-share';
      const prepaid = rows.filter((row) => row[bonus ? 8 : 5] > 0).map((row) => row[0]);
      const rings = drawn.prepayment.map((mark) => rowsAt(mark, 'ring'));
      assert.equal(rings.length, prepaid.length, 'rings');
      assert.ok(rings.every((found, i) => found.includes(prepaid[i])), 'rings on prepayment rows');
      const dots = drawn.bonus.map((mark) => rowsAt(mark, 'dot')
        .find((k) => rows[k - 1][5] > 0 && !prepaid.includes(k)));
      assert.ok(dots.every((k) => k !== undefined), 'dots on bonus rows');
      if (bonus) {
        const units = new Set(dots.map((k) => unitOf[k]));
        for (const row of rows.filter((r) => r[5] > 0 && !prepaid.includes(r[0]))) {
          assert.ok(units.has(unitOf[row[0]]), `a dot near bonus row ${row[0]}`);
        }
      } else {
        assert.deepEqual(dots, []);
      }
      assert.match(drawn.caption, new RegExp(`${n.toLocaleString('en-US')} 回で 0(\\.00)? 円`));
    }
  });
});

// The count and the rate: the small form against tovel-calc count and
// tovel-calc rate, on instalments the calculator itself prints (where a rate
// is exact), a cent beside them (where it may not be: a principal of 10^16
// moves the instalment by more than a cent from one rate to the next), the
// zero-rate instalment a cent up (a rate of many decimals), and below the
// first interest or the zero-rate instalment (no answer).

// tovel-calc's lines (the count's term too) and the Japanese note it adds,
// or null where it refuses.
function nativeAnswer({ question, principal, rate, perYear, count, installment, rounding }) {
  const args = question === 'count'
    ? ['count', principal, rate, perYear, installment, '--rounding', rounding]
    : ['rate', principal, installment, perYear, count, '--rounding', rounding];
  const run = spawnSync(env.TOVEL_CALC, args,
                        { env: { ...env, LANG: 'ja_JP.UTF-8', LC_ALL: 'ja_JP.UTF-8' } });
  if (run.status !== 0) {
    assert.match(String(run.stderr), /^tovel-calc: /, `tovel-calc ${args.join(' ')}`);
    return null;
  }
  return { lines: run.stdout.toString('utf8').trimEnd().split('\n'),
           note: run.stderr.toString('utf8').trim().replace(/^tovel-calc: /, '') };
}

function answerCases(seed, n) {
  let state = seed >>> 0;
  const next = () => {
    state = (Math.imul(state, 22695477) + 1) >>> 0;
    return state / 2 ** 32;
  };
  const pick = (list) => list[Math.floor(next() * list.length)];
  const int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  return Array.from({ length: n }, (_, i) => {
    // Every eighth a rate a cent above the zero-rate instalment of a
    // principal of 10^16, which no rate gives exactly (one step of the rate
    // moves it by cents).
    const inexact = i % 8 === 7;
    const principal = inexact ? `${int(1, 9)}0000000000000000`
      : pick([`${int(10, 5000)}0000`, `${int(1, 999)}`, `${int(1, 99999)}.${int(10, 99)}`,
              `${int(1, 9)}00000000000`, `${int(1, 9)}0000000000000000`]);
    const rate = inexact ? '0' : pick(['0', '1.5', `${int(0, 9)}.${int(0, 999)}`, '0.001']);
    const perYear = pick(['12', '12', '1', '4', '52']);
    const count = `${int(inexact ? 100 : 1, 480)}`;
    const payment = spawnSync(env.TOVEL_CALC, ['payment', principal, rate, perYear, count])
      .stdout.toString().split('\n')[0];
    // The printed instalment k cents away, in exact decimal.
    const cents = (k) => {
      const hundredths = (BigInt(payment.replace('.', '')) + BigInt(k)).toString().padStart(3, '0');
      return `${hundredths.slice(0, -2)}.${hundredths.slice(-2)}`;
    };
    // The zero-rate instalment a cent up: a rate with many decimals.
    const zeroRate = Math.ceil(Number(principal) * 100 / Number(count)) + 1;
    const installment = inexact ? cents(1)
      : pick([payment, payment, cents(1), cents(-1),
              `${int(1, 100)}`, (zeroRate / 100).toFixed(2), (Number(principal) / 2).toFixed(2)]);
    return { question: i % 2 || inexact ? 'rate' : 'count', principal, rate, perYear, count,
             installment, rounding: inexact ? 'exact' : pick(['exact', 'yen-floor', 'cent']) };
  });
}

test('borrow: the count and the rate forms give tovel-calc count\'s and rate\'s lines', async () => {
  const cases = answerCases(Number(env.TOVEL_WEB_SEED ?? 20261219), engine === 'webkit' ? 40 : 80);
  const differing = [];
  const seen = { count: 0, rate: 0, refused: 0, inexact: 0 };
  await withCalculator({}, async (tab) => {
    const got = await tab.evaluate(async (list) => {
      const set = window.tovelSet;
      const shown = [];
      for (const c of list) {
        set('ask-question', c.question);
        set('ask-principal', c.principal);
        set('ask-instalment', c.installment);
        set('ask-rate', c.rate);
        set('ask-count', c.count);
        set('ask-per-year', c.perYear);
        set('ask-rounding', c.rounding);
        await window.tovelPressed('answered', () => document.getElementById('ask-make').click());
        shown.push({ lines: [...document.querySelectorAll('#ask-answer dd')].map((dd) => dd.textContent),
                     message: document.getElementById('ask-message').textContent });
      }
      return shown;
    }, cases);
    for (const [i, c] of cases.entries()) {
      const want = nativeAnswer(c);
      if (want === null) {
        seen.refused += 1;
        if (got[i].lines.length || !/求められません/.test(got[i].message)) {
          differing.push({ i, got: got[i] });
        }
        continue;
      }
      seen[c.question] += 1;
      seen.inexact += want.note ? 1 : 0;
      if (JSON.stringify(got[i].lines) !== JSON.stringify(want.lines) ||
          got[i].message !== want.note) {
        differing.push({ i, got: got[i], want });
      }
    }
  });
  for (const { i, got, want } of differing.slice(0, 10)) {
    console.log(`case ${i} differs: ${JSON.stringify(cases[i])}\n  page: ${JSON.stringify(got)}` +
                `\n  tovel-calc: ${JSON.stringify(want)}`);
  }
  console.log(`count and rate cases in ${engine}: ${cases.length} compared ` +
              `(${JSON.stringify(seen)}), ${differing.length} differ`);
  assert.equal(differing.length, 0);
  for (const name of ['count', 'rate', 'refused', 'inexact']) {
    assert.ok(seen[name] > 0, `no ${name} case drawn`);
  }
});

// The page under Orca in a browser window, run by screen_reader.sh inside
// its session (DISPLAY, the accessibility bus, Orca logging to
// TOVEL_ORCA_LOG). The browser opens the page as a user opens the file; the
// driver only watches the page, every key is a real X key event from
// xdotool to the focused window. Usage: node screen_reader.mjs ENGINE
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { argv, env, exit } from 'node:process';
import { pathToFileURL } from 'node:url';

import { pageUrl } from './browser.mjs';
import { launchChromiumOnPage } from './engines.mjs';

const engine = argv[2];
const log = env.TOVEL_ORCA_LOG;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// What Orca has said so far, from its debug log.
function spoken() {
  return [...readFileSync(log, 'utf8').matchAll(/ - SPEECH OUTPUT: '(.*)' *[{[]/g)]
      .map((match) => match[1]);
}

// Waits up to 15 s for Orca to say something holding `words` that it had
// not said before `since` (an index into spoken()).
async function waitSaid(since, words) {
  for (let i = 0; i < 150; i++) {
    if (spoken().slice(since).some((line) => line.includes(words))) {
      return true;
    }
    await sleep(100);
  }
  return false;
}

const key = (...keys) => execFileSync('xdotool', ['key', '--delay', '50', ...keys]);
const type = (text) => execFileSync('xdotool', ['type', '--delay', '30', text]);

// The browser in a window, accessibility on, started on a page that goes
// on to the calculator, as a link does (so that the calculator is the
// second page of its tab, which the page may not close: its ended screen
// stays); returns the page (to watch it) and a function that ends it all.
async function open() {
  const profile = mkdtempSync(join(tmpdir(), 'tovel-reader-'));
  const remove = () => rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  const start = join(profile, 'start.html');
  // Once loaded: a page that goes on while it loads is replaced in the
  // history instead.
  writeFileSync(start, '<!doctype html><title>start</title><script>addEventListener("load", ' +
                       `() => setTimeout(() => location.assign(${JSON.stringify(pageUrl())})))` +
                       '</script>');
  if (engine === 'chromium') {
    env.ACCESSIBILITY_ENABLED = '1';
    const { page, end } = await launchChromiumOnPage(pathToFileURL(start).href, profile, {
      headed: true, args: ['--force-renderer-accessibility', '--disable-features=Translate'],
      shows: pageUrl() });
    await page.waitForURL(pageUrl());
    return { evaluate: (fn) => page.evaluate(fn), end: async () => { await end(); remove(); } };
  }
  const puppeteer = createRequire(join(env.TOVEL_NODE_MODULES, 'index.js'))('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: env.TOVEL_FIREFOX || '/usr/bin/firefox-esr',
    headless: false, userDataDir: profile, args: [pathToFileURL(start).href],
    env: { ...env, GNOME_ACCESSIBILITY: '1' } });
  let page = null;
  for (let i = 0; i < 100 && !page; i++) {
    page = (await browser.pages()).find((p) => p.url() === pageUrl()) ?? null;
    await sleep(100);
  }
  return { evaluate: (fn) => page.evaluate(fn), end: async () => { await browser.close(); remove(); } };
}

const kResult = '1回あたり返済額 50.75、総返済額 101.50';
const kEnded = 'Tovel を終了しました';

const browser = await open();
const failures = [];
try {
  for (let i = 0; i < 100; i++) {
    if (await browser.evaluate(() => document.documentElement.dataset.module === 'ready')) {
      break;
    }
    await sleep(100);
  }
  // The focus starts in the principal field (once Orca has said so, it has
  // read the page); the loan typed field by field, then Tab to 返済額計算
  // (after the instalment and the total).
  if (!(await waitSaid(0, '元金[円] entry'))) {
    failures.push('Orca did not say the principal field as the page opened');
  }
  await sleep(500);
  type('100');
  for (const text of ['12', '12', '2']) {
    key('Tab');
    type(text);
  }
  key('Tab', 'Tab', 'Tab');
  const steps = [['Space on 返済額計算', 'space', kResult],
                 ['Enter on 返済額計算, the same result again', 'Return', kResult],
                 ['Escape', 'Escape', kEnded]];
  for (const [name, press, words] of steps) {
    await sleep(500);
    const since = spoken().length;
    key(press);
    if (!(await waitSaid(since, words))) {
      failures.push(`after ${name} Orca did not say "${words}"`);
    }
  }
} finally {
  await browser.end();
}
for (const failure of failures) {
  console.log(`FAIL: ${failure}`);
}
exit(failures.length ? 1 : 0);

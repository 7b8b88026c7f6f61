// Shared by the browser tests and the scripts beside them: starting Debian's
// Chromium headless through playwright-core, opening tovel.html, typing into
// its fields and pressing its buttons as a user does.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { env, getuid } from 'node:process';
import { pathToFileURL } from 'node:url';

function required(name) {
  const value = env[name];
  if (!value) throw new Error(`${name} is not set (CTest sets it; see tests/web/CMakeLists.txt)`);
  return value;
}

export const pagePath = () => required('TOVEL_PAGE');
export const pageUrl = () => pathToFileURL(pagePath()).href;

// The ids of the six edits, in template order.
export const kFieldIds = [1000, 1001, 1002, 1003, 1004, 1007];

const chromium = () =>
  createRequire(join(required('TOVEL_NODE_MODULES'), 'index.js'))('playwright-core').chromium;
const executable = () => env.TOVEL_CHROMIUM || '/usr/bin/chromium';
// Chromium's sandbox cannot start as root.
const sandboxArgs = () => (getuid?.() === 0 ? ['--no-sandbox'] : []);

export async function launchBrowser() {
  return chromium().launch({ executablePath: executable(), args: sandboxArgs() });
}

// Chromium started on url, as a user opens a file: the page is the first and
// only entry of its tab's history. Returns the browser (connected over the
// DevTools protocol), that tab, and a function that ends it all.
export async function launchOnPage(url, profile) {
  const child = spawn(executable(), ['--headless', ...sandboxArgs(), '--remote-debugging-port=0',
                                     `--user-data-dir=${profile}`, url],
                      { stdio: ['ignore', 'ignore', 'pipe'] });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const endpoint = await new Promise((resolve, reject) => {
    let text = '';
    child.stderr.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/ws:\/\/\S+/);
      if (found) resolve(found[0]);
    });
    child.on('exit', () => reject(new Error(`chromium ended early: ${text}`)));
  });
  const browser = await chromium().connectOverCDP(endpoint);
  // Returns once the browser has ended (and stopped writing to its profile).
  const end = async () => {
    await browser.close().catch(() => {});
    if (child.exitCode === null && child.signalCode === null) child.kill();
    await exited;
  };
  const context = browser.contexts()[0];
  const page = context.pages().find((p) => p.url() === url) ??
               await context.waitForEvent('page', { predicate: (p) => p.url() === url });
  return { browser, page, end };
}

// A new browser context (nothing shared with other tests) with the page
// loaded and ready for the first press; records every request it makes.
export async function openCalculator(browser, { url = pageUrl(), viewport, ...options } = {}) {
  const context = await browser.newContext({ viewport: viewport ?? { width: 800, height: 500 },
                                             ...options });
  const page = await context.newPage();
  const requests = [];
  context.on('request', (request) => requests.push(request.url()));
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await waitReady(page);
  return { context, page, requests, errors };
}

export async function waitReady(page) {
  await page.waitForSelector('html[data-state="ready"]', { state: 'attached' });
}

export const field = (page, id) => page.locator(`#control-${id}`);

// Replaces a field's text by typing it, as a user does.
export async function typeInto(page, id, text) {
  const edit = field(page, id);
  await edit.click();
  await edit.press('Control+A');
  await edit.press('Delete');
  if (text) await page.keyboard.insertText(text);
}

// Presses a button with the mouse and waits for its command to complete.
export async function pressButton(page, id) {
  const before = await completed(page);
  await page.locator(`#control-${id}`).click();
  await waitCompleted(page, before + 1);
}

export async function completed(page) {
  return page.evaluate(() => Number(document.documentElement.dataset.completed ?? 0));
}

export async function waitCompleted(page, count, timeout = 120000) {
  await page.waitForFunction(
    (n) => Number(document.documentElement.dataset.completed ?? 0) >= n &&
           document.documentElement.dataset.state === 'ready',
    count, { timeout });
}

// The six edits' texts, by id.
export async function fieldTexts(page) {
  return page.evaluate((ids) => Object.fromEntries(
    ids.map((id) => [id, document.getElementById(`control-${id}`).value])), kFieldIds);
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
  if ((await status) !== 0) throw new Error(`${program} failed`);
  const lines = Buffer.concat(chunks).toString('utf8').split('\n');
  return sets.map((_, i) => {
    const texts = lines[i].split('\t');
    return Object.fromEntries(kFieldIds.map((id, k) => [id, texts[k]]));
  });
}

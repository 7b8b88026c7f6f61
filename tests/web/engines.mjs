// The three browser engines the page is tested in, behind one small
// interface, each driven by its own tool from the npm lock file (none
// downloads a browser; the browsers are Debian's):
//   chromium  Debian's Chromium, headless, through playwright-core (DevTools
//             protocol)
//   firefox   Debian's Firefox ESR, headless, through puppeteer-core over
//             WebDriver BiDi
//   webkit    WebKitGTK's MiniBrowser on an Xvfb display of its own (it has no
//             headless mode), through selenium-webdriver and WebKitWebDriver
//
// launchEngine(name) gives an Engine; engine.newTab({width, height, mobile})
// a Tab on about:blank whose page area is width x height CSS pixels (mobile:
// a phone's viewport and touch, where the engine's driver can give them). A Tab
// loads pages, runs functions in them, and sends real input: mouse clicks
// at an element and keys through the engine's input pipeline. Functions
// given to evaluate() and waitFor() run in the page and take one
// JSON-like argument.
import { spawn } from 'node:child_process';
import {
  cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, renameSync,
  rmSync, writeFileSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import process, { env, getuid } from 'node:process';
import { pathToFileURL } from 'node:url';

export const kEngines = ['chromium', 'firefox', 'webkit'];

function required(name) {
  const value = env[name];
  if (!value) {
    throw new Error(`${name} is not set (CTest sets it; see tests/web/CMakeLists.txt)`);
  }
  return value;
}

const npm = (name) => createRequire(join(required('TOVEL_NODE_MODULES'), 'index.js'))(name);

// Keys by the names the tests use ('Tab', 'Shift+Tab', 'Space', 'Control+A').
function splitKey(key) {
  const parts = key.split('+');
  return { modifiers: parts.slice(0, -1), key: parts.at(-1) || '+' };
}

// ---------------------------------------------------------------------------
// Chromium through playwright-core.

const chromiumPath = () => env.TOVEL_CHROMIUM || '/usr/bin/chromium';
// Chromium's sandbox cannot start as root.
const chromiumSandboxArgs = () => (getuid?.() === 0 ? ['--no-sandbox'] : []);

// A tab of a driver whose pages have goto(), reload(), url() and
// evaluate(fn, arg) of their own (playwright's and puppeteer's), in a
// context of its own.
class DriverTab {
  constructor(engine, context, page) {
    this.engine = engine;
    this.context = context;
    this.page = page;
  }

  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  url() { return this.page.url(); }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  screenshot(path) { return this.page.screenshot({ path }); }
  close() { return this.context.close(); }
}

class ChromiumTab extends DriverTab {
  constructor(context, page) {
    super('chromium', context, page);
  }

  async waitFor(fn, arg, timeout = 30000) {
    await this.page.waitForFunction(fn, arg, { timeout, polling: 'raf' });
  }
  click(selector) { return this.page.locator(selector).click(); }
  focus(selector) { return this.page.locator(selector).focus(); }
  press(key) { return this.page.keyboard.press(key); }
  insertText(text) { return this.page.keyboard.insertText(text); }
  async selectOption(selector, value) { await this.page.locator(selector).selectOption(value); }

  // The id of the element the accessibility tree names `name` with this
  // role, or null.
  async idByRole(role, name) {
    const found = this.page.getByRole(role, { name, exact: true });
    return (await found.count()) === 1 ? found.evaluate((element) => element.id) : null;
  }
}

class Chromium {
  constructor(browser) {
    this.name = 'chromium';
    this.browser = browser;
  }

  static async launch() {
    const { chromium } = npm('playwright-core');
    return new Chromium(await chromium.launch({ executablePath: chromiumPath(),
                                                args: chromiumSandboxArgs() }));
  }

  // scale: device pixels per CSS pixel (for pictures).
  async newTab({ width = 800, height = 500, mobile = false, scale = 1 } = {}) {
    const context = await this.browser.newContext({
      viewport: { width, height }, deviceScaleFactor: scale,
      ...(mobile ? { isMobile: true, hasTouch: true } : {}),
    });
    return new ChromiumTab(context, await context.newPage());
  }

  close() { return this.browser.close(); }
}

// Chromium started on url, as a user opens a file: the page is the first and
// only entry of its tab's history. Returns that tab (a playwright page over
// the DevTools protocol) and a function that ends it all. headed: in a
// window on the X display of DISPLAY instead, with the arguments given;
// shows: the URL the tab is returned at, when the page at url goes on.
export async function launchChromiumOnPage(url, profile,
                                           { headed = false, args = [], shows = url } = {}) {
  const { chromium } = npm('playwright-core');
  const process_ = spawn(chromiumPath(), [...(headed ? [] : ['--headless']), ...chromiumSandboxArgs(),
                                          '--remote-debugging-port=0', '--no-first-run',
                                          `--user-data-dir=${profile}`, ...args, url],
                         { stdio: ['ignore', 'ignore', 'pipe'] });
  const exited = new Promise((resolve) => process_.on('exit', resolve));
  const endpoint = await new Promise((resolve, reject) => {
    let text = '';
    process_.stderr.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/ws:\/\/\S+/);
      if (found) {
        resolve(found[0]);
      }
    });
    process_.on('exit', () => reject(new Error(`chromium ended early: ${text}`)));
  });
  const browser = await chromium.connectOverCDP(endpoint);
  // Returns once the browser has ended (and stopped writing to its profile).
  const end = async () => {
    await browser.close().catch(() => {});
    if (process_.exitCode === null && process_.signalCode === null) {
      process_.kill();
    }
    await exited;
  };
  const context = browser.contexts()[0];
  const page = context.pages().find((p) => p.url() === url || p.url() === shows) ??
               await context.waitForEvent('page', { predicate: (p) => p.url() === url ||
                                                                      p.url() === shows });
  return { page, end };
}

// ---------------------------------------------------------------------------
// Firefox ESR through puppeteer-core over WebDriver BiDi.

const firefoxPath = () => env.TOVEL_FIREFOX || '/usr/bin/firefox-esr';

// Prefs that keep a test browser from work it does not need at start and
// end: no content process made in advance, one for all pages, no session
// store, no network checks, no add-on scans, and a quick exit.
const kFirefoxPrefs = {
  'fission.autostart': false,
  'dom.ipc.processPrelaunch.enabled': false,
  'dom.ipc.processCount': 1,
  'browser.sessionstore.enabled': false,
  'browser.aboutwelcome.enabled': false,
  'places.history.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'extensions.systemAddon.update.enabled': false,
  'extensions.enabledScopes': 0,
  'extensions.autoDisableScopes': 0,
  'toolkit.startup.max_resumed_crashes': -1,
  'toolkit.shutdown.fastShutdownStage': 3,
};

// A new profile starts Firefox in about 4 s here, one whose startup cache
// is already built in under 2: the first launch of a test run keeps its
// cache (with compatibility.ini, which tells Firefox the cache is of this
// version) in TOVEL_FIREFOX_SEED, and every launch starts from a copy.
const kSeedFiles = ['startupCache', 'compatibility.ini'];

function firefoxProfile() {
  const profile = mkdtempSync(join(tmpdir(), 'tovel-firefox-'));
  const seed = env.TOVEL_FIREFOX_SEED;
  if (seed && existsSync(join(seed, kSeedFiles[1]))) {
    for (const file of kSeedFiles) {
      cpSync(join(seed, file), join(profile, file), { recursive: true });
    }
  }
  return profile;
}

function keepSeed(profile) {
  const seed = env.TOVEL_FIREFOX_SEED;
  if (!seed || existsSync(seed) || !kSeedFiles.every((file) => existsSync(join(profile, file)))) {
    return;
  }
  const made = `${seed}.${process.pid}`;
  mkdirSync(made, { recursive: true });
  for (const file of kSeedFiles) {
    cpSync(join(profile, file), join(made, file), { recursive: true });
  }
  // Another test may have kept its seed first: then this one is dropped.
  try {
    renameSync(made, seed);
  } catch {
    rmSync(made, { recursive: true, force: true });
  }
}

const kPuppeteerKeys = { Space: ' ', Control: 'Control', Shift: 'Shift' };

class FirefoxTab extends DriverTab {
  constructor(context, page) {
    super('firefox', context, page);
  }

  // Polled on a timer: a tab that is not the window's selected one gets no
  // animation frames.
  async waitFor(fn, arg, timeout = 30000) {
    await this.page.waitForFunction(fn, { timeout, polling: 10 }, arg);
  }
  click(selector) { return this.page.click(selector); }
  focus(selector) { return this.page.focus(selector); }
  async press(name) {
    const { modifiers, key } = splitKey(name);
    for (const modifier of modifiers) {
      await this.page.keyboard.down(kPuppeteerKeys[modifier] ?? modifier);
    }
    await this.page.keyboard.press(kPuppeteerKeys[key] ?? key);
    for (const modifier of modifiers.reverse()) {
      await this.page.keyboard.up(kPuppeteerKeys[modifier] ?? modifier);
    }
  }
  // As an input method commits text (puppeteer's own sendCharacter does
  // this one character at a time).
  insertText(text) {
    return this.page.evaluate((t) => document.execCommand('insertText', false, t), text);
  }
  async selectOption(selector, value) { await this.page.select(selector, value); }

  async idByRole(role, name) {
    const quoted = JSON.stringify(name);
    const found = await this.page.$$(`::-p-aria([name=${quoted}][role="${role}"])`);
    return found.length === 1 ? found[0].evaluate((element) => element.id) : null;
  }
}

class Firefox {
  constructor(browser, profile) {
    this.name = 'firefox';
    this.browser = browser;
    this.profile = profile;
  }

  static async launch() {
    const puppeteer = npm('puppeteer-core');
    const profile = firefoxProfile();
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath: firefoxPath(), headless: true, userDataDir: profile,
      extraPrefsFirefox: kFirefoxPrefs,
    });
    return new Firefox(browser, profile);
  }

  async newTab({ width = 800, height = 500 } = {}) {
    const context = await this.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width, height });
    return new FirefoxTab(context, page);
  }

  async close() {
    await this.browser.close();
    keepSeed(this.profile);
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 5 });
  }
}

// ---------------------------------------------------------------------------
// WebKit: MiniBrowser through WebKitWebDriver and selenium-webdriver, on a
// display of its own. One window, one page at a time: newTab() gives the
// same window again, sized anew and back on about:blank.

const kMiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// The helper processes started (Xvfb, WebKitWebDriver), which go down with
// this process however it ends.
const children = new Set();
process.on('exit', () => {
  for (const running of children) {
    running.kill();
  }
});

// A child process that the test's end takes down with it.
function child(command, args, options) {
  const process_ = spawn(command, args, options);
  children.add(process_);
  process_.on('exit', () => children.delete(process_));
  const exited = new Promise((resolve) => process_.on('exit', resolve));
  return { process: process_, async stop() {
    if (process_.exitCode === null && process_.signalCode === null) {
      process_.kill();
    }
    await exited;
  } };
}

// Whether every socket listening under display `number`'s names (the
// abstract one, which clients try first, and the file in /tmp/.X11-unix) is
// one of process `pid`'s, and there is at least one. A server started with
// -displayfd writes no lock file, and servers that other tests start at the
// same moment race for numbers, so the sockets tell whose display it is.
function ownsDisplay(pid, number) {
  const names = new Set([`@/tmp/.X11-unix/X${number}`, `/tmp/.X11-unix/X${number}`]);
  // Num RefCount Protocol Flags Type St Inode Path; St 01: listening.
  const inodes = readFileSync('/proc/net/unix', 'utf8').split('\n').slice(1)
    .map((line) => line.trim().split(/\s+/))
    .filter((fields) => fields.length >= 8 && fields[5] === '01' && names.has(fields[7]))
    .map((fields) => fields[6]);
  if (inodes.length === 0) {
    return false;
  }
  let held;
  try {
    held = new Set(readdirSync(`/proc/${pid}/fd`).map((fd) => {
      try {
        return readlinkSync(`/proc/${pid}/fd/${fd}`);
      } catch {
        return '';
      }
    }));
  } catch {
    return false;
  }
  return inodes.every((inode) => held.has(`socket:[${inode}]`));
}

// Xvfb on the first free display number, which it writes to a pipe; a
// display that is not the new server's own (see ownsDisplay) is given up and
// another server started, up to three times.
async function startXvfb() {
  for (let attempt = 1; ; attempt++) {
    const xvfb = child('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    const number = await new Promise((resolve, reject) => {
      let text = '';
      xvfb.process.stdio[3].on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) {
          resolve(text.trim());
        }
      });
      xvfb.process.on('exit', () => reject(new Error('Xvfb ended before it gave a display')));
    });
    if (ownsDisplay(xvfb.process.pid, number)) {
      return { ...xvfb, display: `:${number}` };
    }
    await xvfb.stop();
    if (attempt === 3) {
      throw new Error(`Xvfb's display :${number} was not its own, three times`);
    }
  }
}

// WebKitWebDriver on a free port: it says which one it listens on only by
// failing on a taken one, so ports are tried until one holds.
async function startWebDriver(display) {
  for (let attempt = 0; attempt < 20; attempt++) {
    const port = 20000 + Math.floor(Math.random() * 20000);
    const driver = child('WebKitWebDriver', [`--port=${port}`],
                         { env: { ...env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    driver.process.stdout.on('data', (chunk) => { output += chunk; });
    driver.process.stderr.on('data', (chunk) => { output += chunk; });
    const up = await new Promise((resolve) => {
      const timer = setInterval(async () => {
        try {
          const response = await fetch(`http://127.0.0.1:${port}/status`);
          if (response.ok) {
            clearInterval(timer);
            resolve(true);
          }
        } catch {
          // not listening yet
        }
      }, 50);
      driver.process.on('exit', () => {
        clearInterval(timer);
        resolve(false);
      });
    });
    if (up) {
      return { ...driver, url: `http://127.0.0.1:${port}` };
    }
    await driver.stop();
    if (!/address|bind|use/i.test(output)) {
      throw new Error(`WebKitWebDriver did not start: ${output}`);
    }
  }
  throw new Error('WebKitWebDriver found no free port');
}

class WebKitTab {
  // frame: {width, height} when the page area must be narrower than
  // MiniBrowser's window can be (its toolbar keeps it 447 px or wider): the
  // page is then loaded into a frame of that size, of a page made for it.
  constructor(engine, frame) {
    this.engine = 'webkit';
    this.owner = engine;
    this.driver = engine.driver;
    this.selenium = engine.selenium;
    this.frame = frame;
  }

  async goto(url) {
    if (!this.frame || url === 'about:blank') {
      await this.driver.get(url);
      return;
    }
    const holder = join(this.owner.scratch, `frame-${this.frame.width}.html`);
    writeFileSync(holder, '<!doctype html><meta charset="utf-8"><style>body { margin: 0 } ' +
                          `iframe { display: block; border: 0; width: ${this.frame.width}px; ` +
                          `height: ${this.frame.height}px }</style>` +
                          `<iframe src="${url}"></iframe>`);
    await this.driver.get(pathToFileURL(holder).href);
    await this.enterFrame();
  }
  async enterFrame() {
    await this.driver.switchTo().frame(
      await this.driver.findElement(this.selenium.By.css('iframe')));
  }
  async reload() {
    if (!this.frame) {
      await this.driver.navigate().refresh();
      return;
    }
    await this.driver.switchTo().defaultContent();
    await this.driver.navigate().refresh();
    await this.enterFrame();
  }
  url() { return this.driver.getCurrentUrl(); }
  evaluate(fn, arg) {
    // WebDriver waits for a promise the script returns.
    return this.driver.executeScript(`return (${fn}).call(null, arguments[0]);`, arg);
  }
  async waitFor(fn, arg, timeout = 30000) {
    await this.driver.wait(async () => Boolean(await this.evaluate(fn, arg)), timeout,
                           `waiting for ${fn}`, 10);
  }
  async element(selector) {
    return this.driver.findElement(this.selenium.By.css(selector));
  }
  async click(selector) { await (await this.element(selector)).click(); }
  async focus(selector) {
    await this.evaluate((s) => document.querySelector(s).focus(), selector);
  }
  async press(name) {
    const { Key } = this.selenium;
    const keys = { Tab: Key.TAB, Enter: Key.ENTER, Escape: Key.ESCAPE, Space: Key.SPACE,
                   Delete: Key.DELETE, Backspace: Key.BACK_SPACE, ArrowDown: Key.ARROW_DOWN,
                   ArrowUp: Key.ARROW_UP, End: Key.END, Home: Key.HOME, F1: Key.F1, F6: Key.F6,
                   Shift: Key.SHIFT, Control: Key.CONTROL, Alt: Key.ALT };
    const { modifiers, key } = splitKey(name);
    let actions = this.driver.actions();
    for (const modifier of modifiers) {
      actions = actions.keyDown(keys[modifier]);
    }
    actions = actions.sendKeys(keys[key] ?? key);
    for (const modifier of modifiers.reverse()) {
      actions = actions.keyUp(keys[modifier]);
    }
    await actions.perform();
  }
  insertText(text) {
    return this.evaluate((t) => document.execCommand('insertText', false, t), text);
  }
  async selectOption(selector, value) {
    // As a choice from the list is made: the value, then the change.
    await this.evaluate(([s, v]) => {
      const element = document.querySelector(s);
      element.value = v;
      element.dispatchEvent(new Event('input', { bubbles: true }));
      element.dispatchEvent(new Event('change', { bubbles: true }));
    }, [selector, value]);
  }
  async screenshot(path) {
    writeFileSync(path, Buffer.from(await this.driver.takeScreenshot(), 'base64'));
  }
  async close() {
    await this.driver.switchTo().defaultContent();
    await this.driver.get('about:blank');
  }

  // WebDriver's computed role and label of each element that can have the
  // role (asking every element of the page would take a round trip each).
  // An element the driver computes nothing for (one not rendered, such as
  // a closed dialog's) is in no accessibility tree.
  async idByRole(role, name) {
    const kCandidates = { textbox: 'input', button: 'button, select', combobox: 'select' };
    const found = [];
    for (const element of await this.driver.findElements(this.selenium.By.css(
      kCandidates[role] ?? `[role="${role}"]`))) {
      const [computedRole, computedName] = await Promise.all(
        [element.getAriaRole(), element.getAccessibleName()]).catch(() => [null, null]);
      if (computedRole === role && computedName === name) {
        found.push(await element.getAttribute('id'));
      }
    }
    return found.length === 1 ? found[0] : null;
  }
}

class WebKit {
  constructor(selenium, xvfb, webDriver, driver) {
    this.name = 'webkit';
    this.scratch = mkdtempSync(join(tmpdir(), 'tovel-webkit-'));
    this.selenium = selenium;
    this.xvfb = xvfb;
    this.webDriver = webDriver;
    this.driver = driver;
  }

  static async launch() {
    const selenium = npm('selenium-webdriver');
    const xvfb = await startXvfb();
    let webDriver = null;
    try {
      webDriver = await startWebDriver(xvfb.display);
      const driver = await new selenium.Builder().usingServer(webDriver.url).withCapabilities({
        'browserName': 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: env.TOVEL_MINIBROWSER || kMiniBrowser,
                                      args: ['--automation'] },
      }).build();
      // A script may take as long as the tests' own waits allow: WebDriver's
      // default of 30 s ended batches of schedules on a loaded two-core
      // machine (Playwright and Puppeteer set no such limit).
      await driver.manage().setTimeouts({ script: 600000 });
      return new WebKit(selenium, xvfb, webDriver, driver);
    } catch (error) {
      await webDriver?.stop();
      await xvfb.stop();
      throw error;
    }
  }

  get display() { return this.xvfb.display; }

  // The window sized so that its page area is width x height, or, where
  // the window cannot be that narrow, holding a frame of that size.
  async newTab({ width = 800, height = 500 } = {}) {
    await this.driver.switchTo().defaultContent();
    await this.driver.get('about:blank');
    const window = this.driver.manage().window();
    const inner = () => this.driver.executeScript('return [innerWidth, innerHeight];');
    await window.setRect({ x: 0, y: 0, width, height });
    let [innerWidth, innerHeight] = await inner();
    if (innerWidth !== width || innerHeight !== height) {
      await window.setRect({ x: 0, y: 0, width: 2 * width - innerWidth,
                             height: 2 * height - innerHeight });
      [innerWidth, innerHeight] = await inner();
    }
    return new WebKitTab(this, innerWidth > width ? { width, height } : null);
  }

  async close() {
    await this.driver.quit().catch(() => {});
    await this.webDriver.stop();
    await this.xvfb.stop();
    rmSync(this.scratch, { recursive: true, force: true });
  }
}

const kLaunchers = { chromium: Chromium, firefox: Firefox, webkit: WebKit };

export async function launchEngine(name) {
  const launcher = kLaunchers[name];
  if (!launcher) {
    throw new Error(`no browser engine ${name}: one of ${kEngines.join(', ')}`);
  }
  return launcher.launch();
}

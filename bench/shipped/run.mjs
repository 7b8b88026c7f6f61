// The discount loop of every program that ships, side by side with its floor,
// in one run: the band where every pass must run (b - 1 = 5e-9, 2e-8, 1e-7,
// 1.9e-7 at 10^8 passes) and the long loops of bench/level_payment_bench.cpp,
// through
//   - the linux build's tovel-calc, which the .deb and scripts/run.sh carry
//     (the Qt program runs the same commands from the same library, whose
//     loops every link puts at the same place: cmake/TovelCompileOptions.cmake);
//   - Tovel.exe's own dialog (32-bit, under Wine), and tovel-calc.exe 32- and
//     64-bit under Wine (the 64-bit build makes no Tovel.exe);
//   - the aarch64 build's tovel-calc under qemu-user;
//   - the wasm build's tovel-calc under node, and the page's module
//     (tovel.wasm, as tovel.html carries it) in a Worker of headless Chromium,
//     Firefox ESR and WebKit (MiniBrowser on Xvfb).
//
// The floor is the plain chain "S += B; B *= b" of the same b and passes
// (bench/shipped/floor.c), built here for the same target by each compiler
// and option set of kFloorBuilds and run the same way; the fastest build (by
// its median run) counts, at its best run.
// A program's time is what the passes take in it: a process's processor time
// less that of the same program's run with one pass, which is its start-up
// (under node, where the engine compiles on other threads: the first run of a
// freshly compiled module, on the clock, less a one-pass first run); Tovel.exe's
// button press less a one-pass press; the page's first press in a newly
// started Worker less a one-pass first press. The floor's is its fastest run,
// the engines' optimised code included. Each is the best of --repeat runs (at
// most 3 under qemu, where a run takes seconds), the program's and the floors'
// runs taken in turn. Prints one table: build, case, both times, their ratio.
//
// Usage, after scripts/test.sh (which builds every preset and installs the
// browser drivers from tests/web/package-lock.json; nothing is downloaded):
//   node bench/shipped/run.mjs [--repeat N] [--builds REGEX] [--cases REGEX]
//                              [--no-build] [--beside ROOT] [BUILD_ROOT]
// BUILD_ROOT (default build/) holds the presets' build folders; the programs
// are brought up to date there first unless --no-build. --beside ROOT also
// measures, in the same run, the programs that ROOT holds at the same places
// (an earlier build's, copied there), each row beside its own.
import { spawn, spawnSync } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, openSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { cpus, loadavg } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { argv, env, exit, stdout } from 'node:process';
import { fileURLToPath } from 'node:url';

const script = fileURLToPath(import.meta.url);
const here = dirname(script);
const root = resolve(here, '../..');

// Run by this script in a fresh node for a WASI program: compiles it once,
// runs it `runs` times, each in a new instance, and prints each run's
// milliseconds.
if (argv[2] === '--wasi-time') {
  const { WASI } = await import('node:wasi');
  const [runs, program, ...args] = argv.slice(3);
  const module = await WebAssembly.compile(readFileSync(program));
  const quiet = openSync('/dev/null', 'w');
  for (let i = 0; i < Number(runs); i++) {
    const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: {},
                            stdout: quiet, returnOnExit: true });
    const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
    const start = performance.now();
    const status = wasi.start(instance);
    if (status !== 0) exit(status);
    stdout.write(`${performance.now() - start}\n`);
  }
  exit(0);
}

// The cases: tovel-calc's command and arguments; the rate, the repayments a
// year and the count also give the floor its b and passes.
const kCases = [
  ...[['5e-9', '0.000006'], ['2e-8', '0.000024'], ['1e-7', '0.00012'], ['1.9e-7', '0.000228']].map(
    ([d, rate]) => ({ name: `band, b - 1 = ${d}`, command: 'payment', amount: '1000000', rate,
                      count: 100_000_000 })),
  // bench/level_payment_bench.cpp's long loops, at counts that take a tenth
  // of a second or more:
  // a tiny rate, where runs of passes that round alike are taken in one step;
  { name: 'runs, 1e-6 % / 12', command: 'payment', amount: '100', rate: '0.000001',
    count: 100_000_000 },
  // S and B above the double range for the last 40 % of the passes (B to
  // 2^1731);
  { name: 'above double range', command: 'principal', amount: '1', rate: '0.0144',
    count: 100_000_000 },
  // B falling to 2^-1100, far below S, which then no longer changes: B runs
  // on alone, for the last 7 % of the passes below the double range; the
  // smallest instalment keeps the principal finite (about 5.6e12).
  { name: 'factor alone, B to 2^-1100', command: 'principal', amount: '5e-324',
    rate: '-0.009144', count: 100_000_000 },
].map((c) => ({ ...c, perYear: '12' }));

const options = { repeat: 5, builds: /./, cases: /./, build: true, buildRoot: join(root, 'build'),
                  beside: null };
for (let i = 2; i < argv.length; i++) {
  const arg = argv[i];
  if (arg === '--repeat') options.repeat = Number(argv[++i]);
  else if (arg === '--builds') options.builds = new RegExp(argv[++i]);
  else if (arg === '--cases') options.cases = new RegExp(argv[++i]);
  else if (arg === '--no-build') options.build = false;
  else if (arg === '--beside') options.beside = resolve(argv[++i]);
  else if (arg.startsWith('-')) throw new Error(`unknown option ${arg}`);
  else options.buildRoot = resolve(arg);
}
const cases = kCases.filter((c) => options.cases.test(c.name));
const work = join(options.buildRoot, 'bench-shipped');
mkdirSync(work, { recursive: true });

// Runs a program to its end and returns its output. Its standard streams are
// files, not pipes: a program under Wine leaves Wine's own processes running
// (the persistent server's services, a window's desktop), which inherit them,
// and a pipe would not close before they end.
// With `timed`, the program's streams are 3, 4 and 5, and standard output
// is the timing shell's.
const streams = ['in', 'out', 'err', 'times'].map((name) => join(work, `run.${name}`));
function run(command, args, { input = '', env: extra, cwd, timed = false } = {}) {
  writeFileSync(streams[0], input);
  const fds = [openSync(streams[0], 'r'), openSync(streams[1], 'w'), openSync(streams[2], 'w')];
  const stdio = timed ? ['ignore', openSync(streams[3], 'w'), 'ignore', ...fds] : fds;
  const result = spawnSync(command, args, { cwd, env: { ...env, ...extra }, stdio });
  stdio.filter((fd) => typeof fd === 'number').forEach((fd) => closeSync(fd));
  if (result.error) throw result.error;
  if (result.status !== 0) {
    throw new Error(`${command} ${args.join(' ')}: status ${result.status}\n` +
                    readFileSync(streams[2], 'utf8'));
  }
  return readFileSync(streams[timed ? 3 : 1], 'utf8');
}

// --- The floors: floor.c for each target, by each compiler, at -O2 and -O3. ---

const floorSource = join(here, 'floor.c');
const common = ['-std=c11', '-ffp-contract=off', '-DNDEBUG'];
const sse2 = ['-msse2', '-mfpmath=sse'];  // as the project builds for 32-bit x86
const compile = (cc, extra = [], libs = ['-lm']) => (level, out) =>
  run(cc, [...common, level, ...extra, floorSource, '-o', out, ...libs]);
// clang compiles for mingw-w64, whose gcc links (with its own runtime).
const clangMingw = (triple, extra = []) => (level, out) => {
  run('clang', [`--target=${triple}`, ...common, level, ...extra, '-c', floorSource, '-o',
                `${out}.o`]);
  run(`${triple}-gcc-posix`, ['-static', `${out}.o`, '-o', out]);
};
const wasm = (extra) => compile('clang-19', ['--target=wasm32-wasi', '--sysroot=/usr', ...extra]);
const kFloorBuilds = {
  native: { gcc: compile('gcc'), clang: compile('clang') },
  win32: { gcc: compile('i686-w64-mingw32-gcc-posix', [...sse2, '-static']),
           clang: clangMingw('i686-w64-mingw32', sse2) },
  win64: { gcc: compile('x86_64-w64-mingw32-gcc-posix', ['-static']),
           clang: clangMingw('x86_64-w64-mingw32') },
  aarch64: { gcc: compile('aarch64-linux-gnu-gcc'),
             clang: compile('clang', ['--target=aarch64-linux-gnu']) },
  wasi: { clang: wasm([]) },
  page: { clang: wasm(['-DTOVEL_FLOOR_REACTOR', '-mexec-model=reactor']) },
};
const kSuffix = { win32: '.exe', win64: '.exe', wasi: '.wasm', page: '.wasm' };

function buildFloors(target) {
  const built = [];
  for (const [compiler, make] of Object.entries(kFloorBuilds[target])) {
    for (const level of ['-O2', '-O3']) {
      const path = join(work, `floor-${target}-${compiler}${level}${kSuffix[target] ?? ''}`);
      make(level, path);
      built.push({ name: `${compiler} ${level}`, path });
    }
  }
  return built;
}

// --- The programs: the rows of the table. ---

const at = (preset, file) => join(options.buildRoot, preset, file);
const shippedRows = [
  { build: 'linux: tovel-calc (.deb, run.sh)', kind: 'native', preset: 'linux',
    path: at('linux', 'cli/tovel-calc'), target: 'tovel-calc' },
  { build: 'windows: Tovel.exe (Wine)', kind: 'click', preset: 'windows',
    path: at('windows', 'app/Tovel.exe'), target: 'Tovel' },
  { build: 'windows: tovel-calc.exe (Wine)', kind: 'win32', preset: 'windows',
    path: at('windows', 'cli/tovel-calc.exe'), target: 'tovel-calc' },
  { build: 'windows64: tovel-calc.exe (Wine)', kind: 'win64', preset: 'windows64',
    path: at('windows64', 'cli/tovel-calc.exe'), target: 'tovel-calc' },
  { build: 'aarch64: tovel-calc (qemu)', kind: 'aarch64', preset: 'aarch64',
    path: at('aarch64', 'cli/tovel-calc'), target: 'tovel-calc' },
  { build: 'wasm: tovel-calc (node)', kind: 'wasi', preset: 'wasm',
    path: at('wasm', 'cli/tovel-calc'), target: 'tovel-calc' },
  ...['Chromium', 'Firefox ESR', 'WebKit'].map((browser) => ({
    build: `wasm: page module (${browser})`, kind: 'page', browser, preset: 'wasm',
    path: at('wasm', 'web/tovel.wasm'), target: 'tovel_web_module' })),
].filter((r) => options.builds.test(r.build));
// With --beside, each program that ROOT holds follows its own row.
const besideRow = (r) => {
  const path = join(options.beside, r.path.slice(options.buildRoot.length + 1));
  return existsSync(path) ? [{ ...r, build: `${r.build} [${basename(options.beside)}]`, path }]
                          : [];
};
const rows = shippedRows.flatMap((r) => [r, ...(options.beside ? besideRow(r) : [])]);
// The floor builds each kind of program is compared with.
const floorTarget = (row) => (row.kind === 'click' ? 'win32' : row.kind);

if (options.build) {
  const targets = new Map();
  for (const r of shippedRows) targets.set(r.preset, [...(targets.get(r.preset) ?? []), r.target]);
  for (const [preset, list] of targets) {
    if (!existsSync(join(options.buildRoot, preset, 'CMakeCache.txt'))) {
      run('cmake', ['--preset', preset], { cwd: root });
    }
    run('cmake', ['--build', '--preset', preset, '-j', String(Math.min(6, cpus().length)),
                  '--target', ...new Set(list)], { cwd: root });
  }
}
for (const r of rows) {
  if (!existsSync(r.path)) throw new Error(`${r.path} is missing (build the ${r.preset} preset)`);
}

const floors = {};
for (const target of new Set(rows.map(floorTarget))) floors[target] = buildFloors(target);
const clicker = join(work, 'tovel_click.exe');
if (rows.some((r) => r.kind === 'click')) {
  run('i686-w64-mingw32-g++-posix', ['-std=c++20', '-O2', '-static', `-I${root}`,
                                     join(here, 'tovel_click.cpp'), '-o', clicker]);
}

// --- Running and timing. ---

const wineEnv = (prefix, arch) => ({ WINEPREFIX: join(work, prefix), WINEARCH: arch,
                                     WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=' });
const kWine = { win32: wineEnv('wine32', 'win32'), win64: wineEnv('wine64', 'win64') };
// 64-bit programs through Wine's 64-bit loader itself: `wine` would start
// them as a process of another, whose processor time its parent never sees.
const kWine64 = existsSync('/usr/lib/wine/wine64') ? '/usr/lib/wine/wine64' : 'wine64';
const launchers = {
  native: (path, args) => [path, args, {}],
  win32: (path, args) => ['wine', [path, ...args], { env: kWine.win32 }],
  win64: (path, args) => [kWine64, [path, ...args], { env: kWine.win64 }],
  aarch64: (path, args) => ['qemu-aarch64', ['-L', '/usr/aarch64-linux-gnu', path, ...args], {}],
};
const repeatOf = (kind) => (kind === 'aarch64' ? Math.min(options.repeat, 3) : options.repeat);
const fastest = (times) => Math.min(...times);
const median = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  return (sorted[(sorted.length - 1) >> 1] + sorted[sorted.length >> 1]) / 2;
};

const calcArgs = (c) => [c.command, c.amount, c.rate, c.perYear, String(c.count)];
const floorArgs = (c) => [c.rate, c.perYear, String(c.count)];
const onePass = (c) => ({ ...c, count: 1 });

// The processor time (user and system) of one process run, in milliseconds,
// as bash's `times` reports it for its children: unlike the time on the
// clock, a busy machine's other programs do not lengthen it.
function timeProcess([command, args, extra]) {
  const times = run('bash', ['-c', '"$@" <&3 >&4 2>&5 3<&- 4>&- 5>&-; s=$?; times; exit $s',
                             'bash', command, ...args], { ...extra, timed: true });
  const [user, system] = times.trim().split('\n')[1].split(' ').map((t) => {
    const [, minutes, seconds] = t.match(/^(\d+)m([\d.]+)s$/);
    return Number(minutes) * 60 + Number(seconds);
  });
  return (user + system) * 1e3;
}

// Milliseconds of a WASI program's runs in one fresh node.
function timeWasi(path, args, runs) {
  return run('node', ['--no-warnings', script, '--wasi-time', String(runs), path, ...args])
    .trim().split('\n').map(Number);
}

// One run of a program for the case, in milliseconds: a process (native,
// under Wine or qemu), or the first run of the module in a fresh node.
// Wine now and then fails to start a process on a busy machine: such a run is
// made once more, as cmake/wine-run.sh does.
function onceMoreUnderWine(kind, what, f) {
  try {
    return f();
  } catch (error) {
    if (!(kind in kWine)) throw error;
    console.error(`  (${what} failed under Wine; once more)`);
    return f();
  }
}

function timeRun(kind, path, args) {
  if (kind === 'wasi') return timeWasi(path, args, 1)[0];
  return onceMoreUnderWine(kind, basename(path), () => timeProcess(launchers[kind](path, args)));
}

// A program's start-up: the best of its one-pass runs, three times as many as
// the runs it is taken from (they are short, and under Wine their time varies
// most).
const startUps = new Map();
function startUp(kind, path, args) {
  const key = [kind, path, ...args].join(' ');
  if (!startUps.has(key)) {
    startUps.set(key, fastest(Array.from({ length: 3 * repeatOf(kind) },
                                         () => timeRun(kind, path, args))));
  }
  return startUps.get(key);
}

// Samples each floor build of a kind for a case, one run each per call of
// sample(); result() gives each build's time.
function floorSampler(kind, c) {
  const builds = floors[kind];
  const times = builds.map(() => []);
  // Under node the first run may still be the engine's quick code, and the
  // second the optimised one: both count.
  const sample = (f) => (kind === 'wasi' ? timeWasi(f.path, floorArgs(c), 2)
                                         : [timeRun(kind, f.path, floorArgs(c))]);
  builds.forEach((f) => startUp(kind, f.path, floorArgs(onePass(c))));  // also warms up
  return {
    sample: () => builds.forEach((f, i) => times[i].push(...sample(f))),
    result: () => builds.map((f, i) => {
      const start = startUp(kind, f.path, floorArgs(onePass(c)));
      return { name: f.name, ms: fastest(times[i]) - start, median: median(times[i]) - start };
    }),
  };
}

const results = [];
// The floor is the build whose runs are the fastest by their median, at its
// best run: the best run of all builds would be the luckiest of several noisy
// figures, lower than a single program's best on a busy machine.
function record(row, c, ms, floorTimes) {
  const floor = floorTimes.reduce((a, b) => (b.median < a.median ? b : a));
  results.push({ build: row.build, case: c.name, ms, floor: floor.ms, floorBuild: floor.name });
  console.error(`  ${c.name}: ${ms.toFixed(1)} ms, floor ${floor.ms.toFixed(1)} ms`);
}

// tovel-calc as a process: native, under Wine or qemu, or under node.
function measureProcesses(row) {
  for (const c of cases) {
    const start = startUp(row.kind, row.path, calcArgs(onePass(c)));
    const floor = floorSampler(row.kind, c);
    const times = [];
    for (let r = 0; r < repeatOf(row.kind); r++) {
      times.push(timeRun(row.kind, row.path, calcArgs(c)));
      floor.sample();
    }
    record(row, c, fastest(times) - start, floor.result());
  }
}

// An X server for Tovel.exe's window and for MiniBrowser, started once.
let xvfb = null;
async function display() {
  if (!xvfb) {
    const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten',
                                 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    const number = await new Promise((resolveNumber, reject) => {
      let text = '';
      child.stdio[3].on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) resolveNumber(text.trim());
      });
      child.on('exit', () => reject(new Error('Xvfb ended')));
    });
    xvfb = { child, display: `:${number}` };
  }
  return xvfb.display;
}

// Tovel.exe's presses: each round starts the program once and presses for
// every case, after a one-pass press of each for the press's own cost.
async function measureClicks(row) {
  const environment = { ...kWine.win32, DISPLAY: await display() };
  const input = [...cases.map(onePass), ...cases].map((c) => `${calcArgs(c).join(' ')}\n`).join('');
  const presses = cases.map(() => []);
  const onePassPresses = cases.map(() => []);
  const floor = cases.map((c) => floorSampler('win32', c));
  for (let r = 0; r < options.repeat; r++) {
    const ms = onceMoreUnderWine('win32', 'Tovel.exe', () =>
      run('wine', [clicker, row.path], { env: environment, input })).trim().split('\n').map(Number);
    cases.forEach((c, i) => {
      onePassPresses[i].push(ms[i]);
      presses[i].push(ms[cases.length + i]);
      floor[i].sample();
    });
  }
  cases.forEach((c, i) => record(row, c, fastest(presses[i]) - fastest(onePassPresses[i]),
                                 floor[i].result()));
}

// Wine: each prefix is made once (cmake/wine-run.sh), and its server kept
// running while the runs last, so that no run starts one.
function startWine(kind) {
  const e = kWine[kind];
  run(join(root, 'cmake/wine-run.sh'), [...(kind === 'win64' ? ['--win64'] : []), e.WINEPREFIX,
                                        floors[kind][0].path, '1', '12', '1']);
  spawnSync('wineserver', ['-k'], { env: { ...env, ...e }, stdio: 'ignore' });
  spawnSync('wineserver', ['-p'], { env: { ...env, ...e }, stdio: 'ignore' });
  timeRun(kind, floors[kind][0].path, ['1', '12', '1']);  // starts the server's services
}
function stopWine(kind) {
  spawnSync('wineserver', ['-k'], { env: { ...env, ...kWine[kind] }, stdio: 'ignore' });
}

// The benchmark page, served over HTTP on this machine: the page and its
// Worker from bench/shipped, the module from the wasm build (and one from
// --beside's, under a name of its own), the floors. Returns the page's
// address and the module's name there.
let server = null;
const moduleNames = new Map();
async function pageUrl(modulePath) {
  if (!server) {
    const files = {
      '/page.html': [join(here, 'page.html'), 'text/html'],
      '/page_worker.js': [join(here, 'page_worker.js'), 'text/javascript'],
    };
    for (const f of floors.page) files[`/${basename(f.path)}`] = [f.path, 'application/wasm'];
    const http = createServer((request, response) => {
      const file = files[new URL(request.url, 'http://localhost').pathname];
      if (file) {
        response.writeHead(200, { 'Content-Type': file[1] }).end(readFileSync(file[0]));
      } else {
        response.writeHead(404).end();
      }
    });
    await new Promise((listening) => http.listen(0, '127.0.0.1', listening));
    server = { http, files, url: `http://127.0.0.1:${http.address().port}/page.html` };
  }
  if (!moduleNames.has(modulePath)) {
    const name = moduleNames.size === 0 ? 'tovel.wasm' : `tovel-${moduleNames.size}.wasm`;
    moduleNames.set(modulePath, name);
    server.files[`/${name}`] = [modulePath, 'application/wasm'];
  }
  return { url: server.url, module: moduleNames.get(modulePath) };
}

// The browser drivers, as the wasm build's npm ci installed them.
const requireModule = (name) =>
  createRequire(join(options.buildRoot, 'wasm/tests/web/npm/node_modules/index.js'))(name);

async function freePort() {
  const probe = createServer();
  await new Promise((listening) => probe.listen(0, '127.0.0.1', listening));
  const { port } = probe.address();
  await new Promise((closed) => probe.close(closed));
  return port;
}

// window.measure(...args) of the page in one browser.
async function measureInBrowser(browser, url, args) {
  if (browser === 'WebKit') {
    const { Builder } = requireModule('selenium-webdriver');
    const port = await freePort();
    const webDriver = spawn('WebKitWebDriver', [`--port=${port}`],
                            { env: { ...env, DISPLAY: await display() }, stdio: 'ignore' });
    let driver = null;
    try {
      for (let attempt = 0; !driver; attempt++) {
        try {
          driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': {
              binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
              args: ['--automation'] },
          }).build();
        } catch (error) {
          if (attempt === 20) throw error;
          await new Promise((later) => setTimeout(later, 250));  // the driver is starting
        }
      }
      await driver.manage().setTimeouts({ script: 3_600_000 });
      await driver.get(url);
      return await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         window.measure(...arguments[0]).then(done, (e) => done({ error: String(e) }));`, args);
    } finally {
      await driver?.quit().catch(() => {});
      webDriver.kill();
    }
  }
  const puppeteer = requireModule('puppeteer-core');
  const instance = await puppeteer.launch(browser === 'Firefox ESR'
    ? { browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true }
    : { executablePath: '/usr/bin/chromium', headless: true,
        args: process.getuid?.() === 0 ? ['--no-sandbox'] : [] });
  try {
    const page = await instance.newPage();
    page.setDefaultTimeout(0);
    await page.goto(url);
    return await page.evaluate((...a) => window.measure(...a), ...args);
  } finally {
    await instance.close();
  }
}

async function measurePage(row) {
  // The fields of the press: the amount, the rate, the repayments a year, the
  // count (as web/module_commands.cpp's commands read them).
  const press = (c) => ({
    command: c.command,
    fields: [[c.command === 'payment' ? 1000 : 1004, c.amount], [1001, c.rate],
             [1002, c.perYear], [1003, String(c.count)]] });
  const presses = cases.map((c) => ({
    press: press(c), onePass: press(onePass(c)),
    b: Number(c.rate) / (Number(c.perYear) * 100) + 1, count: c.count }));
  const { url, module } = await pageUrl(row.path);
  const answer = await measureInBrowser(row.browser, url,
                                        [presses, options.repeat,
                                         floors.page.map((f) => basename(f.path)), module]);
  if (answer.error) throw new Error(`${row.build}: ${answer.error}`);
  cases.forEach((c, i) => record(row, c, fastest(answer[i].press) - fastest(answer[i].onePass),
                                 floors.page.map((f, j) => ({
                                   name: f.name, ms: fastest(answer[i].floor[j]),
                                   median: median(answer[i].floor[j]) }))));
}

const wineKinds = new Set(rows.map(floorTarget).filter((k) => k in kWine));
try {
  for (const kind of wineKinds) startWine(kind);
  for (const row of rows) {
    console.error(row.build);
    if (row.kind === 'click') await measureClicks(row);
    else if (row.kind === 'page') await measurePage(row);
    else measureProcesses(row);
  }
} finally {
  for (const kind of wineKinds) stopWine(kind);
  xvfb?.child.kill();
  server?.http.close();
}

// --- The table. ---

console.log(`${cpus()[0]?.model ?? 'unknown processor'}, ${cpus().length} processors, ` +
            `load ${loadavg().map((l) => l.toFixed(1)).join(' ')}; best of ${options.repeat}`);
const header = ['build', 'case', 'ms', 'floor ms (its build)', 'ratio'];
const table = results.map((r) => [r.build, r.case, r.ms.toFixed(1),
                                  `${r.floor.toFixed(1)} (${r.floorBuild})`,
                                  (r.ms / r.floor).toFixed(2)]);
const widths = header.map((h, i) => Math.max(h.length, ...table.map((t) => t[i].length)));
const line = (cells) =>
  `| ${cells.map((cell, i) => (i >= 2 ? cell.padStart(widths[i]) : cell.padEnd(widths[i])))
    .join(' | ')} |`;
console.log(line(header));
console.log(`|${widths.map((w, i) => (i >= 2 ? `${'-'.repeat(w + 1)}:` : '-'.repeat(w + 2)))
  .join('|')}|`);
for (const t of table) console.log(line(t));
writeFileSync(join(work, 'results.json'), `${JSON.stringify(results, null, 2)}\n`);

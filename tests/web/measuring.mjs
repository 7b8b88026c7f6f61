// Shared by the measuring scripts beside it (measure_load.mjs,
// measure_draw.mjs): their command line, [BUILD_DIR] [COUNT] [ENGINE...]
// (the wasm build's tree, how many runs, the engines: by default every one
// the machine has), the machine's load, and a series' median, min and max.
import { existsSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { argv, env } from 'node:process';
import { fileURLToPath } from 'node:url';

import { kEngines } from './engines.mjs';

const kWebKitTools = ['/usr/bin/WebKitWebDriver', '/usr/bin/Xvfb'];
const available = {
  chromium: () => existsSync(env.TOVEL_CHROMIUM || '/usr/bin/chromium'),
  firefox: () => existsSync(env.TOVEL_FIREFOX || '/usr/bin/firefox-esr'),
  webkit: () => kWebKitTools.every((tool) => existsSync(tool)),
};

// Reads the command line and sets what the engines need from the build
// (an environment given wins); returns {count, engines}.
export function measuringRun(defaultCount) {
  const root = resolve(fileURLToPath(import.meta.url), '../../..');
  const build = resolve(argv[2] ?? join(root, 'build/wasm'));
  env.TOVEL_PAGE ??= join(build, 'web/tovel.html');
  env.TOVEL_NODE_MODULES ??= join(build, 'tests/web/npm/node_modules');
  env.TOVEL_FIREFOX_SEED ??= join(build, 'tests/web/firefox-seed');
  return { count: Number(argv[3] ?? defaultCount),
           engines: argv.length > 4 ? argv.slice(4) : kEngines.filter((name) => available[name]()) };
}

export const machineLoad = () => loadavg().map((v) => v.toFixed(2)).join(' ');

// "median (min–max)" of the numbers of a series (null or NaN: none).
export function summary(values) {
  const sorted = values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  if (!sorted.length) {
    return '-';
  }
  const n = sorted.length;
  const median = (sorted[(n - 1) >> 1] + sorted[n >> 1]) / 2;
  return `${median.toFixed(1)} (${sorted[0].toFixed(1)}–${sorted[n - 1].toFixed(1)})`;
}

// Load-to-ready time of tovel.html in headless Chromium: from navigation
// start to the moment the first press is possible (the page's "tovel-ready"
// mark), for a number of fresh loads from file://; prints each and the
// median. Usage, after the wasm build:
//   node tests/web/measure_load.mjs [BUILD_DIR] [LOADS]
import { join, resolve } from 'node:path';
import { argv, env } from 'node:process';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(import.meta.url), '../../..');
const build = resolve(argv[2] ?? join(root, 'build/wasm'));
const loads = Number(argv[3] ?? 20);
env.TOVEL_PAGE ??= join(build, 'web/tovel.html');
env.TOVEL_NODE_MODULES ??= join(build, 'tests/web/npm/node_modules');

const { launchBrowser, openCalculator } = await import('./browser.mjs');

const browser = await launchBrowser();
const times = [];
try {
  for (let i = 0; i < loads; i++) {
    const { context, page } = await openCalculator(browser);
    times.push(await page.evaluate(() => performance.getEntriesByName('tovel-ready')[0].startTime));
    await context.close();
  }
} finally {
  await browser.close();
}
const sorted = [...times].sort((a, b) => a - b);
const median = (sorted[(loads - 1) >> 1] + sorted[loads >> 1]) / 2;
console.log(`load to ready, ms: ${times.map((t) => t.toFixed(1)).join(' ')}`);
console.log(`median of ${loads}: ${median.toFixed(1)} ms (min ${sorted[0].toFixed(1)}, ` +
            `max ${sorted[loads - 1].toFixed(1)})`);

// Retakes the page's pictures with headless Chromium, a loan computed in
// each and its yen-floor schedule below the dialog: docs/web-dialog.png (a
// desktop window), docs/web-dialog-phone.png (a phone 360 CSS pixels wide)
// and docs/web-dialog-phone-320.png (one 320 wide). Usage, after the wasm
// build: node tests/web/screenshot.mjs [BUILD_DIR]
import { join, resolve } from 'node:path';
import { argv, env } from 'node:process';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(import.meta.url), '../../..');
const build = resolve(argv[2] ?? join(root, 'build/wasm'));
env.TOVEL_PAGE ??= join(build, 'web/tovel.html');
env.TOVEL_NODE_MODULES ??= join(build, 'tests/web/npm/node_modules');
env.TOVEL_ENGINE = 'chromium';

const { launchBrowser, openCalculator, pressButton, typeInto } = await import('./browser.mjs');

const shots = [
  ['docs/web-dialog.png', { width: 760, height: 720 }],
  ['docs/web-dialog-phone.png', { width: 360, height: 760, mobile: true, scale: 2 }],
  ['docs/web-dialog-phone-320.png', { width: 320, height: 700, mobile: true, scale: 2 }],
];
const browser = await launchBrowser();
try {
  for (const [file, size] of shots) {
    const tab = await openCalculator(browser, size);
    for (const [id, text] of [[1000, '1000000'], [1001, '1.5'], [1002, '12'], [1003, '360']]) {
      await typeInto(tab, id, text);
    }
    await pressButton(tab, 1005);
    await tab.selectOption('#schedule-rounding', 'yen-floor');
    await tab.click('#schedule-make');
    await tab.waitFor(() => document.querySelector('.schedule-table:not([hidden]) tbody tr'));
    await tab.focus('#control-1005');
    await tab.screenshot(join(root, file));
    await tab.close();
    console.log(`wrote ${file}`);
  }
} finally {
  await browser.close();
}

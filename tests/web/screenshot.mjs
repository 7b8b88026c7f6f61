// Retakes docs/web-dialog.png (a desktop window) and docs/web-dialog-phone.png
// (a phone 360 CSS pixels wide) with headless Chromium, a loan computed in
// each and its yen-floor schedule below the dialog. Usage, after the wasm build: node tests/web/screenshot.mjs [BUILD_DIR]
import { join, resolve } from 'node:path';
import { argv, env } from 'node:process';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(import.meta.url), '../../..');
const build = resolve(argv[2] ?? join(root, 'build/wasm'));
env.TOVEL_PAGE ??= join(build, 'web/tovel.html');
env.TOVEL_NODE_MODULES ??= join(build, 'tests/web/npm/node_modules');

const { launchBrowser, openCalculator, pressButton, typeInto } = await import('./browser.mjs');

const shots = [
  ['docs/web-dialog.png', { viewport: { width: 760, height: 720 }, deviceScaleFactor: 1 }],
  ['docs/web-dialog-phone.png', { viewport: { width: 360, height: 760 }, deviceScaleFactor: 2,
                                  isMobile: true, hasTouch: true }],
];
const browser = await launchBrowser();
try {
  for (const [file, options] of shots) {
    const { context, page } = await openCalculator(browser, options);
    for (const [id, text] of [[1000, '1000000'], [1001, '1.5'], [1002, '12'], [1003, '360']]) {
      await typeInto(page, id, text);
    }
    await pressButton(page, 1005);
    await page.locator('#schedule-rounding').selectOption('yen-floor');
    await page.locator('#schedule-make').click();
    await page.waitForSelector('.schedule-table:not([hidden]) tbody tr');
    await page.locator('#control-1005').focus();
    await page.screenshot({ path: join(root, file) });
    await context.close();
    console.log(`wrote ${file}`);
  }
} finally {
  await browser.close();
}

// Retakes the page's pictures with headless Chromium, a loan computed in
// the dialog and the yen-floor schedule of 3,000万円 over 35 years in the
// plan part: docs/web-dialog.png (a desktop window), docs/web-dialog-phone.png
// (a phone 360 CSS pixels wide), docs/web-dialog-phone-320.png (one 320
// wide), docs/web-print.png (the page as printed, A4's width) and
// docs/web-dark.png (a dark colour scheme). Usage, after the wasm build:
// node tests/web/screenshot.mjs [BUILD_DIR [PICTURE_DIR]]
import { join, resolve } from 'node:path';
import { argv, env } from 'node:process';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(import.meta.url), '../../..');
const build = resolve(argv[2] ?? join(root, 'build/wasm'));
const pictures = resolve(argv[3] ?? join(root, 'docs'));
env.TOVEL_PAGE ??= join(build, 'web/tovel.html');
env.TOVEL_NODE_MODULES ??= join(build, 'tests/web/npm/node_modules');
env.TOVEL_ENGINE = 'chromium';

const { launchBrowser, openCalculator, pressButton, typeInto } = await import('./browser.mjs');

const shots = [
  ['web-dialog.png', { width: 760, height: 1100 }],
  ['web-dialog-phone.png', { width: 360, height: 1100, mobile: true, scale: 2 }],
  ['web-dialog-phone-320.png', { width: 320, height: 1100, mobile: true, scale: 2 }],
  ['web-print.png', { width: 680, height: 1100 }, { media: 'print' }],
  ['web-dark.png', { width: 760, height: 1100 }, { colorScheme: 'dark' }],
];
const browser = await launchBrowser();
try {
  for (const [file, size, media] of shots) {
    const tab = await openCalculator(browser, size);
    for (const [id, text] of [[1000, '30000000'], [1001, '1.5'], [1002, '12'], [1003, '420']]) {
      await typeInto(tab, id, text);
    }
    await pressButton(tab, 1005);
    for (const [selector, text] of [['#plan-principal', '3,000万'], ['#plan-rate', '1.5'],
                                    ['#plan-term', '35年']]) {
      await tab.click(selector);
      await tab.insertText(text);
    }
    await tab.selectOption('#schedule-rounding', 'yen-floor');
    await tab.click('#schedule-make');
    await tab.waitFor(() => document.querySelector('.schedule-table:not([hidden]) tbody tr'));
    await tab.focus('#control-1005');
    if (media) {
      await tab.page.emulateMedia(media);
    }
    await tab.screenshot(join(pictures, file));
    await tab.close();
    console.log(`wrote ${join(pictures, file)}`);
  }
} finally {
  await browser.close();
}

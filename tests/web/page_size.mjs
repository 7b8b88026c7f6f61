// The page's size budget: the assembled tovel.html at most 350,000 bytes as
// it is and 150,000 gzip-compressed at level 9 (what a server or a mail
// would carry). Prints both figures and each part's share, so that a change
// that grows the page says where; fails over either budget.
//   node tests/web/page_size.mjs TOVEL_HTML
import { readFileSync } from 'node:fs';
import { argv, exit } from 'node:process';
import { gzipSync } from 'node:zlib';

const kRawBudget = 350000;
const kGzipBudget = 150000;

const page = readFileSync(argv[2]);
const gzipped = (bytes) => gzipSync(bytes, { level: 9 }).length;
const raw = page.length;
const packed = gzipped(page);

// The parts the page inlines (web/page.html): each element's text.
const text = page.toString('utf8');
const kParts = [
  ['module (base64 of gzip)', /<script type="application\/octet-stream" id="module">([\s\S]*?)<\/script>/],
  ['Worker script', /<script type="text\/plain" id="worker">([\s\S]*?)<\/script>/],
  ['page script', /<script type="module">([\s\S]*?)<\/script>/],
  ['style', /<style>([\s\S]*?)<\/style>/],
  ['form description', /<script type="application\/json" id="form">([\s\S]*?)<\/script>/],
  ['help dialog', /(<dialog id="help"[\s\S]*?<\/dialog>)/],
];
let rest = text;
for (const [name, pattern] of kParts) {
  const match = text.match(pattern);
  if (!match) {
    console.error(`page_size: no ${name} in ${argv[2]}`);
    exit(1);
  }
  rest = rest.replace(match[1], '');
  const bytes = Buffer.from(match[1]);
  console.log(`${name.padEnd(24)} ${String(bytes.length).padStart(8)} raw ${String(gzipped(bytes)).padStart(8)} gzip`);
}
const restBytes = Buffer.from(rest);
console.log(`${'the rest'.padEnd(24)} ${String(restBytes.length).padStart(8)} raw ${String(gzipped(restBytes)).padStart(8)} gzip`);
console.log(`tovel.html: ${raw} bytes raw (budget ${kRawBudget}), ${packed} gzipped at level 9 (budget ${kGzipBudget})`);
let over = false;
if (raw > kRawBudget) {
  console.error(`FAIL: ${raw} bytes raw is over the budget of ${kRawBudget}`);
  over = true;
}
if (packed > kGzipBudget) {
  console.error(`FAIL: ${packed} bytes gzipped is over the budget of ${kGzipBudget}`);
  over = true;
}
exit(over ? 1 : 0);

// Writes tovel.html: web/page.html with its style, script and Worker
// inlined, and the WebAssembly module inlined gzip-compressed as base64
// (the page unpacks it with DecompressionStream).
//
// Usage: node assemble.mjs WEB_DIR MODULE.wasm OUTPUT.html
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { argv, exit } from 'node:process';
import { gzipSync } from 'node:zlib';

const [webDir, modulePath, outputPath] = argv.slice(2);
if (!outputPath) {
  console.error('usage: node assemble.mjs WEB_DIR MODULE.wasm OUTPUT.html');
  exit(2);
}

const read = (name) => readFileSync(join(webDir, name), 'utf8');
// Inlined text must not end its element early.
function inline(name, text, closing) {
  if (text.toLowerCase().includes(closing)) {
    console.error(`assemble.mjs: ${name} contains "${closing}", which would end its element`);
    exit(1);
  }
  return text.trimEnd();
}

const module = gzipSync(readFileSync(modulePath), { level: 9 }).toString('base64');
const parts = {
  'page.css': inline('page.css', read('page.css'), '</style'),
  'page.js': inline('page.js', read('page.js'), '</script'),
  'worker.js': inline('worker.js', read('worker.js'), '</script'),
  module,
};
let page = read('page.html');
for (const [name, text] of Object.entries(parts)) {
  const placeholder = `{{${name}}}`;
  if (page.split(placeholder).length !== 2) {
    console.error(`assemble.mjs: page.html must hold ${placeholder} once`);
    exit(1);
  }
  page = page.replace(placeholder, () => text);
}
writeFileSync(`${outputPath}.tmp`, page);
renameSync(`${outputPath}.tmp`, outputPath);

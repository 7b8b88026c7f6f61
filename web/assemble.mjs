// Writes tovel.html: web/page.html with its style, script and Worker
// inlined, the WebAssembly module inlined gzip-compressed as base64
// (the page unpacks it with DecompressionStream), and the help's text (what
// the <main> of the help document holds, the desktop program's installed
// help) in the page's help dialog.
//
// Usage: node assemble.mjs WEB_DIR MODULE.wasm OUTPUT.html HELP.html
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { argv, exit } from 'node:process';
import { gzipSync } from 'node:zlib';

const [webDir, modulePath, outputPath, helpPath] = argv.slice(2);
if (!helpPath) {
  console.error('usage: node assemble.mjs WEB_DIR MODULE.wasm OUTPUT.html HELP.html');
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

// The help document's <main>, without the element itself: the page's
// dialog has a heading and a close button of its own.
function helpText(path) {
  const parts = readFileSync(path, 'utf8').split(/<\/?main>/);
  if (parts.length !== 3) {
    console.error(`assemble.mjs: ${path} must hold one <main> element`);
    exit(1);
  }
  return inline(path, parts[1].replace(/^\n+/, ''), '</dialog');
}

const module = gzipSync(readFileSync(modulePath), { level: 9 }).toString('base64');
const parts = {
  'page.css': inline('page.css', read('page.css'), '</style'),
  'page.js': inline('page.js', read('page.js'), '</script'),
  'worker.js': inline('worker.js', read('worker.js'), '</script'),
  module,
  help: helpText(helpPath),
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

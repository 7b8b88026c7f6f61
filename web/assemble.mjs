// Writes tovel.html: web/page.html with its style, the build's description
// of the form, the template's icon as a PNG, the page's script and the
// Worker's inlined, the WebAssembly module inlined gzip-compressed as
// base64 (the Worker unpacks it with DecompressionStream), and the help's
// text (what the <main> of the help document holds, the desktop program's
// installed help) in the page's help dialog.
//
// The page's script and the Worker's are each written as ES modules (one
// role a file, web/main.js and web/worker.js the entries) and joined here
// into one script: every module becomes a function scope in the order of
// its imports, which become plain constants. Only the forms
//   import { a, b as c } from './file.js';
//   export function | async function | class | const | let NAME
// are taken; anything else, an import that names no export of its file,
// or a circle of imports, stops the build. The scripts and the style go in
// without their comments, blank lines and indentation.
//
// Usage: node assemble.mjs WEB_DIR MODULE.wasm FORM.json HELP.html OUTPUT.html
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { argv, exit } from 'node:process';
import { deflateSync, gzipSync } from 'node:zlib';

const [webDir, modulePath, formPath, helpPath, outputPath] = argv.slice(2);
if (!outputPath) {
  console.error('usage: node assemble.mjs WEB_DIR MODULE.wasm FORM.json HELP.html OUTPUT.html');
  exit(2);
}

function stop(message) {
  console.error(`assemble.mjs: ${message}`);
  exit(1);
}

const read = (name) => readFileSync(join(webDir, name), 'utf8');

const kImport = /^import\s*\{([^}]*)\}\s*from\s*'\.\/([\w-]+\.js)';[ \t]*$/gm;
const kExport = /^export\s+(?:async\s+function|function|class|const|let)\s+([A-Za-z_$][\w$]*)/gm;

// One module's text with its imports and exports taken apart.
function parseModule(name) {
  const source = read(name);
  const imports = [];
  let body = source.replace(kImport, (_, names, from) => {
    const bindings = names.split(',').map((part) => part.trim()).filter(Boolean).map((part) => {
      const [imported, local = imported] = part.split(/\s+as\s+/);
      return { imported, local };
    });
    imports.push({ from, bindings });
    return `const { ${bindings.map(({ imported, local }) => (imported === local ? local
      : `${imported}: ${local}`)).join(', ')} } = ${scopeName(from)};`;
  });
  const exports = [];
  body = body.replace(kExport, (match, exported) => {
    exports.push(exported);
    return match.replace(/^export\s+/, '');
  });
  const left = body.match(/^\s*(import|export)\b.*$/m);
  if (left) {
    stop(`${name}: "${left[0].trim()}" is not a form the page's modules use`);
  }
  return { name, body, imports, exports };
}

function scopeName(file) {
  return `module_${file.replace(/\.js$/, '').replace(/\W/g, '_')}`;
}

// The modules reachable from entry, each after those it imports.
function bundle(entry) {
  const modules = new Map();
  const order = [];
  const visiting = new Set();
  const visit = (name, chain) => {
    if (order.includes(name)) {
      return;
    }
    if (visiting.has(name)) {
      stop(`the modules import each other in a circle: ${[...chain, name].join(' -> ')}`);
    }
    visiting.add(name);
    const module = modules.get(name) ?? parseModule(name);
    modules.set(name, module);
    for (const { from } of module.imports) {
      visit(from, [...chain, name]);
    }
    for (const { from, bindings } of module.imports) {
      for (const { imported } of bindings) {
        if (!modules.get(from).exports.includes(imported)) {
          stop(`${name} imports ${imported}, which ${from} does not export`);
        }
      }
    }
    visiting.delete(name);
    order.push(name);
  };
  visit(entry, []);
  const scopes = order.map((name) => {
    const { body, exports } = modules.get(name);
    const result = name === entry ? '' : `\nreturn { ${exports.join(', ')} };`;
    return `const ${scopeName(name)} = (() => {\n${compactScript(body)}${result}\n})();`;
  });
  return `'use strict';\n${scopes.join('\n\n')}`;
}

// A script as the page carries it: without its whole-line comments, blank
// lines and indentation (the modules are written to be read in web/; no
// string or template of theirs spans lines, so only code changes).
function compactScript(text) {
  return text.split('\n').map((line) => line.trimStart())
             .filter((line) => line !== '' && !line.startsWith('//')).join('\n');
}

// A style sheet without its comments and indentation.
function compactStyle(text) {
  return text.replace(/\/\*[\s\S]*?\*\//g, '').split('\n').map((line) => line.trim())
             .filter((line) => line !== '').join('\n');
}

// Inlined text must not end its element early.
function inline(name, text, closing) {
  if (text.toLowerCase().includes(closing)) {
    stop(`${name} contains "${closing}", which would end its element`);
  }
  return text.trimEnd();
}

// The help document's <main>, without the element itself: the page's
// dialog has a heading and a close button of its own.
function helpText(path) {
  const parts = readFileSync(path, 'utf8').split(/<\/?main>/);
  if (parts.length !== 3) {
    stop(`${path} must hold one <main> element`);
  }
  return inline(path, parts[1].replace(/^\n+/, ''), '</dialog');
}

// CRC-32 of PNG chunks (ISO 3309, as zlib's).
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) {
    c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const chunk = Buffer.alloc(12 + data.length);
  chunk.writeUInt32BE(data.length, 0);
  chunk.write(type, 4, 'latin1');
  data.copy(chunk, 8);
  chunk.writeUInt32BE(crc32(chunk.subarray(4, 8 + data.length)), 8 + data.length);
  return chunk;
}

// The largest image of the template's icon as a data: URL of a PNG (RGBA),
// or the empty data: URL when there is none, so that the browser asks no
// server for an icon either way.
function iconUrl(icons) {
  const image = [...icons].sort((a, b) => b.width - a.width)[0];
  if (!image || image.argb.length !== image.width * image.height * 8) {
    return 'data:,';
  }
  const rows = Buffer.alloc(image.height * (1 + 4 * image.width));
  for (let y = 0; y < image.height; y++) {
    const row = y * (1 + 4 * image.width);
    rows[row] = 0;  // no filter
    for (let x = 0; x < image.width; x++) {
      const argb = parseInt(image.argb.slice(8 * (y * image.width + x), 8 * (y * image.width + x + 1)), 16);
      rows.writeUInt32BE(((argb << 8) | (argb >>> 24)) >>> 0, row + 1 + 4 * x);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(image.width, 0);
  header.writeUInt32BE(image.height, 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                             pngChunk('IHDR', header),
                             pngChunk('IDAT', deflateSync(rows, { level: 9 })),
                             pngChunk('IEND', Buffer.alloc(0))]);
  return `data:image/png;base64,${png.toString('base64')}`;
}

// The description without the icon's pixels, which the page has as the PNG.
const description = JSON.parse(readFileSync(formPath, 'utf8'));
const icon = iconUrl(description.icons);
delete description.icons;

const parts = {
  'page.css': inline('page.css', compactStyle(read('page.css')), '</style'),
  'form.json': inline('form.json', JSON.stringify(description), '</script'),
  'icon': icon,
  'page.js': inline('the page\'s script', bundle('main.js'), '</script'),
  'worker.js': inline('the Worker\'s script', bundle('worker.js'), '</script'),
  'module': gzipSync(readFileSync(modulePath), { level: 9 }).toString('base64'),
  'help': helpText(helpPath),
};
let page = read('page.html');
for (const [name, text] of Object.entries(parts)) {
  const placeholder = `{{${name}}}`;
  if (page.split(placeholder).length !== 2) {
    stop(`page.html must hold ${placeholder} once`);
  }
  page = page.replace(placeholder, () => text);
}
writeFileSync(`${outputPath}.tmp`, page);
renameSync(`${outputPath}.tmp`, outputPath);

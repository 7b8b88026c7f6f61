// The benchmark page's Worker: the page's module (tovel.wasm, the very file
// that tovel.html carries) started as the page's Worker starts it, then one
// press timed, then the floor, the plain chain compiled to WebAssembly, in
// this same Worker.
//
// Message in:  {module: ArrayBuffer, floors: [ArrayBuffer, ...],
//               press: {command, fields: [[id, text], ...]}, b, count}
// Message out: {press: ms, floors: [[ms, ...], ...]} or {failed: message}
'use strict';

let exports = null;
let fields = new Map();

// The module's view of the page's fields (module "tovel"), as the page's
// Worker gives it: GetWindowTextA and SetWindowTextA over UTF-8 bytes.
const tovel = {
  get_field_text(id, buffer, capacity) {
    if (capacity <= 0) return 0;
    const text = fields.get(id) ?? new Uint8Array(0);
    const length = Math.min(text.length, capacity - 1);
    const memory = new Uint8Array(exports.memory.buffer, buffer, length + 1);
    memory.set(text.subarray(0, length));
    memory[length] = 0;
    return length;
  },
  set_field_text(id, text) {
    const memory = new Uint8Array(exports.memory.buffer);
    fields.set(id, memory.slice(text, memory.indexOf(0, text)));
  },
};

// The module calls none of the C library's system functions while it
// calculates; each answers "not supported".
function wasiImports(module) {
  const imports = {};
  for (const entry of WebAssembly.Module.imports(module)) {
    if (entry.module === 'wasi_snapshot_preview1') imports[entry.name] = () => 52;
  }
  return imports;
}

async function startModule(bytes) {
  const module = await WebAssembly.compile(bytes);
  const instance = await WebAssembly.instantiate(module, {
    tovel,
    wasi_snapshot_preview1: wasiImports(module),
  });
  exports = instance.exports;
  exports._initialize?.();
}

function press({ command, fields: texts }) {
  const encoder = new TextEncoder();
  fields = new Map(texts.map(([id, text]) => [id, encoder.encode(text)]));
  const run = command === 'payment' ? exports.tovel_calc_payment : exports.tovel_calc_principal;
  const start = performance.now();
  run();
  return performance.now() - start;
}

async function floorTimes(bytes, b, count, repeat) {
  const module = await WebAssembly.compile(bytes);
  const instance = await WebAssembly.instantiate(module, {
    wasi_snapshot_preview1: wasiImports(module),
  });
  instance.exports._initialize?.();
  const chain = instance.exports.tovel_floor_chain;
  const times = [];
  for (let i = 0; i < repeat; i++) {
    const start = performance.now();
    chain(b, count);
    times.push(performance.now() - start);
  }
  return times;
}

onmessage = async ({ data }) => {
  try {
    await startModule(data.module);
    const pressed = press(data.press);
    const floors = [];
    for (const floor of data.floors) floors.push(await floorTimes(floor, data.b, data.count, 3));
    postMessage({ press: pressed, floors });
  } catch (error) {
    postMessage({ failed: String(error?.message ?? error) });
  }
};

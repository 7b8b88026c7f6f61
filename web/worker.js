// The page's Worker: holds the WebAssembly module and runs its two commands
// off the page's thread, so that a long calculation never blocks the page.
//
// Messages in:  {type: 'start', module: ArrayBuffer}
//               {type: 'run', command: 'payment' | 'principal',
//                fields: [[id, Uint8Array], ...]}   every edit's text, UTF-8
//               {type: 'schedule', preset: number, method: 0 | 1, fields}
// Messages out: {type: 'form', form: string,         the dialog, as JSON
//                presets: string}                   the rounding presets' names
//               {type: 'schedule', status: number, text: Uint8Array}
//                                                  the CSV, or why there is none
//               {type: 'done', writes: [[id, Uint8Array], ...]}  in order
//               {type: 'failed', message: string}
'use strict';

let exports = null;
// The texts of the page's fields as the command sees them: the page's
// snapshot at the press, updated by the command's own writes, as controls
// would be.
let fields = new Map();
let writes = [];

function bytesAt(pointer) {
  const memory = new Uint8Array(exports.memory.buffer);
  const end = memory.indexOf(0, pointer);
  return memory.slice(pointer, end < 0 ? memory.length : end);
}

const tovel = {
  // GetWindowTextA: at most capacity - 1 bytes and a terminating zero byte;
  // returns the number of text bytes copied.
  get_field_text(id, buffer, capacity) {
    if (capacity <= 0) return 0;
    const text = fields.get(id) ?? new Uint8Array(0);
    const length = Math.min(text.length, capacity - 1);
    const memory = new Uint8Array(exports.memory.buffer, buffer, length + 1);
    memory.set(text.subarray(0, length));
    memory[length] = 0;
    return length;
  },
  // SetWindowTextA: replaces the text, also when it is unchanged.
  set_field_text(id, text) {
    const bytes = bytesAt(text);
    fields.set(id, bytes);
    writes.push([id, bytes]);
  },
};

// The WASI functions the C library links in. Nothing of the module prints or
// exits in normal use; a message the library writes before aborting goes to
// the console, and every other call reports "not supported".
function wasiImports(module) {
  const kBadFileDescriptor = 8;
  const kNotSupported = 52;
  const decoder = new TextDecoder();
  const functions = {
    fd_write(fd, iovs, count, written) {
      const view = new DataView(exports.memory.buffer);
      let total = 0;
      let text = '';
      for (let i = 0; i < count; i++) {
        const base = view.getUint32(iovs + 8 * i, true);
        const length = view.getUint32(iovs + 8 * i + 4, true);
        text += decoder.decode(new Uint8Array(exports.memory.buffer, base, length));
        total += length;
      }
      if (fd !== 1 && fd !== 2) return kBadFileDescriptor;
      console.warn(text);
      view.setUint32(written, total, true);
      return 0;
    },
    proc_exit(code) {
      throw new Error(`the module ended with status ${code}`);
    },
  };
  const imports = {};
  for (const entry of WebAssembly.Module.imports(module)) {
    if (entry.module !== 'wasi_snapshot_preview1') continue;
    imports[entry.name] = functions[entry.name] ?? (() => kNotSupported);
  }
  return imports;
}

async function start(bytes) {
  const module = await WebAssembly.compile(bytes);
  const instance = await WebAssembly.instantiate(module, {
    tovel,
    wasi_snapshot_preview1: wasiImports(module),
  });
  exports = instance.exports;
  exports._initialize?.();
  const form = new TextDecoder().decode(bytesAt(exports.tovel_describe_form()));
  const presets = new TextDecoder().decode(bytesAt(exports.tovel_schedule_presets()));
  postMessage({ type: 'form', form, presets });
}

function run(command, texts) {
  fields = new Map(texts);
  writes = [];
  if (command === 'payment') {
    exports.tovel_calc_payment();
  } else if (command === 'principal') {
    exports.tovel_calc_principal();
  } else {
    throw new Error(`no command ${command}`);
  }
  const done = writes;
  writes = [];
  postMessage(
    { type: 'done', writes: done },
    done.map(([, bytes]) => bytes.buffer),
  );
}

// The schedule of the loan in the fields (web/module.cpp, MakeSchedule).
function schedule(preset, method, texts) {
  fields = new Map(texts);
  writes = [];
  const status = exports.tovel_schedule(preset, method);
  const pointer = exports.tovel_schedule_text();
  const text = new Uint8Array(exports.memory.buffer, pointer, exports.tovel_schedule_size()).slice();
  postMessage({ type: 'schedule', status, text }, [text.buffer]);
}

onmessage = async ({ data }) => {
  try {
    if (data.type === 'start') {
      await start(data.module);
    } else if (data.type === 'run') {
      run(data.command, data.fields);
    } else if (data.type === 'schedule') {
      schedule(data.preset, data.method, data.fields);
    }
  } catch (error) {
    postMessage({ type: 'failed', message: String(error?.message ?? error) });
  }
};

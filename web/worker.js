// The page's Worker: unpacks and compiles the WebAssembly module while the
// page draws the dialog, then answers the page's requests with it (the
// protocol is web/protocol.js), off the page's thread, so that a long
// calculation never blocks the page.
import { kCommands, kMessage } from './protocol.js';
import { wasiImports } from './wasi.js';

let exports = null;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// When each step of the start was reached, in the page's time.
const marks = [];
const mark = (name) => marks.push([name, performance.timeOrigin + performance.now()]);

function bytesAt(pointer) {
  const memory = new Uint8Array(exports.memory.buffer);
  const end = memory.indexOf(0, pointer);
  return memory.slice(pointer, end < 0 ? memory.length : end);
}

// The texts of the page's fields as a command sees them: the page's
// snapshot at the press, updated by the command's own writes, as controls
// would be.
let fields = new Map();
let writes = [];

const tovel = {
  // GetWindowTextA: at most capacity - 1 bytes and a terminating zero byte;
  // returns the number of text bytes copied.
  get_field_text(id, buffer, capacity) {
    if (capacity <= 0) {
      return 0;
    }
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

function decodeBase64(text) {
  const binary = atob(text.trim());
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) {
    bytes[i] = binary.charCodeAt(i);
  }
  return bytes;
}

// The module is carried gzip-compressed as base64; it is compiled as it is
// unpacked where the engine can.
async function compile(base64) {
  const packed = decodeBase64(base64);
  const unpacked = () => new Response(packed).body.pipeThrough(new DecompressionStream('gzip'));
  mark('tovel-worker-unpacking');
  if (WebAssembly.compileStreaming) {
    const response = new Response(unpacked(), { headers: { 'content-type': 'application/wasm' } });
    return WebAssembly.compileStreaming(response);
  }
  return WebAssembly.compile(await new Response(unpacked()).arrayBuffer());
}

async function start(base64) {
  const module = await compile(base64);
  mark('tovel-worker-compiled');
  const instance = await WebAssembly.instantiate(module, {
    tovel,
    wasi_snapshot_preview1: wasiImports(module, () => exports.memory),
  });
  exports = instance.exports;
  exports._initialize?.();
  mark('tovel-worker-instantiated');
}

function command(id, name, texts) {
  if (!kCommands.includes(name)) {
    throw new Error(`no command ${name}`);
  }
  fields = new Map(texts);
  writes = [];
  if (name === 'payment') {
    exports.tovel_calc_payment();
  } else {
    exports.tovel_calc_principal();
  }
  const done = writes;
  writes = [];
  postMessage({ type: kMessage.written, id, writes: done }, done.map(([, bytes]) => bytes.buffer));
}

// Writes the part's name and value into the module's buffer and sets it
// with set (the module's tovel_plan_set, tovel_borrow_set or tovel_answer_set).
function setPart(name, value, set = exports.tovel_plan_set) {
  const nameBytes = encoder.encode(name);
  const valueBytes = encoder.encode(String(value));
  const pointer = exports.tovel_buffer(nameBytes.length + valueBytes.length);
  const memory = new Uint8Array(exports.memory.buffer);
  memory.set(nameBytes, pointer);
  memory.set(valueBytes, pointer + nameBytes.length);
  if (!set(nameBytes.length, valueBytes.length)) {
    throw new Error(`the schedule takes no ${name} "${value}"`);
  }
}

// A part given as a list (the prepayments) is set once for each of its
// values, in order.
function setParts(parts, set) {
  for (const [name, value] of Object.entries(parts)) {
    for (const one of Array.isArray(value) ? value : [value]) {
      setPart(name, one, set);
    }
  }
}

function schedule(id, plan) {
  exports.tovel_plan_begin();
  setParts(plan);
  const answer = JSON.parse(decoder.decode(bytesAt(exports.tovel_schedule())));
  const size = exports.tovel_schedule_csv_size();
  const csv = size > 0
    ? new Uint8Array(exports.memory.buffer, exports.tovel_schedule_csv(), size).slice()
    : null;
  postMessage({ type: kMessage.scheduled, id, answer, csv }, csv ? [csv.buffer] : []);
}

function check(id, plan) {
  exports.tovel_plan_begin();
  setParts(plan);
  const answer = JSON.parse(decoder.decode(bytesAt(exports.tovel_plan_check())));
  postMessage({ type: kMessage.checked, id, answer });
}

// A request of parts answered in JSON: begin, set and answer are the
// module's functions for it; type the answer's message.
function ask(id, parts, { begin, set, answer, type }) {
  begin();
  setParts(parts, set);
  postMessage({ type, id, answer: JSON.parse(decoder.decode(bytesAt(answer()))) });
}

// Requests wait for the start, and each for the one before it; after a
// failed start each fails with its reason.
let started = null;
let queue = Promise.resolve();

onmessage = ({ data }) => {
  if (data.type === kMessage.start) {
    mark('tovel-worker-started');
    started = start(data.module);
    started.then(() => postMessage({ type: kMessage.ready, marks }),
                 (error) => postMessage({ type: kMessage.failed,
                                          message: String(error?.message ?? error) }));
    return;
  }
  queue = queue.then(async () => {
    try {
      await started;
      if (data.type === kMessage.command) {
        command(data.id, data.command, data.fields);
      } else if (data.type === kMessage.schedule) {
        schedule(data.id, data.plan);
      } else if (data.type === kMessage.check) {
        check(data.id, data.plan);
      } else if (data.type === kMessage.borrow) {
        ask(data.id, data.parts, { begin: exports.tovel_borrow_begin, set: exports.tovel_borrow_set,
                                   answer: exports.tovel_borrow, type: kMessage.borrowed });
      } else if (data.type === kMessage.answer) {
        ask(data.id, data.parts, { begin: exports.tovel_answer_begin, set: exports.tovel_answer_set,
                                   answer: exports.tovel_answer, type: kMessage.answered });
      } else {
        throw new Error(`no request ${data.type}`);
      }
    } catch (error) {
      postMessage({ type: kMessage.failed, id: data.id,
                    message: String(error?.message ?? error) });
    }
  });
};

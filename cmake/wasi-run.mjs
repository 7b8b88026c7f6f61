// Runs one WASI command module under node, as an emulator runs a program of
// another processor: `node wasi-run.mjs program.wasm [arguments...]`. The
// module sees the arguments (its own name first), the environment and the
// file system (the whole of it, preopened as "/", so that absolute paths work
// as they do natively), and its exit status becomes this process's.
import { readFile } from 'node:fs/promises';
import { argv, env, exit } from 'node:process';
import { WASI } from 'node:wasi';

const [program, ...args] = argv.slice(2);
if (!program) {
  console.error('usage: wasi-run.mjs program.wasm [arguments...]');
  exit(2);
}
const wasi = new WASI({
  version: 'preview1',
  args: [program, ...args],
  env,
  preopens: { '/': '/' },
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
exit(wasi.start(instance));

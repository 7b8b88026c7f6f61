// The WASI functions the module's C library links in. Nothing of the module
// prints or exits in normal use; a message the library writes before
// aborting goes to the console, and every other call reports "not
// supported".
const kBadFileDescriptor = 8;
const kNotSupported = 52;

// The imports of module "wasi_snapshot_preview1" that `module` asks for;
// memory() gives the instance's memory once it exists.
export function wasiImports(module, memory) {
  const decoder = new TextDecoder();
  const functions = {
    fd_write(fd, iovs, count, written) {
      const view = new DataView(memory().buffer);
      let total = 0;
      let text = '';
      for (let i = 0; i < count; i++) {
        const base = view.getUint32(iovs + 8 * i, true);
        const length = view.getUint32(iovs + 8 * i + 4, true);
        text += decoder.decode(new Uint8Array(memory().buffer, base, length));
        total += length;
      }
      if (fd !== 1 && fd !== 2) {
        return kBadFileDescriptor;
      }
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
    if (entry.module === 'wasi_snapshot_preview1') {
      imports[entry.name] = functions[entry.name] ?? (() => kNotSupported);
    }
  }
  return imports;
}

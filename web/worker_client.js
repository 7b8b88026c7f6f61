// The page's side of the Worker protocol (web/protocol.js): starts the
// Worker from the page's own text, hands it the module, and turns each
// request into a promise of its answer.
import { kMessage } from './protocol.js';

export class WorkerClient {
  // workerSource: the Worker's script; moduleBase64: the module as the
  // page carries it. onReady(marks) once the module runs; onStartFailed
  // (message) if it cannot start.
  constructor(workerSource, moduleBase64, { onReady, onStartFailed }) {
    const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
    this.worker = new Worker(url);
    this.nextId = 1;
    this.pending = new Map();
    this.worker.onmessage = ({ data }) => {
      // The URL is given up once the Worker runs (the browser may fetch its
      // script later than the constructor).
      URL.revokeObjectURL(url);
      this.onMessage(data, onReady, onStartFailed);
    };
    this.worker.onerror = (event) => onStartFailed(event.message || 'the Worker failed');
    this.worker.postMessage({ type: kMessage.start, module: moduleBase64 });
  }

  // A command over the fields' texts: [[id, UTF-8 bytes], ...]; resolves to
  // its writes, [[id, UTF-8 bytes], ...].
  command(command, fields) {
    return this.request({ type: kMessage.command, command, fields });
  }

  // A schedule of the plan ({part name: text}); resolves to {answer, csv}.
  schedule(plan) {
    return this.request({ type: kMessage.schedule, plan });
  }

  // What the module says of the plan's four texts; resolves to its answer.
  check(plan) {
    return this.request({ type: kMessage.check, plan });
  }

  // How much can be borrowed ({part name: text}); resolves to the answer.
  borrow(parts) {
    return this.request({ type: kMessage.borrow, parts });
  }

  // The count or the rate ({part name: text}); resolves to the answer.
  answer(parts) {
    return this.request({ type: kMessage.answer, parts });
  }

  request(message) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.worker.postMessage({ ...message, id });
    });
  }

  onMessage(data, onReady, onStartFailed) {
    if (data.type === kMessage.ready) {
      onReady(data.marks);
      return;
    }
    if (data.type === kMessage.failed && data.id === undefined) {
      onStartFailed(data.message);
      return;
    }
    const request = this.pending.get(data.id);
    if (!request) {
      return;
    }
    this.pending.delete(data.id);
    if (data.type === kMessage.written) {
      request.resolve(data.writes);
    } else if ([kMessage.checked, kMessage.borrowed, kMessage.answered].includes(data.type)) {
      request.resolve(data.answer);
    } else if (data.type === kMessage.scheduled) {
      request.resolve({ answer: data.answer, csv: data.csv });
    } else {
      request.reject(new Error(data.message));
    }
  }
}

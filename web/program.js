// The conversation with the program, which runs in a worker: a large file must not freeze the
// page while it is read. Each file gets a new worker (`restart`); the editor's checks run in the
// same one, one after another, and only the answer to the last question asked is heard.

// `source` is the worker's script; `failed()` is called when the browser cannot run it.
export function programRunner(source, failed) {
  let worker = null;
  let latest = 0;  // the last run asked for: the answer to an earlier one is never heard
  let answer = null;  // what to do with that answer

  function ask(message, then) {
    if (worker === null) {
      // This worker's own handler: the bytes of one file must never reach a later file's run.
      const current = (worker = new Worker(source));
      current.onmessage = ({ data }) => {
        if (current !== worker || data.id !== latest) return;
        if (data.failed) {
          stopped();
        } else {
          answer(data);
        }
      };
      current.onerror = (event) => {
        event.preventDefault();
        if (current === worker) stopped();
      };
    }
    answer = then;
    worker.postMessage({ ...message, id: ++latest }, message.bytes ? [message.bytes] : []);
  }

  function restart() {
    worker?.terminate();
    worker = null;
  }

  function stopped() {
    restart();
    failed();
  }

  return { ask, restart };
}

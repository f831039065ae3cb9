// The page's worker: runs the program once for each message, as NSuica.in in its current
// folder, in a UTF-8 locale, with standard input at its end, and answers with every byte that
// it printed and its exit status, under the message's `id`.
// - A chosen file comes as `file`, and is read where it lies, a slice at a time: never copied
//   whole. WebKit lets a page opened from disk read the chosen file, but its worker no file at
//   all: the worker then asks for the file's bytes, and runs on them where they are.
// - The editor's text comes as `bytes` with `list`: the program's second entry point first lists
//   every fault of it (`faults`, its lines as nsuica_faults writes them: a sheet's cells named
//   by `references` where set, else by their line), and says whether it is text that an editor
//   can show (`text`) and whether it is a sheet's rows (`sheetText`; the faults are then the
//   sheet's cells). Where it holds no fault, its entries come as a sheet's rows (`rows`, as
//   the program writes them, or null). Then whether it is a sheet saved as a file (`sheet`).
//   Where the sheet's rows are wider than 8, `columns` holds their columns, as the program
//   writes them: a line each, its name, a tab and its first cell. A text from a workbook comes
//   with `book`: it is a sheet's rows, whatever they hold.
// - Rows with columns to take out come as `bytes` with `drop`, a '1' for each column to take
//   out, from A: `taken` is the text without them.
// - A paste comes as `bytes` with `pasted`: `sheet` says whether it is a range of a sheet.
//   `sheet` is what the program's third entry point says: `converted`, or `empty` where no row
//   holds numbers, and `told`, its words in one line, followed by the entries where there are.
onmessage = ({ data: { id, file, bytes, asked, list, pasted, references, book, drop } }) => {
  if (!bytes && !asked && !readable(file)) {
    postMessage({ id, unreadable: true });
    return;
  }
  const printed = [];
  let faults = null;
  let text = true;
  let sheetText = false;
  let sheet = null;
  let rows = null;
  let columns = null;
  let taken = null;
  const program = {
    preRun: [({ FS, ENV }) => {
      FS.init(() => null, (byte) => printed.push(byte), (byte) => printed.push(byte));
      ENV.LANG = "C.UTF-8";
      const { WORKERFS } = FS.filesystems;
      // A file that the browser can no longer read (changed or removed since it was chosen)
      // is a failed read, which the program reports, not a crash.
      const read = WORKERFS.stream_ops.read;
      WORKERFS.stream_ops.read = (...args) => {
        try {
          return read(...args);
        } catch {
          throw new FS.ErrnoError(29);  // EIO
        }
      };
      FS.mkdir("/entrada");
      if (bytes) {
        FS.writeFile("/entrada/NSuica.in", new Uint8Array(bytes), { canOwn: true });
      } else {
        FS.mount(WORKERFS, { blobs: [{ name: "NSuica.in", data: file }] }, "/entrada");
      }
      FS.chdir("/entrada");
    }],
    // After the program's start-up and before its main: the list reads the file that the
    // program then reads.
    onRuntimeInitialized: () => {
      if (drop) {
        program.FS.writeFile("/tirar", drop);
        if (program._nsuica_columns() === 1) taken = program.FS.readFile("/sem-colunas");
      }
      if (list) {
        const said = program._nsuica_faults(references ? 1 : 0, book ? 1 : 0);
        [text, sheetText] = [said >= 1, said === 2];
        faults = program.FS.readFile("/faltas");
        if (program.FS.analyzePath("/linhas").exists) rows = program.FS.readFile("/linhas");
        if (program.FS.analyzePath("/colunas").exists) columns = program.FS.readFile("/colunas", { encoding: "utf8" });
      }
      if ((list && text) || pasted) {
        const said = program._nsuica_sheet(pasted ? 1 : 0, book ? 1 : 0);
        sheet = { converted: said === 1, empty: said === 2, told: program.FS.readFile("/planilha") };
      }
    },
    onExit: (status) => postMessage({ id, output: new Uint8Array(printed), status, faults, text,
      sheetText, sheet, rows, columns, taken }, [faults?.buffer, sheet?.told.buffer, rows?.buffer,
      taken?.buffer].filter(Boolean)),
    onAbort: () => postMessage({ id, failed: true }),
  };
  nsuica(program);
};

function readable(file) {
  try {
    new FileReaderSync().readAsArrayBuffer(file.slice(0, 1));
    return true;
  } catch {
    return false;
  }
}

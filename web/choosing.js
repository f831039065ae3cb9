// How a file is chosen: with the browser's picker, where it has one, so that the file keeps its
// handle and is saved back; with the file input; or dropped on the page.

// `open` is the button that opens the picker, `chooser` the file input; `read(file, handle)`
// reads what was chosen, with its handle where the browser gives one, and `say` tells the user.
export function choosing(open, chooser, read, say) {
  // Where the browser has the picker, a file opened with it keeps its handle, to be saved back.
  open.addEventListener("click", async () => {
    if (typeof showOpenFilePicker !== "function") {
      chooser.click();
      return;
    }
    let handle;
    try {
      [handle] = await showOpenFilePicker();
    } catch {
      return;  // the dialog was closed
    }
    handle.getFile().then((opened) => read(opened, handle),
      () => say("O navegador nao conseguiu ler este arquivo."));
  });

  // The choice is let go once taken, so that the same file, changed since, can be chosen again.
  chooser.addEventListener("change", () => {
    if (chooser.files.length > 0) read(chooser.files[0]);
    chooser.value = "";
  });
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    document.body.classList.add("soltar");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("soltar"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    document.body.classList.remove("soltar");
    const dropped = event.dataTransfer.files[0];
    if (!dropped) return;
    // The handle, where the browser gives one, is asked for during the drop, or never.
    const item = [...event.dataTransfer.items].find((each) => each.kind === "file");
    const handle = item?.getAsFileSystemHandle?.();
    if (!handle) {
      read(dropped);
      return;
    }
    handle.then((found) => read(dropped, found?.kind === "file" ? found : null),
      () => read(dropped));
  });
}

// Saving the text: into the file it came from, where the browser gives the page that file (a
// file opened or dropped with its handle, or chosen at the first save), else as a download.
// A change that another program saved since the page read the file is never written over
// unasked, and an edit made while a save is on stays unsaved.

// Why a write failed, by the name of the browser's error.
const WRITE_FAULTS = {
  NotAllowedError: "o navegador nao deu permissao para gravar nele",
  NotFoundError: "ele nao existe mais",
  NoModificationAllowedError: "ele esta aberto em outro programa, ou so pode ser lido",
  QuotaExceededError: "nao ha espaco no disco",
};

// `bytes()` is the text as the file to save; `say` tells the user where it went; `clean()` is
// called once it is saved with no edit made meanwhile.
export function saving(saveButton, downloadButton, { bytes, say, clean }) {
  let unsaved = false;
  let edits = 0;  // counted, so that an edit made while a save is on stays unsaved
  // The file that the text is saved into, where the browser gives one, and when it was last
  // written as the page last read or wrote it.
  let place = null;
  let placeWritten = null;
  let busy = false;

  function saveInto(handle, written) {
    place = handle;
    placeWritten = written;
    saveButton.textContent = handle ? `Salvar em ${handle.name}` : "Salvar como NSuica.in";
    downloadButton.hidden = true;
  }

  // A text opened from a file, saved back into `handle` where there is one; `written` is when
  // the file was last written as the page read it.
  function opened(handle, written) {
    saveButton.disabled = false;
    unsaved = false;
    saveInto(handle, written);
  }

  // No text to save.
  function closed() {
    saveButton.disabled = true;
    unsaved = false;
    saveInto(null, null);
  }

  function edited() {
    unsaved = true;
    ++edits;
  }

  // Whether the user would lose edits, after asking them when there are some.
  function mayDrop() {
    return !unsaved || confirm("O texto tem mudancas que nao foram salvas. Deixar essas mudancas?");
  }

  // Saves the text into its file where the browser gives one, asking where at the first save
  // of a text that has none; elsewhere, downloads it.
  async function save() {
    const made = edits;
    const text = bytes();
    if (place === null && typeof showSaveFilePicker === "function") {
      try {
        saveInto(await showSaveFilePicker({ suggestedName: "NSuica.in" }), null);
      } catch (error) {
        if (error.name === "AbortError") {
          say("Nada foi salvo: o texto continua aqui, sem salvar.");
          return;
        }
        download(text, made);  // a picker that the browser refuses here
        return;
      }
    }
    if (place === null) {
      download(text, made);
      return;
    }
    const handle = place;
    try {
      const allowed = handle.requestPermission ?
        await handle.requestPermission({ mode: "readwrite" }) : "granted";
      if (allowed !== "granted") throw new DOMException("", "NotAllowedError");
      const written = (await handle.getFile()).lastModified;
      if (placeWritten !== null && written !== placeWritten && !confirm(`O arquivo ${handle.name} ` +
        "mudou depois que a pagina o leu: outro programa o gravou. Gravar o texto por cima?")) {
        say(`Nada foi salvo: o arquivo ${handle.name} ficou como o outro programa o deixou, e o ` +
          "texto continua aqui, sem salvar.");
        return;
      }
      // The browser writes into a copy, and puts it in the file's place only once it is whole.
      const copy = await handle.createWritable();
      try {
        await copy.write(text);
        await copy.close();
      } catch (error) {
        await copy.abort().catch(() => {});
        throw error;
      }
    } catch (error) {
      say(`O texto nao foi salvo no arquivo ${handle.name}: ` +
        `${WRITE_FAULTS[error.name] ?? "o navegador nao conseguiu grava-lo"}. O texto continua ` +
        "aqui, sem salvar; \"Baixar o texto\" o grava na pasta de downloads.");
      downloadButton.hidden = false;
      return;
    }
    placeWritten = await handle.getFile().then((file) => file.lastModified, () => null);
    saved(made);
    say(`O texto foi salvo no arquivo ${handle.name}.`);
  }

  function download(text, made) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "application/octet-stream" }));
    link.download = "NSuica.in";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    saved(made);
    say("O texto foi salvo como NSuica.in, na pasta de downloads do navegador. Se ja havia ali " +
      "um NSuica.in, o navegador chama o novo de NSuica(1).in ou NSuica (1).in: renomeie-o para " +
      "NSuica.in ao move-lo para a pasta do programa.");
  }

  function saved(made) {
    unsaved = edits !== made;
    downloadButton.hidden = true;
    if (!unsaved) clean();
  }

  saveButton.addEventListener("click", () => {
    if (busy) return;
    busy = true;
    save().finally(() => (busy = false));
  });
  downloadButton.addEventListener("click", () => download(bytes(), edits));

  addEventListener("beforeunload", (event) => {
    if (!unsaved) return;
    event.preventDefault();
    event.returnValue = "";
  });

  return { opened, closed, edited, mayDrop };
}

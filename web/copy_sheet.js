// The way back to the sheet: the entries, as the program read them, copied as a sheet's 8
// columns, so that the mends made here are pasted over the sheet's own rows, which stays the
// source. The page keeps no rule of the format: the rows are the program's (nsuica_faults).

// `button` copies; `say(words)` tells the user what happened.
export function sheetCopy(button, say) {
  let rows = null;  // as the program wrote them: cells apart by tabs, each row ending in CRLF
  let copied = null;  // what the copy in progress puts on the clipboard

  // The copy is made in the click itself, through the copy event: no browser asks permission
  // for it, from a page opened from disk too.
  document.addEventListener("copy", (event) => {
    if (copied === null) return;
    for (const [type, data] of Object.entries(copied)) event.clipboardData.setData(type, data);
    event.preventDefault();
  });

  // What a check of the text found: the button shows where the program read it to its end with
  // no fault listed, so that a half-mended text never goes back to the sheet.
  function checked({ status, rows: written }, listed) {
    rows = status === 0 && listed === 0 && written ? new TextDecoder().decode(written) : null;
    button.hidden = rows === null;
  }

  function changed() {
    rows = null;
    button.hidden = true;
  }

  button.addEventListener("click", () => {
    if (rows === null) return;
    const lines = rows.split("\r\n").slice(0, -1);
    // Spreadsheets take an HTML table's cells as numbers where a plain text's might be read
    // in another language's format.
    const table = document.createElement("table");
    for (const line of lines) {
      const row = table.insertRow();
      for (const cell of line.split("\t")) row.insertCell().textContent = cell;
    }
    copied = { "text/plain": rows, "text/html": table.outerHTML };
    const done = document.execCommand("copy");
    copied = null;
    const n = lines.length;
    say(!done ? "O navegador nao deixou copiar as linhas." :
      `${n === 1 ? "1 linha copiada" : `${n} linhas copiadas`} como planilha, 8 colunas cada. Na ` +
      "planilha, clique na primeira celula da primeira linha de entradas e cole (Ctrl+V): as " +
      "linhas ficam por cima das antigas, na mesma ordem.");
  });

  return { checked, changed };
}

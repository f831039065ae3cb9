// A spreadsheet's rows in the text: a range pasted from the sheet, or a whole text that is a
// sheet saved as a file. The program says whether the rows are entries, makes them and says
// why not (its third entry point, asked in the worker); the page only asks, and puts what it
// is given in the text as one edit, which one Ctrl+Z takes back.
import { programRunner } from "./program.js";

// What the program told of a sheet: its words, in one line, then the entries where it made
// them; `numbers`, whether it takes the rows for a sheet's rows of numbers.
export function readSheet({ converted, empty, told }, numbers = false) {
  const all = new TextDecoder().decode(told);
  const end = all.indexOf("\n");
  return { converted, empty, numbers, words: all.slice(0, end), entries: all.slice(end + 1) };
}

// Rows parted by tabs are asked of a worker of the program's own, one question after another:
// a check of the text asked meanwhile never drops one. `source` is the worker's script. The
// asker resolves to what the program told (as readSheet reads it), or to null where it could
// not answer.
export function sheetAsker(source) {
  let unanswered = null;
  const worker = programRunner(source, () => unanswered?.(null));
  let asked = Promise.resolve();
  return (rows) => (asked = asked.then(() => new Promise((answered) => {
    unanswered = answered;
    worker.ask({ bytes: new TextEncoder().encode(rows).buffer, pasted: true, list: true },
      (data) => answered(readSheet(data.sheet, data.sheetText)));
  })));
}

// `area` is the text's textarea and `text` its editor (./text_editor.js); `button` converts a
// text that is a sheet's rows, and `converted()` is called once it has. `ask(pasted)` is a
// sheetAsker.
export function sheetRows(area, button, { text, ask, converted }) {
  let made = null;  // the entries of the text as last checked, and the words on them
  let stopped = "";  // for a sheet's rows that are not entries yet, the program's words on why
  let pastes = Promise.resolve();  // one after another, so that none is lost

  // Every spreadsheet hands over its cells with a tab between them: any other text pastes as
  // the browser pastes it.
  area.addEventListener("paste", (event) => {
    const pasted = event.clipboardData?.getData("text/plain") ?? "";
    if (!pasted.includes("\t")) return;
    event.preventDefault();
    const before = text.value();
    const [start, end] = [area.selectionStart, area.selectionEnd];
    pastes = pastes.then(() => ask(pasted)).then((read) => {
      const now = text.value();
      // Typed over since: the paste goes where the caret is now.
      const [from, to] = now === before ? [start, end] : [area.selectionStart, area.selectionEnd];
      const put = read?.converted ? read.entries : pasted.replace(/\r\n?/g, "\n");
      const note = !read ? "" : read.converted ? `${read.words} `
        : `A colagem entrou como veio, sem converter: ${read.words}. Cada erro fica marcado no texto. `;
      area.focus();
      text.edit(now.slice(0, from) + put + now.slice(to), note);
    });
  });

  // What a check of the text told of it as a sheet (`sheet`), and whether the program took it
  // for a sheet's rows (`rows`): the button shows where they are entries.
  function checked(sheet, rows) {
    const read = sheet ? readSheet(sheet) : null;
    made = read?.converted ? read : null;
    stopped = rows && read && !read.converted && !read.empty ? read.words : "";
    button.hidden = made === null;
  }

  // The text changed: what was checked no longer holds.
  function changed() {
    made = null;
    stopped = "";
    button.hidden = true;
  }

  // What the page says of the button, where it is shown: a screen reader hears it there.
  function offered() {
    if (stopped) {
      return ` As linhas sao de uma planilha, mas ${stopped}: cada erro esta marcado no texto, e ` +
        "a lista de erros diz o que fazer. Quando nenhum restar, o botao \"Converter as 8 colunas em " +
        "entradas\" aparece.";
    }
    return made === null ? "" : " Todas as linhas sao as 8 colunas de uma planilha: o botao " +
      "\"Converter as 8 colunas em entradas\" faz delas entradas.";
  }

  button.addEventListener("click", () => {
    if (made === null) return;
    area.focus();
    converted();
    text.edit(made.entries, `${made.words} `);
  });

  return { checked, changed, offered };
}

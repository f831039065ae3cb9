// The page's flows into the editor: a file chosen, dropped or opened, a workbook and one of its
// sheets, a new text and a draft recovered. Each one first asks whether unsaved edits may go,
// then leaves the editor with one text, checked by the program, or closed, saying why.
import { BREAK_NAMES, textOf } from "./file_text.js";
import { WorkbookRefused, workbookEntries } from "./workbook.js";

// A file larger than this opens in no editor: it is far above a full table, and a textarea
// would take long to show it. It still runs, read where it lies.
const EDITABLE = 1024 * 1024;

// `page` holds the parts that main.js wires: the program's runner and a sheetAsker, the editor
// (`text`, `area`), `file` (./saving.js), `drafts` (./draft_store.js), the elements `output`,
// `notice` and `sheets` (the select of a workbook's sheets), and the
// callbacks `say(words)`, `show(data)` (the program's output), `checked(data, opened)` (what a
// check found, in a text just opened where `opened`), `verdict(status, what, within)`,
// `cleared()` (no text, nothing found in it) and `checkNow(said, opened)`.
export function opening({ program, askSheet, text, area, file, drafts, output, notice,
  sheets, systemBreak, say, show, checked, verdict, cleared, checkNow }) {
  let choice = 0;  // the last file chosen: one chosen before it is dropped while it is read
  let book = null;  // the workbook open, its bytes, and the text that the page made of it
  let references = true;  // whether the text's line N is a sheet's row N, as in a saved file
  let fromBook = false;  // whether the text is a workbook's rows, which are a sheet's whatever they hold

  // Puts an opened file's text in the editor, ready for edits, and saved back into `handle`;
  // `about` is what its draft says of the file, where it is not a draft already.
  function openText(opened, handle, written, about) {
    text.open(opened);
    file.opened(handle, written);
    if (about) {
      drafts.opened({ ...about, lineBreak: opened.lineBreak, bom: opened.bom, handle },
        about.clean ?? opened.text);
    }
    notice.textContent = opened.mixed ? "As linhas deste arquivo terminam de modos diferentes. " +
      `Ao salvar, todas terminam como a maioria delas: ${BREAK_NAMES[opened.lineBreak]}.` : "";
  }

  // Leaves the editor empty and closed, saying why in `reason`.
  function refuseText(reason) {
    text.close();
    file.closed();
    drafts.closed();
    notice.textContent = reason;
    cleared();
  }

  async function openFile(chosen, handle = null) {
    if (!file.mayDrop()) return;
    const mine = ++choice;
    document.body.classList.add("aberto");
    program.restart();
    output.textContent = "";
    output.removeAttribute("data-status");
    say(`Lendo o arquivo ${chosen.name}...`);
    refuseText("");
    references = true;
    fromBook = false;
    if (/\.(xlsx|ods)$/i.test(chosen.name)) {
      openWorkbook(chosen, mine);
      return;
    }
    forgetBook();
    const what = `o arquivo ${chosen.name}`;
    const within = `no arquivo ${chosen.name}`;
    const elsewhere = chosen.name === "NSuica.in" ? "" : " No computador, o programa procura " +
      "este arquivo com o nome NSuica.in, na pasta de onde roda.";
    const ran = (data) => {
      show(data);
      say([verdict(data.status, what, within), notice.textContent, elsewhere.trim()].filter(Boolean).join(" "));
    };
    if (chosen.size > EDITABLE) {
      refuseText("Este arquivo tem mais de 1 MiB: o programa o le, mas ele nao aparece no texto " +
        "para editar.");
      runFile(chosen, ran);
      return;
    }
    let bytes = null;
    try {
      bytes = await chosen.arrayBuffer();
    } catch {
      // What the page cannot read, the program is left to report.
    }
    if (mine !== choice) return;
    if (bytes === null) {
      refuseText("O navegador nao conseguiu ler este arquivo.");
      program.ask({ file: chosen, asked: true }, ran);
      return;
    }
    const opened = textOf(bytes, systemBreak);
    program.ask({ bytes, list: opened !== null, references: true }, (data) => {
      if (opened === null) {
        refuseText("Este arquivo nao e texto em UTF-8 (pode estar em UTF-16, UTF-32 ou Latin-1): " +
          "a pagina nao o mostra para editar, pois nao o salvaria de volta igual. Abra-o num " +
          "editor de texto e salve-o como UTF-8.");
      } else if (!data.text) {
        refuseText("O programa diz que este arquivo nao e texto: a pagina nao o mostra para editar.");
      } else {
        openText(opened, handle, chosen.lastModified,
          { name: chosen.name, size: chosen.size, modified: chosen.lastModified });
        drafts.chosen(chosen);
        checked(data, true);
      }
      ran(data);
    });
  }

  // A workbook's sheet in a new text, unsaved; the workbook itself is never written to. Where
  // every cell is an integer, its entries; otherwise its rows, every cell that stops them
  // marked by the program's check, to be mended there and converted. `index` is the sheet's,
  // or null for the first that holds a sheet's rows of numbers.
  async function openWorkbook(chosen, mine, index = null) {
    let got;
    try {
      book = { chosen, index, bytes: book?.chosen === chosen ? book.bytes : await chosen.arrayBuffer() };
    } catch {
      book = null;
      got = { words: "o navegador nao o leu" };  // only what the browser cannot read is its fault
    }
    try {
      got ??= await workbookEntries(new Uint8Array(book.bytes), DOMParser, askSheet, index);
    } catch (error) {
      got = { words: error instanceof WorkbookRefused ? error.message : "o arquivo esta danificado" };
    }
    if (mine !== choice) return;
    const sheetCount = got.sheets?.length ?? 0;
    if (book) book.index = got.index ?? 0;
    showSheets(got.sheets ?? [], got.index ?? 0);
    const from = got.sheet ? `da folha ${got.sheet} de ${chosen.name}` : `de ${chosen.name}`;
    const others = sheetCount < 2 ? "" : `A planilha tem ${sheetCount} folhas; "Folha da planilha", ` +
      "acima do texto, escolhe outra.";
    if (!got.converted && !got.text?.trim()) {
      say(`Nada foi convertido ${from}: ${got.words}.` + (others && ` ${others}`));
      return;
    }
    const [opened, said] = got.converted ? [got.entries, `Lido ${from}: ${got.words} `]
      : [got.text, `Lidas as linhas ${from}, sem converter. `];
    fromBook = !got.converted;
    startText({ text: opened, bom: false, lineBreak: systemBreak, mixed: false }, null, null,
      { name: "NSuica.in", size: 0, modified: null, clean: "" }, said + (others && `${others} `), true);
    book.text = text.value();
    drafts.edited();
    file.edited();
  }

  // The workbook's sheets, for the user to choose another, where there is more than one.
  function showSheets(names, index) {
    sheets.replaceChildren(...names.map((name, i) => new Option(name, String(i), false, i === index)));
    sheets.parentElement.hidden = names.length < 2;
  }

  // The text is no workbook's sheet.
  function forgetBook() {
    showSheets([], 0);
    book = null;
  }

  sheets.addEventListener("change", () => {
    const index = Number(sheets.value);
    // What the page made of the sheet before is asked for only where it was edited since.
    if (book === null || (text.value() !== book.text && !file.mayDrop())) {
      sheets.value = String(book?.index ?? 0);
      return;
    }
    refuseText("");
    say(`Lendo a folha ${sheets.selectedOptions[0].text}...`);
    openWorkbook(book.chosen, ++choice, index);
  });

  // A file that opens in no editor runs where it lies, as the console program reads it. WebKit's
  // worker may read no file: the page then reads it, or the program reports that it cannot.
  function runFile(chosen, ran) {
    const mine = choice;
    program.ask({ file: chosen }, (data) => {
      if (!data.unreadable) {
        ran(data);
        return;
      }
      const again = (message) => {
        if (mine === choice) program.ask(message, ran);
      };
      chosen.arrayBuffer().then((bytes) => again({ bytes }), () => again({ file: chosen, asked: true }));
    });
  }

  // A text that was not just read from a file, in the editor, checked at once: `said` tells of
  // it. `sheet`: a sheet's rows, the one chosen kept.
  function startText(opened, handle, written, about, said, sheet = false) {
    ++choice;
    if (!sheet) forgetBook();
    document.body.classList.add("aberto");
    program.restart();
    refuseText("");
    openText(opened, handle, written, about);
    area.focus();
    checkNow(said, true);
  }

  // A new text, empty, to be written or pasted into, and saved as NSuica.in.
  function newText() {
    if (!file.mayDrop()) return;
    references = false;
    fromBook = false;
    startText({ text: "", bom: false, lineBreak: systemBreak, mixed: false }, null, null,
      { name: "NSuica.in", size: 0, modified: null }, "Novo arquivo NSuica.in, vazio. ");
  }

  // A draft in the editor, unsaved, saved back into its file where the browser kept its handle.
  function recover(draft) {
    if (!file.mayDrop()) return false;
    references = true;
    fromBook = false;
    startText({ text: draft.text, bom: draft.bom, lineBreak: draft.lineBreak, mixed: false },
      draft.handle ?? null, draft.modified ?? null, null,
      `O texto de ${draft.name} foi recuperado; ele continua sem salvar. `);
    drafts.adopt(draft);
    file.edited();
    return true;
  }

  // A workbook's rows made entries: they are judged as any text from now on, and its rows, if
  // given back by Ctrl+Z, are a sheet's by the program's rule, since they made entries.
  function converted() {
    fromBook = false;
  }

  return { openFile, newText, recover, converted, references: () => references, fromBook: () => fromBook };
}

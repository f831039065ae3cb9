// The page: the chosen file in, the program's output and status out, and the file's text in an
// editor where the faults that the program finds are marked, to be mended and saved. This
// module wires the parts together, each given the elements and the callbacks that it needs.
import { choosing } from "./choosing.js";
import { draftKeeping } from "./draft_store.js";
import { BREAK_NAMES, textOf } from "./file_text.js";
import { faultList, nextFault, readFaults } from "./fault_list.js";
import { findAndReplace } from "./search.js";
import { geometry, showTogether } from "./geometry.js";
import { faultMarks } from "./marks.js";
import { lineAndColumn, placeOf } from "./places.js";
import { programRunner } from "./program.js";
import { saving } from "./saving.js";
import { sheetAsker, sheetRows } from "./sheet.js";
import { WorkbookRefused, workbookEntries } from "./workbook.js";
import { textEditor } from "./text_editor.js";

const element = (id) => document.getElementById(id);
const output = element("saida");
const situation = element("situacao");
const chooser = element("arquivo");
const area = element("texto");
const count = element("contagem");
const notice = element("aviso");

// A new text is saved with the line break of the system the browser runs on.
const SYSTEM_BREAK = /Windows/.test(navigator.userAgent) ? "\r\n" : "\n";
const PAUSE = 300;  // ms after the last keystroke before the text is checked again
// A file larger than this opens in no editor: it is far above a full table, and a textarea
// would take long to show it. It still runs, read where it lies.
const EDITABLE = 1024 * 1024;

const source = URL.createObjectURL(new Blob([element("programa").textContent],
  { type: "text/javascript" }));
const program = programRunner(source, () =>
  say("O navegador nao conseguiu rodar o programa. Tente uma versao recente do Firefox, " +
    "Chrome, Edge ou Safari."));
const view = geometry(area, element("margem"));
const text = textEditor(area, view, { systemBreak: SYSTEM_BREAK, changed, next });
const list = faultList(element("erros"), count, { chosen: goToFault, swap });
const marks = faultMarks(element("marcas"), element("erro-aqui"), area, view);
const file = saving(element("salvar"), element("baixar"), { bytes: text.bytes, say,
  clean: () => drafts.saved() });
const drafts = draftKeeping({ list: element("rascunhos"), fileOffer: element("rascunho-do-arquivo"),
  told: element("sem-rascunho") }, { value: text.value, recover });
const askSheet = sheetAsker(source);
const rows = sheetRows(area, element("converter"), { text, ask: askSheet });
findAndReplace({ panel: element("procura"), sought: element("procurar"),
  replacement: element("substituto"), toggle: element("abrir-procura"),
  close: element("fechar-procura"), replaceAll: element("substituir-todos") }, area, text, say);

let pause = 0;
let note = "";  // what the page did, said before what the next check finds
let choice = 0;  // the last file chosen: one chosen before it is dropped while it is read

function say(words) {
  situation.textContent = words;
}

function show(data) {
  output.textContent = new TextDecoder().decode(data.output);
  output.dataset.status = String(data.status);
}

// Shows the faults that the program listed for the text, as nsuica_faults writes them.
function showFaults(bytes) {
  const faults = readFaults(bytes);
  list.show(faults);
  marks.show(faults);
  view.markLines(new Set(faults.map((fault) => fault.line)));
  if (faults.length > 0) {
    area.setAttribute("aria-invalid", "true");
  } else {
    area.removeAttribute("aria-invalid");
  }
}

// What the run of a file, or of the text, says of it: `what` names it, `within` names it as
// the place where faults are.
function verdict(status, what, within) {
  if (status === 0) return `O programa leu ${what} por inteiro e terminou sem erro.`;
  const n = list.faults().length;
  if (n > 0) {
    return `O programa achou ${n === 1 ? "1 erro" : `${n} erros`} ${within}: a lista de erros ` +
      "leva a cada um no texto.";
  }
  return `O programa parou: o que ele diz, no fim da pagina, explica o que ha de errado ${within}.`;
}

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
  clearTimeout(pause);
  text.close();
  file.closed();
  drafts.closed();
  notice.textContent = reason;
  showFaults(new Uint8Array(0));
  rows.changed();
  count.textContent = "";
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
  if (/\.(xlsx|ods)$/i.test(chosen.name)) {
    openWorkbook(chosen, mine);
    return;
  }
  const what = `o arquivo ${chosen.name}`;
  const within = `no arquivo ${chosen.name}`;
  const elsewhere = chosen.name === "NSuica.in" ? "" : " No computador, o programa procura " +
    "este arquivo com o nome NSuica.in, na pasta de onde roda.";
  const ran = (data) => {
    show(data);
    const told = notice.textContent ? ` ${notice.textContent}` : "";
    say(verdict(data.status, what, within) + told + rows.offered() + elsewhere);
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
  const opened = textOf(bytes, SYSTEM_BREAK);
  program.ask({ bytes, list: opened !== null }, (data) => {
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
      showFaults(data.faults);
      rows.checked(data.sheet);
    }
    ran(data);
  });
}

// A spreadsheet's first sheet, made entries in a new text, unsaved; the sheet itself is never
// written to. Where a cell stops it, nothing is converted, and the page says which and why.
async function openWorkbook(chosen, mine) {
  let got;
  try {
    got = await workbookEntries(new Uint8Array(await chosen.arrayBuffer()), DOMParser, askSheet);
  } catch (error) {
    got = { words: error instanceof WorkbookRefused ? error.message : "o navegador nao o leu" };
  }
  if (mine !== choice) return;
  const from = got.sheet ? `da folha ${got.sheet} de ${chosen.name}` : `de ${chosen.name}`;
  if (!got.converted) {
    say(`Nada foi convertido ${from}: ${got.words}.`);
    return;
  }
  startText({ text: got.entries, bom: false, lineBreak: SYSTEM_BREAK, mixed: false }, null, null,
    { name: "NSuica.in", size: 0, modified: null, clean: "" }, `Lido ${from}: ${got.words} `);
  drafts.edited();
  file.edited();
}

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

function check(bytes) {
  program.ask({ bytes, list: true }, (data) => {
    show(data);
    showFaults(data.faults);
    rows.checked(data.sheet);
    say(note + verdict(data.status, "o texto", "no texto") + rows.offered());
    note = "";
  });
}

// The text changed, as `edit` says: the output no longer says what it holds, until it is
// checked again, after a pause in typing, or at once after the page's own edit, which `said`
// tells of.
function changed(now, said, edit) {
  if (said) note = said;
  marks.moved(edit);
  rows.changed();
  drafts.edited();
  file.edited();
  output.removeAttribute("data-status");
  program.outdated();
  clearTimeout(pause);
  if (now) {
    check(text.bytes());
  } else {
    pause = setTimeout(() => check(text.bytes()), PAUSE);
  }
}

// Takes the user to a fault, and says it: the text and its item in the list are in view
// together.
function goToFault(index) {
  const fault = list.faults()[index];
  text.select(...placeOf(text.value(), fault.line, fault.column));
  marks.caret(true);
  showTogether(element("caixa"), list.current(index));
  say(fault.text);
}

function next(at, backwards) {
  const index = nextFault(list.faults(), lineAndColumn(text.value(), at), backwards);
  if (index < 0) return false;
  goToFault(index);
  return true;
}

// A fault's swap goes with the fault: the focus goes to the text, where Ctrl+Z takes it back.
function swap({ swap: { from, to } }) {
  const parts = text.value().split(from);
  if (parts.length < 2) return;  // typed away since the list was made, which is checked again
  area.focus();
  text.edit(parts.join(to), parts.length === 2 ? "1 caractere trocado. "
    : `${parts.length - 1} caracteres trocados. `);
}

// A text that was not just read from a file, in the editor, checked at once: `said` tells of it.
function startText(opened, handle, written, about, said) {
  ++choice;
  document.body.classList.add("aberto");
  program.restart();
  refuseText("");
  openText(opened, handle, written, about);
  area.focus();
  note = said;
  check(text.bytes());
}

// A new text, empty, to be written or pasted into, and saved as NSuica.in.
element("novo").addEventListener("click", () => {
  if (!file.mayDrop()) return;
  startText({ text: "", bom: false, lineBreak: SYSTEM_BREAK, mixed: false }, null, null,
    { name: "NSuica.in", size: 0, modified: null }, "Novo arquivo NSuica.in, vazio. ");
});

// A draft in the editor, unsaved, saved back into its file where the browser kept its handle.
function recover(draft) {
  if (!file.mayDrop()) return false;
  startText({ text: draft.text, bom: draft.bom, lineBreak: draft.lineBreak, mixed: false },
    draft.handle ?? null, draft.modified ?? null, null,
    `O texto de ${draft.name} foi recuperado; ele continua sem salvar. `);
  drafts.adopt(draft);
  file.edited();
  return true;
}

choosing(element("abrir"), chooser, openFile, say);
view.countLines();

// The page: the chosen file in, the program's output and status out, and the file's text in an
// editor where the faults that the program finds are marked, to be mended and saved. This
// module wires the parts together, each given the elements and the callbacks that it needs.
import { choosing } from "./choosing.js";
import { columnChooser } from "./columns.js";
import { sheetCopy } from "./copy_sheet.js";
import { draftKeeping } from "./draft_store.js";
import { faultList, readFaults } from "./fault_list.js";
import { faultPlaces } from "./fault_places.js";
import { findAndReplace } from "./search.js";
import { geometry, showTogether } from "./geometry.js";
import { faultMarks } from "./marks.js";
import { opening } from "./opening.js";
import { programRunner } from "./program.js";
import { saving } from "./saving.js";
import { sheetAsker, sheetRows } from "./sheet.js";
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

const source = URL.createObjectURL(new Blob([element("programa").textContent],
  { type: "text/javascript" }));
const program = programRunner(source, () =>
  say("O navegador nao conseguiu rodar o programa. Tente uma versao recente do Firefox, " +
    "Chrome, Edge ou Safari."));
const view = geometry(area, element("margem"));
const places = faultPlaces();
const text = textEditor(area, view, { systemBreak: SYSTEM_BREAK, changed, next });
const list = faultList(element("erros"), count, { chosen: goToFault, swap, add });
const marks = faultMarks(element("marcas"), element("erro-aqui"), area, view, places);
const file = saving(element("salvar"), element("baixar"), { bytes: text.bytes, say,
  clean: () => drafts.saved() });
const drafts = draftKeeping({ list: element("rascunhos"), fileOffer: element("rascunho-do-arquivo"),
  told: element("sem-rascunho") }, { value: text.value, recover: (draft) => flows.recover(draft) });
const askSheet = sheetAsker(source);
const rows = sheetRows(area, element("converter"), { text, ask: askSheet,
  converted: () => flows.converted() });
const copy = sheetCopy(element("copiar-planilha"), say);
const columns = columnChooser(element("colunas"), element("tirar-colunas"), source, { text, area, say });
findAndReplace({ panel: element("procura"), sought: element("procurar"),
  replacement: element("substituto"), toggle: element("abrir-procura"),
  close: element("fechar-procura"), replaceAll: element("substituir-todos") }, area, text, say);

const flows = opening({ program, askSheet, text, area, file, drafts, output, notice,
  sheets: element("folha"), systemBreak: SYSTEM_BREAK, say, show, checked, verdict, cleared, checkNow });

let pause = 0;
let note = "";  // what the page did, said before what the next check finds
let sheetText = false;  // whether the text, as last checked, is a sheet's rows

function say(words) {
  situation.textContent = words;
}

// The program's output for the text; for a sheet's rows, which it reads as no entries, what
// makes them entries.
function show(data) {
  output.textContent = data.sheetText ? "O programa le entradas, uma por linha, como " +
    "7, 10-25,3-4,12,100-140, e este texto tem as linhas de uma planilha. Quando nenhum erro " +
    "restar nelas, o botao \"Converter as 8 colunas em entradas\" faz delas entradas, que o " +
    "programa le." : new TextDecoder().decode(data.output);
  output.dataset.status = String(data.status);
}

// Shows the faults that the program listed for the text as it stands, as nsuica_faults writes
// them.
function showFaults(bytes) {
  places.show(readFaults(bytes), text.value());
  list.show(places.entries());
  marks.show();
  view.markLines(places.within);
  if (places.entries().length > 0) {
    area.setAttribute("aria-invalid", "true");
  } else {
    area.removeAttribute("aria-invalid");
  }
}

// What a check of the text found in it: its faults, and what it is as a sheet's rows. In a
// text just `opened`, the first fault's line is brought into view, the caret left at the start.
function checked(data, opened = false) {
  sheetText = data.sheetText;
  element("rotulo-texto").textContent = sheetText ? "Linhas da planilha, como vieram:"
    : "Entradas do arquivo NSuica.in, uma por linha:";
  showFaults(data.faults);
  rows.checked(data.sheet, data.sheetText);
  copy.checked(data, places.entries().length);
  columns.checked(data.columns ?? null);
  const first = places.entries()[0];
  if (opened && first) view.reveal(first.start);
}

// What the run of a file, or of the text, says of it, and what makes a sheet's rows entries:
// `what` names it, `within` names it as the place where faults are. A sheet's rows are no
// entries, and what the program says of them as entries is no news.
function verdict(status, what, within) {
  return [sheetText ? "" : programVerdict(status, what, within), rows.offered(), columns.offered()]
    .map((words) => words.trim()).filter(Boolean).join(" ");
}

function programVerdict(status, what, within) {
  if (status === 0) return `O programa leu ${what} por inteiro e terminou sem erro.`;
  const n = places.entries().length;
  if (n > 0) {
    return `O programa achou ${n === 1 ? "1 erro" : `${n} erros`} ${within}: a lista de erros ` +
      "leva a cada um no texto.";
  }
  return `O programa parou: o que ele diz, no fim da pagina, explica o que ha de errado ${within}.`;
}

// No text, and so nothing found in it.
function cleared() {
  clearTimeout(pause);
  showFaults(new Uint8Array(0));
  rows.changed();
  copy.changed();
  columns.checked(null);
  count.textContent = "";
}

// Checks the text at once; `said` tells first of what the page did; `opened`, that the text
// was just opened.
function checkNow(said, opened = false) {
  note = said;
  check(text.bytes(), opened);
}

// What the program finds in a text that was edited since is dropped: the edit asked again.
function check(bytes, opened = false) {
  const edits = places.edits();
  program.ask({ bytes, list: true, references: flows.references(), book: flows.fromBook() }, (data) => {
    if (places.edits() !== edits) return;
    show(data);
    checked(data, opened);
    say([note.trim(), verdict(data.status, "o texto", "no texto")].filter(Boolean).join(" "));
    note = "";
  });
}

// The text changed, as `edit` says: the output no longer says what it holds, until it is
// checked again, after a pause in typing, or at once after the page's own edit, which `said`
// tells of.
function changed(now, said, edit) {
  if (said) note = said;
  list.staled(places.map(edit));
  marks.moved();
  view.markLines(places.within);
  rows.changed();
  copy.changed();
  drafts.edited();
  file.edited();
  output.removeAttribute("data-status");
  clearTimeout(pause);
  if (now) {
    check(text.bytes());
  } else {
    pause = setTimeout(() => check(text.bytes()), PAUSE);
  }
}

// Takes the user to a fault where it stands now, and says it: the text and its item in the
// list are in view together. A sheet's cell is selected whole, to be typed over; an empty one
// gets the caret. A fault edited since the check is the next check's to say.
function goToFault(index) {
  const fault = places.entries()[index];
  if (fault.stale) {
    say("Este erro foi editado: o programa confere de novo o que ficou ali.");
    return;
  }
  text.select(fault.start, fault.end);
  marks.caret(true);
  showTogether(element("caixa"), list.current(index));
  say(fault.text);
}

function next(at, backwards) {
  const index = places.next(at, backwards);
  if (index < 0) return false;
  goToFault(index);
  return true;
}

// A row short of cells gets them where the fault stands now, empty, to be typed in: the focus
// goes to the text, where Ctrl+Z takes them back.
function add({ start, stale, add: { count: cells, separator } }) {
  if (stale) return;
  const now = text.value();
  area.focus();
  text.edit(now.slice(0, start) + separator.repeat(cells) + now.slice(start),
    cells === 1 ? "1 celula vazia acrescentada. " : `${cells} celulas vazias acrescentadas. `);
  text.select(start + cells, start + cells);
}

// A fault's swap goes with the fault: the focus goes to the text, where Ctrl+Z takes it back.
function swap({ swap: { from, to } }) {
  const parts = text.value().split(from);
  if (parts.length < 2) return;  // typed away since the list was made, which is checked again
  area.focus();
  text.edit(parts.join(to), parts.length === 2 ? "1 caractere trocado. "
    : `${parts.length - 1} caracteres trocados. `);
}

element("novo").addEventListener("click", flows.newText);
choosing(element("abrir"), chooser, flows.openFile, say);
view.countLines();

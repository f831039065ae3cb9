// A workbook chosen in the page, xlsx or ods: its first sheet's rows, each cell judged by its
// own type and value, never by how it is shown. The sheet says what a cell is; the program
// says what an entry is: the rows whose cells are integers go through its rule, as a paste's
// rows do, and it makes the entries, or says why not.
import { odsRows } from "./ods.js";
import { xlsxRows } from "./xlsx.js";
import { referenceOf } from "./xml.js";
import { readZip, ZipRefused } from "./zip.js";

// A workbook that the page does not read, in its words.
export { ZipRefused as WorkbookRefused };

const CUT = 24;  // characters of a cell's text shown in a message
const cut = (text) => (text.length > CUT ? `${text.slice(0, CUT)}...` : text);

// The first sheet of the workbook in `bytes` (a Uint8Array): its name and its rows, as
// ./xlsx.js gives them. `Parser` is a DOMParser: the browser's, or one from npm under Node.
// Throws WorkbookRefused.
export async function readWorkbook(bytes, Parser) {
  const zip = readZip(bytes);
  const parse = async (path) => {
    const part = await zip.read(path);
    if (part === null) return null;
    let document = null;
    try {
      document = new Parser().parseFromString(new TextDecoder().decode(part), "application/xml");
    } catch {
      // An XML parser from npm throws where the browser's gives a document of the error.
    }
    if (!document || document.getElementsByTagName("parsererror").length > 0) {
      throw new ZipRefused(`a parte ${path} da planilha esta danificada`);
    }
    return document;
  };
  if (zip.names.includes("xl/workbook.xml")) return xlsxRows(parse);
  if (zip.names.includes("content.xml")) return odsRows(parse);
  throw new ZipRefused("o arquivo e um zip, mas nao uma planilha xlsx ou ods");
}

// Why a cell keeps its row from being an entry, or null; `header`, in the first row, where
// words are the program's to judge.
function refusal(cell, reference, header) {
  const { kind, value } = cell;
  if (kind === "number") {
    if (Number.isInteger(value)) return null;
    return `a celula ${reference} tem ${String(value).replace(".", ",")}, que nao e um numero inteiro`;
  }
  if (kind === "text") {
    if (header || /^\s*[+-]?\d+\s*$/.test(value)) return null;
    return `a celula ${reference} tem ${cut(value)}, que nao e um numero inteiro`;
  }
  return {
    date: `a celula ${reference} e uma data (${value}): digite os dois numeros em colunas separadas`,
    time: `a celula ${reference} e uma hora (${value}), nao um numero inteiro`,
    error: `a celula ${reference} tem o erro ${value} da planilha, nao um numero`,
    boolean: `a celula ${reference} tem um valor logico (${value}), nao um numero`,
  }[kind];
}

// What the program is given of a cell: an integer in full, a text as it is, on one line.
function given({ kind, value }) {
  if (kind === "number") return BigInt(value).toString();
  return value.replace(/[\t\r\n]+/g, " ").trim();
}

// The rows as the program reads a paste: cells parted by tabs, the sheet's row N on line N.
// Up to the first cell that the sheet itself refuses, and why (`why`, null where none is).
export function sheetText(rows) {
  const lines = [];
  for (const row of rows) {
    const last = Math.max(...row.cells.map((cell) => cell.col));
    const cells = Array(last).fill("");
    for (let col = 1; col <= Math.min(last, 8); ++col) {
      const cell = row.cells.find((each) => each.col === col);
      const why = cell ? refusal(cell, referenceOf(col, row.number), row === rows[0])
        : last >= 8 && `a celula ${referenceOf(col, row.number)} esta vazia`;
      if (why) return { text: lines.join("\n"), why };
    }
    for (const cell of row.cells) cells[cell.col - 1] = given(cell);
    while (lines.length < row.number - 1) lines.push("");
    lines.push(cells.join("\t"));
  }
  return { text: lines.join("\n"), why: null };
}

// The entries of the workbook's first sheet, as the program makes them, or why there are none:
// resolves to its `sheet`'s name, `converted`, the `words` on it and the `entries`. `ask(text)`
// asks the program of rows parted by tabs, and resolves to what it told (./sheet.js's
// readSheet), or null where it could not answer. Throws WorkbookRefused.
export async function workbookEntries(bytes, Parser, ask) {
  const { sheet, rows } = await readWorkbook(bytes, Parser);
  if (rows.length === 0) return { sheet, converted: false, words: `a folha ${sheet} esta vazia` };
  const { text, why } = sheetText(rows);
  // The rows before the cell that the sheet refuses may hold a fault of the program's.
  const told = text.trim() ? await ask(text) : null;
  if (told === null && !why) throw new ZipRefused("o programa nao respondeu");
  if (why && (!told || told.converted || told.empty)) return { sheet, converted: false, words: why };
  return { sheet, ...told, entries: told.entries.replace(/^\n+/, "") };
}

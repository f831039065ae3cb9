// A workbook chosen in the page, xlsx or ods: a sheet's rows, each cell by its own type and
// value, never by how it is shown, written as the program reads a sheet's rows. The program
// says what an entry is: it makes the entries, or lists every cell that stops them.
import { odsRows } from "./ods.js";
import { xlsxRows } from "./xlsx.js";
import { LARGEST_TEXT, referenceOf, tooFar } from "./xml.js";
import { readZip, ZipRefused } from "./zip.js";

// A workbook that the page does not read, in its words.
export { ZipRefused as WorkbookRefused };


// Sheet `index` (from 0) of the workbook in `bytes` (a Uint8Array): its name, the names of
// all its sheets and its rows, as ./xlsx.js gives them. `Parser` is a DOMParser: the
// browser's, or one from npm under Node. Throws WorkbookRefused.
export async function readWorkbook(bytes, Parser, index = 0) {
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
  if (zip.names.includes("xl/workbook.xml")) return xlsxRows(parse, index);
  if (zip.names.includes("content.xml")) return odsRows(parse, index);
  throw new ZipRefused("o arquivo e um zip, mas nao uma planilha xlsx ou ods");
}

// A cell as the sheet shows its value, on one line: an integer in full, whatever its display,
// a fraction with a decimal comma, a date as dd/mm/yyyy, a time as hh:mm, an error's code, a
// boolean's word, a formula with no value as its formula, a text as it is. The program then
// says which are no integers, and why.
function shown({ kind, value }) {
  if (kind === "number") {
    return Number.isInteger(value) ? BigInt(value).toString() : String(value).replace(".", ",");
  }
  return value.replace(/[\t\r\n]+/g, " ").trim();
}

// The rows as the program reads a sheet's rows: cells apart by tabs, the sheet's row N on line
// N and its column A first, an empty cell empty, every row as wide as the sheet's widest, so
// that an empty last cell is a cell.
// A row repeated (`repeated` times, where it says so) is so many lines. Throws WorkbookRefused
// where the text would be larger than the editor holds, naming the row's first cell that lies
// that far below.
export function sheetText(rows) {
  const parts = [];
  let lines = 0;
  let size = 0;
  const width = rows.reduce((widest, row) =>
    row.cells.reduce((last, cell) => Math.max(last, cell.col), widest), 0);
  for (const row of rows) {
    const cells = Array(width).fill("");
    for (const cell of row.cells) cells[cell.col - 1] = shown(cell);
    const line = `${cells.join("\t")}\n`;
    const gap = Math.max(row.number - 1 - lines, 0);
    const repeated = row.repeated ?? 1;
    const bytes = new TextEncoder().encode(line).length;
    const before = size + gap;  // the text's last "\n" is no part of it
    size = before + repeated * bytes;
    if (size > LARGEST_TEXT + 1) {
      const far = row.number + Math.min(Math.max(Math.floor((LARGEST_TEXT + 1 - before) / bytes), 0),
        repeated - 1);
      throw new ZipRefused(tooFar(referenceOf(row.cells[0].col, far)));
    }
    parts.push("\n".repeat(gap), line.repeat(repeated));
    lines += gap + repeated;
  }
  return parts.join("").slice(0, -1);
}

// A sheet of the workbook, as the program takes it: resolves to its `sheet`'s name and
// `index`, the names of all the `sheets`, and what the program told of its rows
// (./sheet.js's readSheet): `converted`, the `words` on it and the `entries`; and the rows'
// `text`, where it holds any. Where no sheet is chosen (`index` null), it is the first that the
// program takes for a sheet's rows of numbers, or with none, the first. `ask(text)` asks the
// program of rows apart by tabs, and resolves to what it told, or null where it could not
// answer. Throws WorkbookRefused.
export async function workbookEntries(bytes, Parser, ask, index = null) {
  let read = { ...await readSheetOf(bytes, Parser, ask, index ?? 0), index: index ?? 0 };
  for (let i = 1; index === null && !read.told?.numbers && i < read.sheets.length; ++i) {
    const next = await readSheetOf(bytes, Parser, ask, i);
    if (next.told?.numbers) read = { ...next, index: i };
  }
  const { sheet, sheets, rows, text, told } = read;
  if (rows.length === 0) {
    return { sheet, sheets, index: read.index, converted: false, words: `a folha ${sheet} esta vazia` };
  }
  return { sheet, sheets, index: read.index, text, ...told, entries: told.entries.replace(/^\n+/, "") };
}

// Sheet `index` and what the program told of its rows, where it has any.
async function readSheetOf(bytes, Parser, ask, index) {
  const { sheet, sheets, rows } = await readWorkbook(bytes, Parser, index);
  if (rows.length === 0) return { sheet, sheets, rows, told: null };
  const text = sheetText(rows);
  const told = await ask(text);
  if (told === null) throw new ZipRefused("o programa nao respondeu");
  return { sheet, sheets, rows, text, told };
}

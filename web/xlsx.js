// The cells of an xlsx's first sheet, each by its own type. A number's style says whether it is
// a date: in an xlsx, 3 April 2024 is the number 45385 in a cell whose number format is a
// date's, and taken for a number it would make a valid-looking entry.
import { attribute, below, childrenOf, columnOf, LARGEST_FILLED, LAST_COLUMN, LAST_ROW, referenceOf,
  tooFar, xmlText } from "./xml.js";
import { ZipRefused } from "./zip.js";

// The built-in number formats that are dates or times.
const DATE_FORMATS = new Set([14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33, 34,
  35, 36, 45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81]);

// Whether a format code shows a date ("date") or a time ("time"), or neither (null): day, month
// or year in it, or hours, minutes or seconds, outside quoted text, escapes and [colours].
export function dateKind(code) {
  const bare = code.replace(/"[^"]*"|\\.|\[(?![hms]+\])[^\]]*\]/gi, "");
  if (/[dy]/i.test(bare) || (/m/i.test(bare) && !/[hs]/i.test(bare))) return "date";
  return /[hms]/i.test(bare) ? "time" : null;
}

const pad = (n) => String(n).padStart(2, "0");

// A serial day number as the user saw it: a date, dd/mm/yyyy, or a time, hh:mm. Day 60 of the
// 1900 system is 29/02/1900, which never was, as the spreadsheet counts it.
function shownDate(serial, kind, from1904) {
  if (kind === "time") {
    const minutes = Math.round((serial - Math.floor(serial)) * 24 * 60);
    return `${pad(Math.floor(minutes / 60) % 24)}:${pad(minutes % 60)}`;
  }
  const day = Math.floor(serial);
  if (!from1904 && day === 60) return "29/02/1900";
  const base = from1904 ? Date.UTC(1904, 0, 1) : Date.UTC(1899, 11, day < 60 ? 31 : 30);
  const date = new Date(base + day * 86400000);
  return `${pad(date.getUTCDate())}/${pad(date.getUTCMonth() + 1)}/${date.getUTCFullYear()}`;
}

// `parse(path)` resolves to the XML document of a part of the workbook, or null. Resolves to
// the name of sheet `index` (from 0), the names of all the sheets, and that sheet's rows:
// { number, cells: [{ col, kind, value }] }, where kind is number, text, date, time, error,
// boolean or formula (one with no value).
export async function xlsxRows(parse, index) {
  const workbook = await parse("xl/workbook.xml");
  const all = below(workbook, "sheet");
  const sheets = all.map((each) => attribute(each, "name") ?? "");
  const first = all[index];
  if (!first) return { sheet: "", sheets, rows: [] };
  const from1904 = /^(1|true)$/.test(attribute(below(workbook, "workbookPr")[0], "date1904") ?? "");
  const relations = await parse("xl/_rels/workbook.xml.rels");
  const target = below(relations, "Relationship")
    .find((each) => attribute(each, "Id") === attribute(first, "id"));
  const path = attribute(target, "Target") ?? "";
  const sheet = path ? await parse(path.startsWith("/") ? path.slice(1) : `xl/${path}`) : null;
  const strings = below(await parse("xl/sharedStrings.xml"), "si").map((si) =>
    below(si, "t").filter((t) => t.parentNode.localName !== "rPh").map(xmlText).join(""));
  const styles = await parse("xl/styles.xml");
  const codes = new Map(below(styles, "numFmt").map((format) =>
    [Number(attribute(format, "numFmtId")), attribute(format, "formatCode") ?? ""]));
  const formats = childrenOf(below(styles, "cellXfs")[0], "xf").map((xf) => {
    const id = Number(attribute(xf, "numFmtId") ?? 0);
    return codes.has(id) ? dateKind(codes.get(id)) : DATE_FORMATS.has(id) ? "date" : null;
  });
  if (sheet === null) return { sheet: attribute(first, "name"), sheets, rows: [] };
  const rows = [];
  let number = 0;
  let filled = 0;
  for (const row of below(sheet, "row")) {
    const r = attribute(row, "r");
    number = r === null ? number + 1 : /^\d{1,8}$/.test(r) ? Number(r) : NaN;
    if (!(number >= 1 && number <= LAST_ROW)) throw new ZipRefused(pastRow(r ?? String(number)));
    const cells = [];
    let col = 0;
    for (const c of childrenOf(row, "c")) {
      const ref = attribute(c, "r");
      if (ref !== null && !/^[A-Z]{1,8}\d{1,8}$/i.test(ref)) {
        throw new ZipRefused(`a celula "${ref.slice(0, 24)}" da folha nao tem uma referencia de celula (como C5)`);
      }
      col = ref ? columnOf(ref) : col + 1;
      if (col > LAST_COLUMN) {
        throw new ZipRefused(`a celula ${ref ?? `da coluna ${col}`} da folha passa da ultima coluna de uma planilha (XFD)`);
      }
      const cell = cellOf(c, strings, formats, from1904);
      if (cell && ++filled > LARGEST_FILLED) throw new ZipRefused(tooFar(referenceOf(col, number)));
      if (cell) cells.push({ col, ...cell });
    }
    if (cells.length > 0) rows.push({ number, cells });
  }
  return { sheet: attribute(first, "name"), sheets, rows };
}

// Why a row's number is none that a sheet has: past its last row, or no number at all.
export function pastRow(r) {
  return /^\d+$/.test(r) && Number(r) > LAST_ROW ? `a linha ${r.length > 24 ? `${r.slice(0, 24)}...` : r} da folha passa da ` +
    `ultima linha de uma planilha (${LAST_ROW})` : `a linha "${r.slice(0, 24)}" da folha nao tem um numero de linha`;
}

function cellOf(c, strings, formats, from1904) {
  const value = childrenOf(c, "v").map(xmlText)[0];
  switch (attribute(c, "t") ?? "n") {
    case "s":
      return { kind: "text", value: strings[Number(value)] ?? "" };
    case "inlineStr":
      return { kind: "text", value: below(c, "t").map(xmlText).join("") };
    case "str":
      return { kind: "text", value: value ?? "" };
    case "e":
      return { kind: "error", value: value ?? "" };
    case "b":
      return { kind: "boolean", value: value === "1" ? "VERDADEIRO" : "FALSO" };
    case "d":
      return { kind: "date", value: (value ?? "").slice(0, 10).split("-").reverse().join("/") };
    default: {
      // A formula that a program wrote with no value worked out, as a script's library does.
      const formula = childrenOf(c, "f").map(xmlText)[0];
      if (value === undefined && formula) return { kind: "formula", value: `=${formula}` };
      if (value === undefined || value.trim() === "") return null;
      const kind = formats[Number(attribute(c, "s") ?? 0)] ?? null;
      const number = Number(value);
      if (kind) return { kind, value: shownDate(number, kind, from1904) };
      return { kind: "number", value: number };
    }
  }
}

// The cells of an ods's first sheet, each by the type that the file says it has
// (office:value-type): a float, a percentage or a currency is a number, whatever its display.
import { attribute, below, childrenOf, LARGEST_FILLED, LAST_COLUMN, LAST_ROW, referenceOf, tooFar,
  xmlText } from "./xml.js";
import { pastRow } from "./xlsx.js";
import { ZipRefused } from "./zip.js";

const pad = (n) => String(n).padStart(2, "0");

// `parse(path)` resolves to the XML document of a part of the file, or null. Resolves to the
// name of sheet `index`, the names of all, and its rows, as ./xlsx.js gives them.
export async function odsRows(parse, index) {
  const all = below(await parse("content.xml"), "table");
  const sheets = all.map((each) => attribute(each, "name") ?? "");
  const first = all[index];
  if (!first) return { sheet: "", sheets, rows: [] };
  const rows = [];
  let number = 0;
  let filled = 0;
  // Repeated rows and cells are written once, with a count: an empty row may stand for a
  // million, and is never made one at a time.
  for (const row of below(first, "table-row")) {
    const repeated = count(attribute(row, "number-rows-repeated"));
    const cells = [];
    let col = 0;
    for (const cell of [...row.childNodes].filter((node) => node.nodeType === 1 &&
      /^(covered-)?table-cell$/.test(node.localName))) {
      const times = count(attribute(cell, "number-columns-repeated"));
      const read = cellOf(cell);
      if (read && col + times > LAST_COLUMN) {
        throw new ZipRefused(`a celula ${referenceOf(LAST_COLUMN + 1, number + 1)} da folha passa da ` +
          "ultima coluna de uma planilha (XFD)");
      }
      for (let i = 0; read && i < times; ++i) cells.push({ col: col + i + 1, ...read });
      col += times;
    }
    if (cells.length > 0 && number + repeated > LAST_ROW) throw new ZipRefused(pastRow(String(LAST_ROW + 1)));
    // A row of many cells, repeated many times, is named where it passes the text's bound.
    if ((filled += cells.length * repeated) > LARGEST_FILLED) {
      const far = number + 1 + Math.floor((LARGEST_FILLED - filled + cells.length * repeated) / cells.length);
      throw new ZipRefused(tooFar(referenceOf(cells[0].col, far)));
    }
    if (cells.length > 0) rows.push({ number: number + 1, cells, repeated });
    number += repeated;
  }
  return { sheet: attribute(first, "name"), sheets, rows };
}

// How many times a row or a cell is repeated: a whole number from 1, or the file is damaged.
function count(repeated) {
  if (repeated === null) return 1;
  if (!/^\d{1,8}$/.test(repeated) || Number(repeated) < 1) {
    throw new ZipRefused(`a folha repete uma linha ou uma celula "${repeated.slice(0, 24)}" vezes`);
  }
  return Number(repeated);
}

const OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
// LibreOffice says that a formula's result is an error in a namespace of its own.
const CALC = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

function cellOf(cell) {
  const text = childrenOf(cell, "p").map(xmlText).join("\n");
  if (attribute(cell, "value-type", CALC) === "error") return { kind: "error", value: text };
  // A formula: its value where it has one. LibreOffice writes a logical value as a float of 1
  // or 0 worked out by =TRUE() or =FALSE(); a program may write a formula with no value.
  const formula = (attribute(cell, "formula") ?? "").replace(/^of:/, "");
  const type = attribute(cell, "value-type", OFFICE);
  if (/^=(TRUE|FALSE)\(\)$/i.test(formula)) {
    return { kind: "boolean", value: /TRUE/i.test(formula) ? "VERDADEIRO" : "FALSO" };
  }
  if (formula && type === null) return { kind: "formula", value: formula };
  switch (type) {
    case "float":
    case "percentage":
    case "currency":
      return { kind: "number", value: Number(attribute(cell, "value", OFFICE)) };
    case "date": {
      const [date, time] = (attribute(cell, "date-value", OFFICE) ?? "").split("T");
      return { kind: "date", value: date.split("-").reverse().join("/") + (time ? ` ${time.slice(0, 5)}` : "") };
    }
    case "time": {
      const [, hours = "0", minutes = "0"] = /PT(\d+)H(\d+)M/.exec(attribute(cell, "time-value", OFFICE) ?? "") ?? [];
      return { kind: "time", value: `${pad(Number(hours) % 24)}:${pad(minutes)}` };
    }
    case "boolean":
      return { kind: "boolean", value: attribute(cell, "boolean-value", OFFICE) === "true" ? "VERDADEIRO" : "FALSO" };
    default:
      return text === "" ? null : { kind: "text", value: text };
  }
}

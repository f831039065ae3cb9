// The cells of an ods's first sheet, each by the type that the file says it has
// (office:value-type): a float, a percentage or a currency is a number, whatever its display.
import { attribute, below, childrenOf, xmlText } from "./xml.js";

// Repeated rows and cells are written once, with a count: an empty row may stand for a million.
// Those that hold something are taken up to these counts.
const ROWS = 100000;
const COLUMNS = 1024;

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
  for (const row of below(first, "table-row")) {
    const repeated = Number(attribute(row, "number-rows-repeated") ?? 1);
    const cells = [];
    let col = 0;
    for (const cell of [...row.childNodes].filter((node) => node.nodeType === 1 &&
      /^(covered-)?table-cell$/.test(node.localName))) {
      const times = Math.min(Number(attribute(cell, "number-columns-repeated") ?? 1), COLUMNS);
      const read = cellOf(cell);
      for (let i = 0; i < times; ++i) if (read && col + i < COLUMNS) cells.push({ col: col + i + 1, ...read });
      col += times;
    }
    for (let i = 0; i < repeated && cells.length > 0 && rows.length < ROWS; ++i) {
      rows.push({ number: number + i + 1, cells });
    }
    number += repeated;
  }
  return { sheet: attribute(first, "name"), sheets, rows };
}

const OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
// LibreOffice says that a formula's result is an error in a namespace of its own.
const CALC = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

function cellOf(cell) {
  const text = childrenOf(cell, "p").map(xmlText).join("\n");
  if (attribute(cell, "value-type", CALC) === "error") return { kind: "error", value: text };
  switch (attribute(cell, "value-type", OFFICE)) {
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

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import test from "node:test";
import { DOMParser } from "@xmldom/xmldom";
import { readWorkbook, sheetText, WorkbookRefused } from "./workbook.js";
import { readZip } from "./zip.js";

// Made by LibreOffice Calc from the flat files beside them, of typed cells:
// soffice --headless --convert-to xlsx entradas.fods, and to ods, and so for faltas.fods.
const sheet = (name) => new Uint8Array(readFileSync(new URL(`sheets/${name}`, import.meta.url)));
const words = (bytes) => new TextDecoder().decode(bytes);

test("a zip's stored and deflated entries are read; a damaged zip and a zip64 are refused", async () => {
  const ods = readZip(sheet("faltas.ods"));
  assert.equal(words(await ods.read("mimetype")), "application/vnd.oasis.opendocument.spreadsheet");
  assert.match(words(await ods.read("content.xml")), /table:name="Planilha1"/);
  const zip64 = sheet("faltas.xlsx");
  new DataView(zip64.buffer).setUint16(zip64.length - 22 + 10, 0xffff, true);
  for (const [bytes, why] of [[sheet("faltas.xlsx").slice(0, 4000), /danificado/], [zip64, /zip64/]]) {
    await assert.rejects(readWorkbook(bytes, DOMParser),
      (error) => error instanceof WorkbookRefused && why.test(error.message));
  }
});

test("each format's cells are judged by their own type, never by how they are shown", async () => {
  const nines = Array(8).fill(9).join("\t");
  for (const format of ["xlsx", "ods"]) {
    const { sheet: name, rows } = await readWorkbook(sheet(`entradas.${format}`), DOMParser);
    assert.equal(name, "Entradas");
    // A header; 1267 shown as 1,267, " 25 " as text, 5 shown as 000005; two empty rows.
    assert.deepEqual(sheetText(rows), { why: null, text: "Item\tPar A\tPar B\tItem 3 A\tItem 3 B\t" +
      `Item 4\tPar 5 A\tPar 5 B\n7\t10\t25\t3\t4\t12\t1267\t140\n8\t9\t4\t2\t-3\t0\t5\t6\n\n\n${nines}` });
    const faults = (await readWorkbook(sheet(`faltas.${format}`), DOMParser)).rows;
    assert.deepEqual(faults.map((row) => sheetText([faults[0], row]).why), [null,
      "a celula A2 e uma data (03/04/2024): digite os dois numeros em colunas separadas",
      "a celula B3 tem 12,5, que nao e um numero inteiro",
      "a celula C4 e uma hora (12:30), nao um numero inteiro",
      "a celula D5 tem o erro #DIV/0! da planilha, nao um numero",
      "a celula E6 tem um valor logico (VERDADEIRO), nao um numero",
      "a celula F7 tem seis, que nao e um numero inteiro",
      "a celula G8 esta vazia", null], format);
    assert.equal(sheetText(faults.slice(-1)).text.trim(), "1\t2\t3\t4\t5\t6\t7\t8\t9", "9 columns");
  }
});

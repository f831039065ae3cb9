import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import test from "node:test";
import { DOMParser } from "@xmldom/xmldom";
import { readWorkbook, sheetText, WorkbookRefused, workbookEntries } from "./workbook.js";
import { odsRows } from "./ods.js";
import { xlsxRows } from "./xlsx.js";
import { readZip } from "./zip.js";

// Made by LibreOffice Calc from the flat files beside them, of typed cells:
// soffice --headless --convert-to xlsx entradas.fods, and to ods, and so for faltas.fods and
// livro.fods.
const sheet = (name) => new Uint8Array(readFileSync(new URL(`sheets/${name}`, import.meta.url)));
const words = (bytes) => new TextDecoder().decode(bytes);

test("a zip's stored and deflated entries are read; a damaged zip, a zip64 and one too large are refused", async () => {
  const ods = readZip(sheet("faltas.ods"));
  assert.equal(words(await ods.read("mimetype")), "application/vnd.oasis.opendocument.spreadsheet");
  assert.match(words(await ods.read("content.xml")), /table:name="Planilha1"/);
  const zip64 = sheet("faltas.xlsx");
  new DataView(zip64.buffer).setUint16(zip64.length - 22 + 10, 0xffff, true);
  const large = sheet("faltas.ods");  // content.xml said to hold 5 MiB, in its central directory
  new DataView(large.buffer).setUint32(Buffer.from(large).lastIndexOf("content.xml") - 46 + 24, 5 << 20, true);
  for (const [bytes, why] of [[sheet("faltas.xlsx").slice(0, 4000), /danificado/], [zip64, /zip64/],
    [large, /grande demais: a pagina le dela ate 4 MiB/]]) {
    await assert.rejects(readWorkbook(bytes, DOMParser),
      (error) => error instanceof WorkbookRefused && why.test(error.message));
  }
});

test("a sheet's cells are written as the sheet shows their values, whatever their display", async () => {
  const row = (...cells) => cells.join("\t");
  const ones = [1, 2, 3, 4, 5, 6, 7, 8];
  for (const format of ["xlsx", "ods"]) {
    const book = sheet(`entradas.${format}`);
    const { sheet: name, sheets, rows } = await readWorkbook(book, DOMParser);
    assert.deepEqual([name, sheets], ["Entradas", ["Entradas", "Outra"]]);
    // A header; 1267 shown as 1,267, " 25 " as text, 5 shown as 000005; two empty rows.
    assert.equal(sheetText(rows), [row("Item", "Par A", "Par B", "Item 3 A", "Item 3 B", "Item 4",
      "Par 5 A", "Par 5 B"), row(7, 10, 25, 3, 4, 12, 1267, 140), row(8, 9, 4, 2, -3, 0, 5, 6), "", "",
    row(...Array(8).fill(9))].join("\n"));
    assert.equal(sheetText((await readWorkbook(book, DOMParser, 1)).rows), row(5, 6, 7, 8, 9, 10, 11, 12));
    // A date, a decimal, a time, an error, a boolean, a word, an empty cell; 9 columns.
    const shown = ["03/04/2024", "12,5", "12:30", "#DIV/0!", "VERDADEIRO", "seis", ""];
    assert.equal(sheetText((await readWorkbook(sheet(`faltas.${format}`), DOMParser)).rows),
      [row(...ones, ""), ...shown.map((cell, i) => row(...ones.map((one, j) => (j === i ? cell : one)), "")),
        row(...ones, 9)].join("\n"), format);
  }
});

test("a workbook opens on its first sheet of numbers, each row as wide as the sheet", async () => {
  // The program's rule stands in: rows that hold numbers.
  const ask = async (text) => ({ numbers: /\t\d/.test(text), converted: false, entries: "" });
  for (const format of ["xlsx", "ods"]) {
    const { sheet: name, index, text } = await workbookEntries(sheet(`livro.${format}`), DOMParser, ask);
    const lines = text.split("\n");
    assert.deepEqual([name, index, lines[1], lines[7]], ["Dados", 2, "C2\t20\t21\t22\t23\t24\t25\t26\t27",
      "C8\t80\t81\t82\t83\t84\t85\t86\t"], format);
  }
});

test("a formula with no value is written as its formula, and LibreOffice's logical values as words", async () => {
  const xml = (text) => new DOMParser().parseFromString(text, "application/xml");
  const xlsx = { "xl/workbook.xml": '<workbook><sheet name="F" id="r"/></workbook>',
    "xl/_rels/workbook.xml.rels": '<Relationships><Relationship Id="r" Target="f.xml"/></Relationships>',
    "xl/f.xml": '<worksheet><row r="1"><c r="A1"><v>1</v></c><c r="B1"><f>A1+1</f></c></row></worksheet>' };
  const ods = { "content.xml": '<t:table xmlns:t="t" xmlns:o="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' +
    't:name="F"><t:table-row><t:table-cell t:formula="of:=[.A1]+1"/><t:table-cell t:formula="of:=TRUE()" ' +
    'o:value-type="float" o:value="1"/></t:table-row></t:table>' };
  for (const [read, parts, want] of [[xlsxRows, xlsx, "1\t=A1+1"], [odsRows, ods, "=[.A1]+1\tVERDADEIRO"]]) {
    const { rows } = await read(async (path) => (parts[path] ? xml(parts[path]) : null), 0);
    assert.equal(sheetText(rows), want);
  }
});

test("a sheet's own limits, in both formats: what lies past them is refused, named", async () => {
  const xml = (text) => new DOMParser().parseFromString(text, "application/xml");
  const xlsx = (rows) => ({ "xl/workbook.xml": '<workbook><sheet name="F" id="r"/></workbook>',
    "xl/_rels/workbook.xml.rels": '<Relationships><Relationship Id="r" Target="f.xml"/></Relationships>',
    "xl/f.xml": `<worksheet>${rows}</worksheet>` });
  const ods = (rows) => ({ "content.xml": `<t:table xmlns:t="t" xmlns:o="urn:oasis:names:tc:opendocument:xmlns:office:1.0" t:name="F">${rows}</t:table>` });
  const one = (r, ref = `A${r}`) => `<row r="${r}"><c r="${ref}"><v>1</v></c></row>`;
  for (const [read, parts, why] of [
    [xlsxRows, xlsx(one(1048577)), /^a linha 1048577 da folha passa da ultima linha/],
    [xlsxRows, xlsx(one(5, "XFE5")), /^a celula XFE5 da folha passa da ultima coluna/],
    [xlsxRows, xlsx(one(5, "55")), /^a celula "55" da folha nao tem uma referencia/],
    [xlsxRows, xlsx(one(1) + one(1048576)), /^a celula A1048576 fica tao abaixo das outras/],
    [odsRows, ods('<t:table-row t:number-rows-repeated="600000"><t:table-cell o:value-type="float" ' +
      'o:value="1"/></t:table-row>'), /^a celula A524289 fica tao abaixo/],
  ]) {
    const parse = async (path) => (parts[path] ? xml(parts[path]) : null);
    await assert.rejects(read(parse, 0).then(({ rows }) => sheetText(rows)),
      (error) => error instanceof WorkbookRefused && why.test(error.message), String(why));
  }
});

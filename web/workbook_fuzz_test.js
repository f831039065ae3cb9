// The workbook readers on damaged files: the workbooks of sheets/, mutated (bytes changed, cut,
// removed and copied), must each be read, their rows made text, or be refused in the readers'
// own words, within a second. NSUICA_WORKBOOK_FUZZ_SEED replays a run, and
// NSUICA_WORKBOOK_FUZZ_SECONDS runs for so long instead of for 2,000 mutants.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import test from "node:test";
import { DOMParser } from "@xmldom/xmldom";
import { readWorkbook, sheetText, WorkbookRefused } from "./workbook.js";

const SEED = Number(process.env.NSUICA_WORKBOOK_FUZZ_SEED ?? 1);
const SECONDS = Number(process.env.NSUICA_WORKBOOK_FUZZ_SECONDS ?? 0);
// The parser's warnings on each damaged part would bury the test's own output.
class QuietParser extends DOMParser {
  constructor() {
    super({ onError: () => {} });
  }
}

test(`mutated workbooks are read or refused in words (seed ${SEED})`, { timeout: SECONDS * 1000 + 60000 }, async () => {
  const folder = new URL("sheets/", import.meta.url);
  const books = readdirSync(folder).filter((name) => /\.(xlsx|ods)$/.test(name))
    .map((name) => [name, [...readFileSync(new URL(name, folder))]]);
  let x = SEED >>> 0 || 1;  // xorshift32: the same mutants for a seed on every machine
  const random = (n) => ((x ^= x << 13), (x ^= x >>> 17), (x ^= x << 5), (x >>>= 0) % n);
  const end = Date.now() + SECONDS * 1000;
  for (let n = 0; SECONDS > 0 ? Date.now() < end : n < 2000; ++n) {
    const [name, bytes] = books[random(books.length)];
    let mutant = bytes;
    for (let edits = 1 + random(3); edits > 0; --edits) {
      const [at, size, from] = [random(mutant.length), 1 + random(random(2) ? 8 : 512), random(mutant.length)];
      const copied = [mutant.slice(0, at), mutant.slice(from, from + size), mutant.slice(at)];
      mutant = [() => mutant.map((byte, i) => (i >= at && i < at + size ? random(256) : byte)),
        () => mutant.slice(0, at), () => [...copied[0], ...mutant.slice(at + size)],
        () => copied.flat()][random(4)]();
    }
    const started = performance.now();
    try {
      sheetText((await readWorkbook(new Uint8Array(mutant), QuietParser, random(2))).rows);
    } catch (error) {
      assert.ok(error instanceof WorkbookRefused, `mutant ${n} of ${name}, seed ${SEED}: ${error?.stack}`);
    }
    assert.ok(performance.now() - started < 1000, `mutant ${n} of ${name}, seed ${SEED}: too slow`);
  }
});

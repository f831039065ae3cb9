// The workbook readers on damaged files: the workbooks of sheets/, each mutated many times
// (bytes changed, cut, removed and copied), must each be read, their rows made text, or be
// refused in the readers' own words, within a second. Any other exception is a fault.
// NSUICA_WORKBOOK_FUZZ_SEED replays a run; NSUICA_WORKBOOK_FUZZ_SECONDS runs for so long instead
// of a fixed count of mutants.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import test from "node:test";
import { DOMParser } from "@xmldom/xmldom";
import { readWorkbook, sheetText, WorkbookRefused } from "./workbook.js";

const SEED = Number(process.env.NSUICA_WORKBOOK_FUZZ_SEED ?? 1);
const SECONDS = Number(process.env.NSUICA_WORKBOOK_FUZZ_SECONDS ?? 0);
const MUTANTS = 2000;
const LONGEST = 1000;  // ms that one mutant may take
// The parser's warnings on each damaged part would bury the test's own output.
class QuietParser extends DOMParser {
  constructor() {
    super({ onError: () => {} });
  }
}

// xorshift32: the same mutants for the same seed, on every machine.
function randomOf(seed) {
  let x = seed >>> 0 || 1;
  return (n) => {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    return x % n;
  };
}

function mutant(bytes, random) {
  let out = bytes;
  for (let edits = 1 + random(3); edits > 0; --edits) {
    const at = random(out.length);
    const size = 1 + random(random(2) ? 8 : 512);
    const kind = random(4);
    if (kind === 0) {
      out = out.slice();
      for (let i = at; i < Math.min(at + size, out.length); ++i) out[i] = random(256);
    } else if (kind === 1) {
      out = out.slice(0, at);
    } else if (kind === 2) {
      out = new Uint8Array([...out.subarray(0, at), ...out.subarray(at + size)]);
    } else {
      const from = random(out.length);
      out = new Uint8Array([...out.subarray(0, at), ...out.subarray(from, from + size), ...out.subarray(at)]);
    }
  }
  return out;
}

test(`mutated workbooks are read or refused in words (seed ${SEED})`, {
  timeout: SECONDS * 1000 + 60000 }, async () => {
  const folder = new URL("sheets/", import.meta.url);
  const books = readdirSync(folder).filter((name) => /\.(xlsx|ods)$/.test(name))
    .map((name) => [name, new Uint8Array(readFileSync(new URL(name, folder)))]);
  const random = randomOf(SEED);
  const end = Date.now() + SECONDS * 1000;
  let n = 0;
  let read = 0;
  for (; SECONDS > 0 ? Date.now() < end : n < MUTANTS; ++n) {
    const [name, bytes] = books[random(books.length)];
    const bytesOf = mutant(bytes, random);
    const started = performance.now();
    try {
      sheetText((await readWorkbook(bytesOf, QuietParser, random(2))).rows);
      ++read;
    } catch (error) {
      if (!(error instanceof WorkbookRefused)) {
        assert.fail(`mutant ${n} of ${name}, seed ${SEED}: ${error?.stack ?? error}`);
      }
    }
    const took = performance.now() - started;
    assert.ok(took < LONGEST, `mutant ${n} of ${name}, seed ${SEED}: ${took.toFixed(0)} ms`);
  }
  console.log(`${n} mutants, ${read} of them read, seed ${SEED}`);
});

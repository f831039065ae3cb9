import assert from "node:assert/strict";
import test from "node:test";
import { lineAndColumn, placeOf } from "./places.js";

// Line 2 holds a tab, then characters of 2, 3 and 4 bytes (the last two UTF-16 units); line 3
// is empty; the text ends without a line break.
const TEXT = "ab\n\t\u00e9\u20ac\u{1F600}x\n\nz";

test("the program's line and byte column and the text's index name the same place", () => {
  for (const [line, column, start, end] of [
    [1, 1, 0, 1],
    [2, 1, 3, 4],  // the tab
    [2, 2, 4, 5],  // 2 bytes
    [2, 4, 5, 6],  // 3 bytes
    [2, 7, 6, 8],  // 4 bytes
    [2, 11, 8, 9],  // after them
    [2, 12, 9, 9],  // the end of a line
    [3, 1, 10, 10],  // an empty line
    [4, 2, 12, 12],  // the end of the text
  ]) {
    assert.deepEqual(placeOf(TEXT, line, column), [start, end], `line ${line}, column ${column}`);
    assert.deepEqual(lineAndColumn(TEXT, start), { line, column }, `index ${start}`);
  }
  assert.deepEqual(placeOf(TEXT, 2, 40), [9, 9], "past the end of a line");
  assert.deepEqual(placeOf(TEXT, 9, 1), [12, 12], "past the last line");
});

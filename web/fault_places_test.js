import assert from "node:assert/strict";
import test from "node:test";
import { faultPlaces, mapped } from "./fault_places.js";

// "1, 2x\n9, 4;5\n": a fault at the x (4 to 5), and an empty one at the end of line 2 (12).
test("a place moves with an edit that misses its characters, and is stale after one that reaches them", () => {
  const edit = (at, removed, inserted) => ({ at, removed, inserted });
  for (const [what, place, change, want] of [
    ["typed before it", [4, 5], edit(0, 0, 2), [6, 7]],
    ["a line end typed before it", [12, 12], edit(6, 0, 1), [13, 13]],
    ["a line end deleted before it", [12, 12], edit(5, 1, 0), [11, 11]],
    ["typed at its start", [4, 5], edit(4, 0, 1), [5, 6]],
    ["typed after it", [4, 5], edit(5, 0, 3), [4, 5]],
    ["deleted just before it", [4, 5], edit(3, 1, 0), [3, 4]],
    ["nothing changed", [12, 12], edit(12, 0, 0), [12, 12]],
    ["typed over", [4, 5], edit(4, 1, 1), [4, 5, "stale"]],
    ["deleted", [4, 5], edit(4, 1, 0), [4, 4, "stale"]],
    ["cut through, across a line end", [4, 5], edit(2, 6, 0), [2, 2, "stale"]],
    ["typed into an empty place", [12, 12], edit(12, 0, 1), [13, 13, "stale"]],
    ["its line end deleted", [12, 12], edit(12, 1, 0), [12, 12, "stale"]],
  ]) {
    const { start, end, stale } = mapped({ start: place[0], end: place[1], stale: false }, change);
    assert.deepEqual([start, end, ...(stale ? ["stale"] : [])], want, what);
  }
  // An edit and its undo: back where it was, or, where the edit made it stale, still stale.
  const undone = ({ at, removed, inserted }) => ({ at, removed: inserted, inserted: removed });
  for (const [change, want] of [[edit(1, 3, 0), [4, 5, false]], [edit(3, 3, 1), [3, 6, true]]]) {
    const there = mapped(mapped({ start: 4, end: 5, stale: false }, change), undone(change));
    assert.deepEqual([there.start, there.end, there.stale], want);
  }
});

test("F8 and the gutter go to the faults not edited since the check, round the end", () => {
  const places = faultPlaces();
  // At the x, the cell "9," and the ';', and where line 2 ends: the ',' typed over, within the cell.
  places.show([[1, 5, null], [2, 1, 2], [2, 5, null], [2, 7, null]].map(([line, column, size]) =>
    ({ line, column, size })), "1, 2x\n9, 4;5\n");
  assert.deepEqual([places.map({ at: 7, removed: 1, inserted: 3 }), places.edits()], [[1], 1]);
  assert.deepEqual(places.entries().map(({ start, end, stale, cell }) => [start, end, stale, cell]),
    [[4, 5, false, false], [6, 10, true, true], [12, 13, false, false], [14, 14, false, false]]);
  assert.deepEqual([places.next(4, false), places.next(14, false), places.next(13, true),
    places.next(4, true), places.within(6, 12), places.within(6, 13)], [2, 0, 2, 3, false, true]);
  places.map({ at: 0, removed: 16, inserted: 0 });
  assert.deepEqual([places.next(0, false), places.next(0, true)], [-1, -1]);
});

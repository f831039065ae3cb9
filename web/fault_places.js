// Where the faults that the program found stand in the text, kept once: a place is a stretch of
// the text, in offsets of the text as it stands, mapped through every edit as an editor maps
// its diagnostics. The list, F8, the marks, the gutter and the fault at the caret all read these
// places, so that none of them lags behind what was typed, however fast, until the next check.
import { placeIn, lineStarts } from "./places.js";

// `place` ({ start, end, stale }) mapped through an edit, `removed` characters at `at` giving
// way to `inserted` ones. A place that the edit does not reach moves with its characters. One
// whose own characters it reached (typed over, deleted, cut through, or typed into where the
// place is empty, as an empty cell is) is stale: what is there now is the next check's to say.
export function mapped(place, { at, removed, inserted }) {
  const { start, end, stale } = place;
  const past = at + removed;
  const shift = inserted - removed;
  if (removed === 0 && inserted === 0) return place;
  if (past < start || (past === start && start < end)) return { start: start + shift, end: end + shift, stale };
  if (at > end || (at === end && start < end)) return place;
  // Kept in order among the others: where the edit's own text is.
  const moved = (p, inside) => (p < at ? p : p >= past ? p + shift : inside);
  const from = moved(start, at);
  return { start: from, end: Math.max(from, moved(end, at + inserted)), stale: true };
}

// The record of the faults' places. Each entry is a fault as the program words it (`text`, the
// `swap` or the cells to `add` that mend it where there are) and its place: `start` to `end`, the characters to
// select, which for a sheet's cell are the whole cell, and for an empty one none; `cell` says
// which. Entries stay in the order of their places.
export function faultPlaces() {
  let entries = [];
  let edits = 0;  // edits mapped so far: a check asked before the last of them is for an older text

  // The faults that the program found in `text`, the text as it stands (./fault_list.js reads
  // them), at its lines and byte columns.
  function show(faults, text) {
    const starts = lineStarts(text);
    entries = faults.map(({ line, column, size, text: words, swap, add }) => {
      const [start, end] = placeIn(text, starts, line, column);
      const last = size === null ? end : placeIn(text, starts, line, column + size)[0];
      return { start, end: Math.max(start, last), stale: false, cell: size !== null, text: words, swap, add };
    });
  }

  // The text was edited: every place moves with it. Returns the indexes of the entries that
  // this edit made stale, in order.
  function map(edit) {
    ++edits;
    const staled = [];
    entries.forEach((entry, index) => {
      const { start, end, stale } = mapped(entry, edit);
      if (stale && !entry.stale) staled.push(index);
      Object.assign(entry, { start, end, stale });
    });
    return staled;
  }

  // The index of the first entry that starts at `at` or after it.
  function firstFrom(at) {
    let low = 0;
    let high = entries.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (entries[middle].start < at) low = middle + 1; else high = middle;
    }
    return low;
  }

  // The index of the live fault after the place `at`, or before it, round the end, as F8 and
  // Shift+F8 go in code editors; -1 where there is none.
  function next(at, backwards) {
    const live = (index) => !entries[index].stale;
    if (backwards) {
      for (let i = firstFrom(at) - 1; i >= 0; --i) if (live(i)) return i;
      for (let i = entries.length - 1; i >= 0; --i) if (live(i)) return i;
      return -1;
    }
    for (let i = firstFrom(at + 1); i < entries.length; ++i) if (live(i)) return i;
    for (let i = 0; i < entries.length; ++i) if (live(i)) return i;
    return -1;
  }

  // Whether a live fault starts within `from` to `to`, `to` left out.
  function within(from, to) {
    for (let i = firstFrom(from); i < entries.length && entries[i].start < to; ++i) {
      if (!entries[i].stale) return true;
    }
    return false;
  }

  return { show, map, next, within, firstFrom, entries: () => entries, edits: () => edits };
}

// Drafts: every unsaved text kept in the browser, so that a crash, a reload or a closed tab
// loses nothing. This module holds the decisions alone, as plain data with the time passed in:
// when the draft of the open text is written or deleted, which drafts are offered back, and
// which one is of a file chosen again. Where drafts are kept is ./draft_store.js.

export const SETTLE = 1000;  // ms after the last change before its draft is written

// The open text's keeper: `clean` is the text as it was opened or last saved (null where it is
// not known: a recovered text is unsaved whatever it holds), `kept` the text of its draft
// (null: none), `pending` whether a change waits to be kept, made last at `last`.
export function createKeeper(clean, kept = null) {
  return { clean, kept, pending: false, last: 0 };
}

// The text changed at `now`. Its draft waits for the changes to settle.
export function changed(keeper, now) {
  keeper.pending = true;
  keeper.last = now;
}

// What to do with the draft at `now`, the text standing as `text`: "write" it, "delete" the
// draft, or null. `urgent` when the page is hidden or left: what waits is done at once.
export function due(keeper, text, now, urgent = false) {
  if (!keeper.pending || (!urgent && now - keeper.last < SETTLE)) return null;
  keeper.pending = false;
  if (text === keeper.clean) {
    if (keeper.kept === null) return null;
    keeper.kept = null;
    return "delete";
  }
  if (text === keeper.kept) return null;
  keeper.kept = text;
  return "write";
}

// The text was saved, standing as `text`: it has no draft any more.
export function saved(keeper, text) {
  keeper.clean = text;
  keeper.pending = false;
  const had = keeper.kept !== null;
  keeper.kept = null;
  return had ? "delete" : null;
}

// The drafts to offer, newest first: not those that a page open now is keeping (`held`, their
// keys).
export function offered(drafts, held) {
  return drafts.filter((draft) => !held.includes(draft.key))
    .sort((a, b) => b.written - a.written);
}

// The draft of a file chosen again, as it was when its text was opened: same name, size and
// time. Null where there is none.
export function draftOfFile(drafts, { name, size, lastModified }) {
  return drafts.find((draft) => draft.name === name && draft.size === size &&
    draft.modified === lastModified) ?? null;
}

// The editor's own undo history. A textarea's holds only what was typed, and the first change
// that a script makes ends it; this one holds both, so that one Ctrl+Z takes a swap back whole
// and the edits typed before it stay, in order. It is plain data: the text as the history last
// saw it, and the changes done and undone, each where it was made, what it took out, what it
// put in, and when. The caller says when, so that nothing here reads a clock.

export const TYPING = 1000;  // ms: keystrokes one after the other, closer than this, undone together
// Characters that the steps may hold, what they took out and what they put in, 32 MiB of
// them: a tab that ran out of memory would lose the text itself. Past it, the oldest go first.
export const HELD = 16 * 1024 * 1024;

export function createHistory(text, held = HELD) {
  return { text, done: [], undone: [], held };
}

// The oldest steps let go of, until what the steps hold is within the bound; the last step
// done stays, whatever it holds, so that it can always be undone.
function bound(history) {
  const size = (change) => change.removed.length + change.inserted.length;
  let total = [...history.done, ...history.undone].reduce((sum, change) => sum + size(change), 0);
  while (total > history.held && history.done.length > 1) total -= size(history.done.shift());
}

// What changed from `before` to `after`: the one stretch between what they share at either end.
export function changeOf(before, after, time) {
  const least = Math.min(before.length, after.length);
  let start = 0;
  while (start < least && before.charCodeAt(start) === after.charCodeAt(start)) ++start;
  let end = 0;
  while (end < least - start &&
    before.charCodeAt(before.length - 1 - end) === after.charCodeAt(after.length - 1 - end)) ++end;
  return { at: start, removed: before.slice(start, before.length - end),
    inserted: after.slice(start, after.length - end), time };
}

// The user typed, and the text now stands as `text`, at `now`: the change is joined to the one
// before when it goes on with it, letters typed one after the other, Backspace or Delete held.
// Returns what was typed, as the history's other steps do.
export function typed(history, text, now) {
  const change = changeOf(history.text, text, now);
  const replacement = { at: change.at, length: change.removed.length, text: change.inserted };
  history.text = text;
  history.undone = [];
  const last = history.done.at(-1);
  if (!last || now - last.time >= TYPING || !join(last, change)) history.done.push(change);
  bound(history);
  return replacement;
}

function join(last, change) {
  const erased = !change.inserted && !last.inserted;
  if (!change.removed && !last.removed && change.at === last.at + last.inserted.length) {
    last.inserted += change.inserted;
  } else if (erased && change.at + change.removed.length === last.at) {
    [last.at, last.removed] = [change.at, change.removed + last.removed];
  } else if (erased && change.at === last.at) {
    last.removed += change.removed;
  } else {
    return false;
  }
  last.time = change.time;
  return true;
}

// Each of these gives what the editor must do to its text, or null when there is nothing to do:
// put `text` in place of `length` characters at `at`.

// An edit that the page makes (a swap, Substituir todos), the text becoming `text`: one step,
// never joined with what is typed next.
export function edited(history, text) {
  const change = changeOf(history.text, text, -Infinity);
  history.done.push(change);
  history.undone = [];
  bound(history);
  return apply(history, change.at, change.removed.length, change.inserted);
}

export function undo(history) {
  const change = history.done.pop();
  if (!change) return null;
  history.undone.push(change);
  change.time = -Infinity;
  return apply(history, change.at, change.inserted.length, change.removed);
}

export function redo(history) {
  const change = history.undone.pop();
  if (!change) return null;
  history.done.push(change);
  return apply(history, change.at, change.removed.length, change.inserted);
}

function apply(history, at, length, text) {
  history.text = history.text.slice(0, at) + text + history.text.slice(at + length);
  return { at, length, text };
}

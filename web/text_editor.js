// The text of NSuica.in in its textarea, and the editor's own undo history of it. The program
// says where each fault is; the editor only shows the text and takes the user's edits, and the
// entry module has the program check the text again after each (`changed`).
import { bytesOf } from "./file_text.js";
import { createHistory, edited, redo, typed, undo } from "./history.js";

// `view` lays the text out (./geometry.js). `changed(now, note, edit)` is called after every
// edit: `now` for the page's own, to be checked at once, with `note` saying what it did; `edit`
// says where it was made, `removed` characters at `at` giving way to `inserted` ones.
// `next(at, backwards)` takes the user to the fault after or before the place `at`, and says
// whether there was one.
export function textEditor(area, view, { systemBreak, changed, next }) {
  // How the file's lines end, and whether it has a byte-order mark: a new text's lines end as
  // `systemBreak`, those of the system the browser runs on.
  let file = { lineBreak: systemBreak, bom: false };
  let history = createHistory(area.value);

  // Puts an opened file's text (./file_text.js) in the editor, ready for edits, the caret at
  // its start: a browser leaves it at the end of a text that a script gave it.
  function open(opened) {
    file = { lineBreak: opened.lineBreak, bom: opened.bom };
    area.value = opened.text;
    history = createHistory(area.value);
    area.disabled = false;
    area.setSelectionRange(0, 0);
    [area.scrollTop, area.scrollLeft] = [0, 0];
    view.countLines();
  }

  // Leaves the editor empty and closed.
  function close() {
    area.value = "";
    history = createHistory(area.value);
    area.disabled = true;
    view.countLines();
  }

  // Selects from `start` to `end` and brings it into view, with the focus in the text.
  function select(start, end) {
    area.focus();
    area.setSelectionRange(start, end);
    view.reveal(start);
  }

  // What the history says to do: `text` in place of `length` characters at `at`, and the
  // caret after it.
  function replace(replacement, note = "") {
    if (replacement === null) return;
    const { at, length, text } = replacement;
    area.setRangeText(text, at, at + length);
    area.setSelectionRange(at + text.length, at + text.length);
    view.countLines();
    view.reveal(at);
    changed(true, note, { at, removed: length, inserted: text.length });
  }

  // An edit that the page makes (a swap, Substituir todos): the text becomes `text`, in one
  // step of the history; `note` says what it did.
  function edit(text, note) {
    replace(edited(history, text), note);
  }

  // Undone and done again from the page's history alone, whether by keys or by a menu.
  area.addEventListener("beforeinput", (event) => {
    const undoing = event.inputType === "historyUndo";
    if (!event.cancelable || (!undoing && event.inputType !== "historyRedo")) return;
    event.preventDefault();
    replace(undoing ? undo(history) : redo(history));
  });

  // F8 and Shift+F8 go to the next and the previous fault, as in code editors, round the end.
  area.addEventListener("keydown", (event) => {
    const key = event.key.toLowerCase();
    const command = (event.ctrlKey || event.metaKey) && !event.altKey &&
      { z: event.shiftKey ? redo : undo, y: event.ctrlKey && redo }[key];
    if (command) {
      event.preventDefault();
      replace(command(history));
      return;
    }
    if (event.key === "F8" && next(area.selectionStart, event.shiftKey)) event.preventDefault();
  });

  area.addEventListener("input", () => {
    const { at, length, text } = typed(history, area.value, performance.now());
    view.countLines();
    changed(false, "", { at, removed: length, inserted: text.length });
  });

  return { open, close, select, edit, value: () => area.value,
    bytes: () => bytesOf(area.value, file) };
}

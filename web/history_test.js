import assert from "node:assert/strict";
import test from "node:test";
import { TYPING, changeOf, createHistory, edited, redo, typed, undo } from "./history.js";

// Carries out what the history says, as the editor does to its textarea, until it has nothing
// left to do: the texts after each step.
function all(step, history) {
  const texts = [];
  for (let text = history.text, r; (r = step(history));) {
    text = text.slice(0, r.at) + r.text + text.slice(r.at + r.length);
    assert.equal(history.text, text);
    texts.push(text);
  }
  return texts;
}

test("typing is undone a step at a time, keystrokes closer than TYPING joined", () => {
  for (const [what, start, steps, undone] of [
    ["letters typed", "", [["1", 0], ["1,", 500], ["1, 2", 1499]], [""]],
    ["a pause", "", [["1", 0], ["12", TYPING]], ["1", ""]],
    ["Backspace held", "abc", [["ab", 0], ["a", 10], ["", 20]], ["abc"]],
    ["Delete held", "abc", [["bc", 0], ["c", 10]], ["abc"]],
    ["typed elsewhere", "ab", [["xab", 0], ["xaby", 10]], ["xab", "ab"]],
    ["typed, then erased", "a", [["ab", 0], ["a", 10]], ["ab", "a"]],
  ]) {
    const history = createHistory(start);
    for (const [text, time] of steps) typed(history, text, time);
    assert.deepEqual(all(undo, history), undone, what);
  }
});

test("a page's edit is one step of its own, undone and redone whole", () => {
  const history = createHistory("7 ; 1;");
  typed(history, "7 ; 12;", 0);
  assert.deepEqual(edited(history, "7 , 12,"), { at: 2, length: 5, text: ", 12," });
  typed(history, "7 , 123,", 1);
  assert.deepEqual(all(undo, history), ["7 , 12,", "7 ; 12;", "7 ; 1;"]);
  assert.deepEqual(all(redo, history), ["7 ; 12;", "7 , 12,", "7 , 123,"]);
  undo(history);
  typed(history, "7 , 124,", 2);
  assert.equal(redo(history), null, "typing forgets what was undone");
});

test("a change is the one stretch between what the texts share at either end", () => {
  for (const [before, after, at, removed, inserted] of [
    ["1, 2-3", "1; 2-3", 1, ",", ";"],
    ["aaa", "aaaa", 3, "", "a"],
    ["abc", "", 0, "abc", ""],
  ]) {
    assert.deepEqual(changeOf(before, after, 5), { at, removed, inserted, time: 5 }, before);
  }
});

test("past its bound, the oldest steps go first, and the last one done always stays", () => {
  const history = createHistory("", 10);
  edited(history, "aaaa");
  typed(history, "aaaab", 0);
  edited(history, "cccccc");  // 11 characters alone
  assert.deepEqual(all(undo, structuredClone(history)), ["aaaab"]);
  typed(history, "ccccccd", 5000);
  assert.deepEqual(all(undo, history), ["cccccc"]);
});

import assert from "node:assert/strict";
import test from "node:test";
import { SETTLE, changed, createKeeper, draftOfFile, due, offered, saved } from "./drafts.js";

test("a draft is written once changes settle, and deleted once the text is clean again", () => {
  const keeper = createKeeper("1, 2-3");
  assert.equal(due(keeper, "1, 2-3", 5000), null, "opened, not edited");
  changed(keeper, 0);
  assert.equal(due(keeper, "1, 2-34", SETTLE - 1), null, "not settled");
  assert.equal(due(keeper, "1, 2-34", SETTLE), "write");
  changed(keeper, 4000);
  assert.equal(due(keeper, "1, 2-34", 4000, true), null, "the same text, when the page is hidden");
  changed(keeper, 4000);
  assert.equal(due(keeper, "1, 2-3", 4001, true), "delete", "undone to what was opened");
  changed(keeper, 5000);
  assert.equal(due(keeper, "1, 2-3", 9000), null, "clean, with no draft");
  changed(keeper, 6000);
  assert.equal(due(keeper, "x", 7000), "write");
  assert.equal(saved(keeper, "x"), "delete");
  changed(keeper, 8000);
  assert.equal(due(keeper, "x", 9000), null, "as saved");
  assert.equal(due(createKeeper(null, "y"), "y", 0, true), null, "a recovered text, not edited");
});

test("drafts offered newest first but those that a page keeps; a file's own by name, size, time", () => {
  const draft = (key, written, name, modified) => ({ key, written, name, size: 3, modified });
  const drafts = [draft("a", 1, "NSuica.in", 7), draft("b", 3, "NSuica.in", 8), draft("c", 2, "x", 7)];
  assert.deepEqual(offered(drafts, ["c"]).map((each) => each.key), ["b", "a"]);
  const file = { name: "NSuica.in", size: 3, lastModified: 7 };
  assert.equal(draftOfFile(drafts, file)?.key, "a");
  for (const differs of [{ name: "n.in" }, { size: 4 }, { lastModified: 9 }])
    assert.equal(draftOfFile(drafts, { ...file, ...differs }), null, Object.keys(differs)[0]);
});

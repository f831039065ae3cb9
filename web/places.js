// Places in the editor's text, and where the program says they are: it counts lines from 1,
// and columns from 1 in bytes of UTF-8, while the text is indexed in UTF-16 code units.

// The bytes that a character takes in UTF-8.
export function utf8Size(code) {
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Where line `line`, column `column` of the program stands in `text`: the start and end of the
// character there, or twice the place where a line or the text ends.
export function placeOf(text, line, column) {
  let at = 0;
  for (let n = 1; n < line && at >= 0; ++n) at = text.indexOf("\n", at) + 1 || -1;
  if (at < 0) return [text.length, text.length];
  for (let bytes = column - 1; bytes > 0 && at < text.length && text[at] !== "\n";) {
    const code = text.codePointAt(at);
    bytes -= utf8Size(code);
    at += code > 0xFFFF ? 2 : 1;
  }
  if (at >= text.length || text[at] === "\n") return [at, at];
  return [at, at + (text.codePointAt(at) > 0xFFFF ? 2 : 1)];
}

// The line and column, as the program counts them, of the place `at` in `text`.
export function lineAndColumn(text, at) {
  let line = 1;
  for (let i = text.indexOf("\n"); i >= 0 && i < at; i = text.indexOf("\n", i + 1)) ++line;
  const start = text.lastIndexOf("\n", at - 1) + 1;
  return { line, column: new TextEncoder().encode(text.slice(start, at)).length + 1 };
}

export function lineCount(text) {
  let lines = 1;
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) ++lines;
  return lines;
}

// The line of `text` up to `at`, its tabs as the spaces to their stops, as it is laid out.
export function laidOut(text, at) {
  let before = "";
  for (const c of text.slice(text.lastIndexOf("\n", at - 1) + 1, at)) {
    before += c === "\t" ? " ".repeat(8 - (before.length % 8)) : c;
  }
  return before;
}

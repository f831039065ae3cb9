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
  return at < 0 ? [text.length, text.length] : placeInLine(text, at, column);
}

// The same, given where the line starts: `starts` (lineStarts) maps the lines at once.
export function placeIn(text, starts, line, column) {
  return line > starts.length ? [text.length, text.length] : placeInLine(text, starts[line - 1], column);
}

function placeInLine(text, at, column) {
  for (let bytes = column - 1; bytes > 0 && at < text.length && text[at] !== "\n";) {
    const code = text.codePointAt(at);
    bytes -= utf8Size(code);
    at += code > 0xFFFF ? 2 : 1;
  }
  if (at >= text.length || text[at] === "\n") return [at, at];
  return [at, at + (text.codePointAt(at) > 0xFFFF ? 2 : 1)];
}

// Where each line of `text` starts, in order.
export function lineStarts(text) {
  const starts = [0];
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) starts.push(at + 1);
  return starts;
}

// The index in `starts` of the line that holds the place `at`.
export function lineIndex(starts, at) {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle] <= at) low = middle; else high = middle - 1;
  }
  return low;
}

// The line and column, as the program counts them, of the place `at` in `text`.
export function lineAndColumn(text, at) {
  let line = 1;
  for (let i = text.indexOf("\n"); i >= 0 && i < at; i = text.indexOf("\n", i + 1)) ++line;
  const start = text.lastIndexOf("\n", at - 1) + 1;
  return { line, column: new TextEncoder().encode(text.slice(start, at)).length + 1 };
}

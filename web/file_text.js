// A file's bytes and the editor's text, each made from the other, so that a file saved with no
// edit is the bytes it was opened as. A textarea turns every line break into "\n", and
// TextDecoder drops a byte-order mark: both are noted when a file is opened, and put back when
// it is saved.

export const BREAK_NAMES = { "\r\n": "CR LF, como no Windows", "\n": "LF, como no Linux e no Mac",
  "\r": "CR, como nos Macs antigos" };

// The text of a file's bytes, with how its lines end (`systemBreak` where it has none), or null
// when the editor could not give the same bytes back: a file that is not UTF-8, or that holds a
// NUL (UTF-16 or UTF-32 without a byte-order mark).
export function textOf(bytes, systemBreak) {
  let text;
  try {
    text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return null;
  }
  if (text.includes("\0")) return null;
  const bom = text.startsWith("\uFEFF");
  if (bom) text = text.slice(1);
  const breaks = { "\r\n": 0, "\n": 0, "\r": 0 };
  for (const [found] of text.matchAll(/\r\n|\n|\r/g)) ++breaks[found];
  const kinds = Object.keys(breaks).filter((kind) => breaks[kind] > 0);
  const most = kinds.sort((a, b) => breaks[b] - breaks[a])[0] ?? systemBreak;
  return { text: text.replace(/\r\n?/g, "\n"), bom, lineBreak: most, mixed: kinds.length > 1 };
}

// The editor's text as the file to save and to check: its own line breaks, its mark, in UTF-8.
export function bytesOf(text, { lineBreak, bom }) {
  const lines = lineBreak === "\n" ? text : text.replaceAll("\n", lineBreak);
  return new TextEncoder().encode((bom ? "\uFEFF" : "") + lines).buffer;
}

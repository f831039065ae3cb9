// Where the text's lines and columns stand on the screen: the gutter of line numbers beside the
// textarea, and bringing a place of the text into view.
import { lineIndex, lineStarts } from "./places.js";

export function geometry(editor, margin) {
  const marginLines = margin.appendChild(document.createElement("div"));
  const measure = document.createElement("canvas").getContext("2d");
  let starts = [0];  // where each line of the text starts, made again after each edit
  let faulty = () => false;

  // The gutter is as wide as the number of the text's last line.
  function countLines() {
    starts = lineStarts(editor.value);
    margin.style.minWidth = `${String(starts.length).length + 1}ch`;
    drawGutter();
  }

  // The gutter holds the numbers of the lines in view alone, moved as the text scrolls: a file
  // of many lines costs no more than one screenful.
  function drawGutter() {
    const { height } = metrics();
    const first = Math.floor(editor.scrollTop / height);
    const shown = Math.min(starts.length - first, Math.ceil(editor.clientHeight / height) + 1);
    const rows = [];
    for (let n = first + 1; n <= first + shown; ++n) {
      const row = document.createElement("div");
      row.textContent = String(n);
      if (faulty(starts[n - 1], n < starts.length ? starts[n] : Infinity)) row.className = "erro";
      rows.push(row);
    }
    marginLines.replaceChildren(...rows);
    marginLines.style.transform = `translateY(${first * height - editor.scrollTop}px)`;
  }

  // The lines that hold a fault are marked in the gutter: `within(from, to)` says whether one
  // starts from the place `from` of the text to `to`, left out.
  function markLines(within) {
    faulty = within;
    drawGutter();
  }

  // The height of a line, and where the text starts inside the textarea's scrolled box. Read
  // again only when the textarea changes size: read at each step of a scroll, after the gutter
  // and the marks were drawn for the step before, it made the browser lay them out again at
  // once, which held the scroll's frames (BENCHMARKS.md).
  let known = null;
  function metrics() {
    if (known) return known;
    const style = getComputedStyle(editor);
    measure.font = `${style.fontSize} ${style.fontFamily}`;
    known = { height: parseFloat(style.lineHeight), left: parseFloat(style.paddingLeft),
      top: parseFloat(style.paddingTop) };
    return known;
  }

  // How far along its line, which starts at `start`, the place `at` of `text` is laid out, and
  // how wide the character there is (one digit's width where a line ends). A tab reaches the
  // next stop of 8 spaces, as the textarea's tab-size says; the canvas measures the rest with
  // the textarea's font, so that a character of any width is laid out as the textarea does.
  // Call metrics() first: it sets the canvas's font.
  function across(text, start, at) {
    const stop = 8 * measure.measureText(" ").width;
    let x = 0;
    let from = start;
    for (let tab = text.indexOf("\t", from); tab >= 0 && tab < at; tab = text.indexOf("\t", from)) {
      x += measure.measureText(text.slice(from, tab)).width;
      x = (Math.floor(x / stop + 1e-6) + 1) * stop;
      from = tab + 1;
    }
    x += measure.measureText(text.slice(from, at)).width;
    const character = text.codePointAt(at);
    if (character === 0x09) return { x, width: (Math.floor(x / stop + 1e-6) + 1) * stop - x };
    const shown = at >= text.length || character === 0x0A ? "0" : String.fromCodePoint(character);
    return { x, width: measure.measureText(shown).width };
  }

  // Brings the place `at` of the text into view, down and sideways, with some of its line
  // before it: not every engine scrolls a textarea sideways to its selection.
  function reveal(at) {
    const text = editor.value;
    const { height, left } = metrics();
    const y = lineIndex(starts, at) * height;
    if (y < editor.scrollTop || y + height > editor.scrollTop + editor.clientHeight) {
      editor.scrollTop = Math.max(0, y - editor.clientHeight / 2);
    }
    const x = left + across(text, text.lastIndexOf("\n", at - 1) + 1, at).x;
    const lead = measure.measureText("0000000000").width;
    if (x - lead < editor.scrollLeft || x + lead > editor.scrollLeft + editor.clientWidth) {
      editor.scrollLeft = Math.max(0, x - editor.clientWidth / 3);
    }
  }

  editor.addEventListener("scroll", drawGutter);
  new ResizeObserver(() => {
    known = null;
    drawGutter();
  }).observe(editor);
  return { countLines, markLines, reveal, metrics, across, starts: () => starts };
}

// Scrolls the window as little as it takes to show every one of `boxes` whole, where they fit
// in it together; where they do not, as much of them as fits from their top.
export function showTogether(...boxes) {
  const rects = boxes.filter((box) => box).map((box) => box.getBoundingClientRect());
  const top = Math.min(...rects.map((rect) => rect.top));
  const bottom = Math.max(...rects.map((rect) => rect.bottom));
  if (bottom > innerHeight) scrollBy(0, Math.min(bottom - innerHeight, top));
  else if (top < 0) scrollBy(0, top);
}

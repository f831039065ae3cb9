// Where the text's lines and columns stand on the screen: the gutter of line numbers beside the
// textarea, and bringing a place of the text into view.
import { laidOut, lineAndColumn, lineCount } from "./places.js";

export function geometry(editor, margin) {
  const marginLines = margin.appendChild(document.createElement("div"));
  const measure = document.createElement("canvas").getContext("2d");
  let lines = 1;
  let faultLines = new Set();

  // The gutter is as wide as the number of the text's last line.
  function countLines() {
    lines = lineCount(editor.value);
    margin.style.minWidth = `${String(lines).length + 1}ch`;
    drawGutter();
  }

  // The gutter holds the numbers of the lines in view alone, moved as the text scrolls: a file
  // of many lines costs no more than one screenful.
  function drawGutter() {
    const height = parseFloat(getComputedStyle(editor).lineHeight);
    const first = Math.floor(editor.scrollTop / height);
    const shown = Math.min(lines - first, Math.ceil(editor.clientHeight / height) + 1);
    const rows = [];
    for (let n = first + 1; n <= first + shown; ++n) {
      const row = document.createElement("div");
      row.textContent = String(n);
      if (faultLines.has(n)) row.className = "erro";
      rows.push(row);
    }
    marginLines.replaceChildren(...rows);
    marginLines.style.transform = `translateY(${first * height - editor.scrollTop}px)`;
  }

  // The numbers of the lines that hold a fault, marked in the gutter.
  function markLines(numbers) {
    faultLines = numbers;
    drawGutter();
  }

  // Brings the place `at` of the text into view, down and sideways, with some of its line
  // before it: not every engine scrolls a textarea sideways to its selection.
  function reveal(at) {
    const text = editor.value;
    const style = getComputedStyle(editor);
    const height = parseFloat(style.lineHeight);
    const y = (lineAndColumn(text, at).line - 1) * height;
    if (y < editor.scrollTop || y + height > editor.scrollTop + editor.clientHeight) {
      editor.scrollTop = Math.max(0, y - editor.clientHeight / 2);
    }
    measure.font = `${style.fontSize} ${style.fontFamily}`;
    const x = parseFloat(style.paddingLeft) + measure.measureText(laidOut(text, at)).width;
    const lead = measure.measureText("0000000000").width;
    if (x - lead < editor.scrollLeft || x + lead > editor.scrollLeft + editor.clientWidth) {
      editor.scrollLeft = Math.max(0, x - editor.clientWidth / 3);
    }
  }

  editor.addEventListener("scroll", drawGutter);
  new ResizeObserver(drawGutter).observe(editor);
  return { countLines, markLines, reveal };
}

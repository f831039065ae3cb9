// The faults seen where they are: a bar under each faulty character of the lines in view, on a
// layer over the textarea that follows its scroll, and the fault at the caret said in the
// program's words just under the text. The places are the record's (./fault_places.js), which
// every edit maps: this only draws them, and draws none that an edit made stale.
import { lineIndex } from "./places.js";

// Marks drawn at once, whatever the file: a screenful of the densest text holds fewer.
const MARKS_AT_MOST = 200;
const BAR = 3;  // px: the mark's height, at the bottom of its line

// `layer` lies over `area`, the textarea, and `here` is where the fault at the caret is said;
// `view` is the text's geometry (./geometry.js), `places` the faults' places.
export function faultMarks(layer, here, area, view, places) {
  let measured = new Map();  // of a place's offset: where it is laid out, kept until an edit

  // The places as a check made them: said at the caret, and drawn.
  function show() {
    place();  // the gutter may have grown with the text's last line number
    moved();
    caret(true);
  }

  // The places moved with an edit: what was measured no longer holds.
  function moved() {
    measured = new Map();
    draw();
  }

  // The layer is the size of the textarea's inside, so that no mark covers its scroll bars.
  function place() {
    Object.assign(layer.style, { left: `${area.offsetLeft + area.clientLeft}px`,
      top: `${area.offsetTop + area.clientTop}px`, width: `${area.clientWidth}px`,
      height: `${area.clientHeight}px` });
  }

  // Draws the marks of the lines in view. Called as the textarea scrolls, in the same frame; it
  // reads no size from the page, which would have the browser lay it out again at once.
  function draw() {
    const entries = places.entries();
    if (entries.length === 0) {
      layer.replaceChildren();
      return;
    }
    const text = area.value;
    const starts = view.starts();
    const { height, left, top } = view.metrics();
    const first = Math.max(0, Math.floor((area.scrollTop - top) / height));
    const last = Math.ceil((area.scrollTop + parseFloat(layer.style.height) - top) / height);
    const end = last < starts.length ? starts[last] : Infinity;
    const marks = [];
    for (let i = places.firstFrom(starts[Math.min(first, starts.length - 1)]);
      i < entries.length && entries[i].start < end && marks.length < MARKS_AT_MOST; ++i) {
      const { start, end: to, stale, cell } = entries[i];
      if (stale) continue;
      const line = lineIndex(starts, start);
      const across = (at) => measured.get(at) ?? measured.set(at, view.across(text, starts[line], at)).get(at);
      const { x } = across(start);
      const width = cell && to > start ? across(to).x - x : across(start).width;
      const mark = document.createElement("div");
      // Where the mark stands now, as the program counts lines and columns.
      mark.dataset.linha = line + 1;
      mark.dataset.coluna = new TextEncoder().encode(text.slice(starts[line], start)).length + 1;
      mark.style.cssText = `left: ${left + x - area.scrollLeft}px; width: ${width}px; ` +
        `top: ${top + (line + 1) * height - BAR - area.scrollTop}px; height: ${BAR}px`;
      marks.push(mark);
    }
    layer.replaceChildren(...marks);
  }

  // The live fault whose characters the caret stands on, or null: of two at one place, the
  // first listed.
  function faultAt(at) {
    const entries = places.entries();
    let i = places.firstFrom(at + 1) - 1;
    while (i >= 0 && entries[i].stale) --i;
    while (i > 0 && !entries[i - 1].stale && entries[i - 1].start === entries[i].start) --i;
    if (i < 0) return null;
    const { start, end } = entries[i];
    return at < Math.max(end, start + 1) ? entries[i] : null;
  }

  // Says the fault at the caret under the text. A screen reader hears it once, when the caret
  // comes onto the fault; `quiet` where the page says it already, or the caret did not move.
  function caret(quiet = false) {
    const fault = area.disabled ? null : faultAt(area.selectionStart);
    const words = fault ? fault.text : "";
    if (words === here.textContent) return;
    here.setAttribute("aria-live", quiet ? "off" : "polite");
    here.textContent = words;
  }

  area.addEventListener("scroll", draw);
  new ResizeObserver(() => {
    place();
    draw();
  }).observe(area);
  place();
  for (const event of ["keyup", "pointerup", "focus", "select"]) {
    area.addEventListener(event, () => caret());
  }
  document.addEventListener("selectionchange", () => {
    if (document.activeElement === area) caret();
  });
  return { show, moved, caret };
}

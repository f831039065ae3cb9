// The faults seen where they are: a bar under each faulty character of the lines in view, on a
// layer over the textarea that follows its scroll, and the fault at the caret said in the
// program's words just under the text. The program says where each fault is; this only
// shows it, and moves a mark with its character when the text is edited until the program has
// checked the text again.
import { lineIndex, lineStarts, placeIn } from "./places.js";

// Marks drawn at once, whatever the file: a screenful of the densest text holds fewer.
const MARKS_AT_MOST = 200;
const BAR = 3;  // px: the mark's height, at the bottom of its line

// `layer` lies over `area`, the textarea, and `here` is where the fault at the caret is said;
// `view` is the text's geometry (./geometry.js).
export function faultMarks(layer, here, area, view) {
  // Each fault where it stands in the text: `start` and `end` are indexes of the text, in
  // order, so that those of the lines in view are found by halving.
  let anchors = [];
  let starts = [0];  // where each line of the text starts, made again after an edit
  let measured = new Map();  // of an anchor's start: where it is laid out, kept until an edit

  // The faults of the text as it is now, from the program's check of it.
  function show(faults) {
    place();  // the gutter may have grown with the text's last line number
    const text = area.value;
    starts = lineStarts(text);
    measured = new Map();
    anchors = faults.map((fault) => {
      const [start, end] = placeIn(text, starts, fault.line, fault.column);
      // A sheet's cell is marked whole, under all its characters.
      const whole = fault.size > 0 ? placeIn(text, starts, fault.line, fault.column + fault.size)[0] : end;
      return { start, end: Math.max(end, whole), fault };
    });
    draw();
    caret(true);
  }

  // The text was edited: `removed` characters at `at` gave way to `inserted` ones. A mark after
  // the edit moves with its character; one within it stays at its start.
  function moved({ at, removed, inserted }) {
    for (const anchor of anchors) {
      if (anchor.start >= at + removed) {
        anchor.start += inserted - removed;
        anchor.end += inserted - removed;
      } else if (anchor.end > at || anchor.start > at) {
        anchor.end = at + Math.min(inserted, anchor.end - anchor.start);
        anchor.start = at;
      }
    }
    starts = lineStarts(area.value);
    measured = new Map();
    draw();
  }

  // The first anchor that starts at `at` or after it.
  function firstFrom(at) {
    let low = 0;
    let high = anchors.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (anchors[middle].start < at) low = middle + 1; else high = middle;
    }
    return low;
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
    if (anchors.length === 0) {
      layer.replaceChildren();
      return;
    }
    const text = area.value;
    const { height, left, top } = view.metrics();
    const first = Math.max(0, Math.floor((area.scrollTop - top) / height));
    const last = Math.ceil((area.scrollTop + parseFloat(layer.style.height) - top) / height);
    const end = last < starts.length ? starts[last] : Infinity;
    const marks = [];
    for (let i = firstFrom(starts[Math.min(first, starts.length - 1)]);
      i < anchors.length && anchors[i].start < end && marks.length < MARKS_AT_MOST; ++i) {
      const { start, end, fault } = anchors[i];
      const line = lineIndex(starts, start);
      const across = (at) => measured.get(at) ?? measured.set(at, view.across(text, starts[line], at)).get(at);
      const { x } = across(start);
      const width = fault.size > 0 && end > start ? across(end).x - x : across(start).width;
      const mark = document.createElement("div");
      mark.dataset.linha = fault.line;
      mark.dataset.coluna = fault.column;
      mark.style.cssText = `left: ${left + x - area.scrollLeft}px; width: ${width}px; ` +
        `top: ${top + (line + 1) * height - BAR - area.scrollTop}px; height: ${BAR}px`;
      marks.push(mark);
    }
    layer.replaceChildren(...marks);
  }

  // The fault whose character the caret stands on, or null.
  function faultAt(at) {
    const i = firstFrom(at + 1) - 1;
    if (i < 0) return null;
    const { start, end, fault } = anchors[firstFrom(anchors[i].start)];
    return at < Math.max(end, start + 1) ? fault : null;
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

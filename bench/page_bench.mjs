// The page in headless Chromium, opened from disk: how long from choosing a file to its
// result, and the longest that the page's main thread was held meanwhile (a timer that should
// fire every 5 ms measures the gaps). Runs the example ten times, then a file of 100 MB of
// random bytes once, whose output it checks against the native program's. Then the editor:
// in a file of 733 malformed entries, how long from the end of the pause after an edit to the
// marks, and the longest hold while 20 characters are typed; and the longest hold while a file
// of 1 MiB, every entry malformed, is opened, beside that of a bare textarea given its text,
// and the longest frame while its text is scrolled, beside that of a bare textarea; in 1 MiB of
// whole entries, the longest hold in the 2 s after a keystroke, in which the text is checked
// and its draft written, beside a bare textarea's keystroke; the same for a file of 1 MiB with
// a fault on each of its lines, and its list scrolled, and Substituir todos in it. Last, in
// 733 entries with ';' for ',', from the click on the swap to the result, five times, each
// undone by Ctrl+Z; the same for the conversion of 733 lines of a sheet saved as a file; and
// those entries copied as a sheet's rows; 733 rows of a sheet with 5 cells that are no
// integers, from the choice to their faults, and each mended; from choosing a workbook of 733 rows, xlsx or ods, to
// its entries checked.
//
// Usage: node bench/page_bench.mjs PAGE NATIVE_PROGRAM   (after `npm ci` in tests/browser)
import { spawnSync } from "node:child_process";
import { randomFillSync } from "node:crypto";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(new URL("../tests/browser/", import.meta.url));
const puppeteer = require("puppeteer-core");
const [page, native] = process.argv.slice(2);
const folder = mkdtempSync(join(tmpdir(), "nsuica-bench-"));

const browser = await puppeteer.launch({ headless: true, executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-component-update"] });
const tab = await browser.newPage();
await tab.goto(pathToFileURL(resolve(page)).href);

async function timed(path) {
  await tab.evaluate(() => {
    const output = document.getElementById("saida");
    output.removeAttribute("data-status");
    const run = (window.bench = { held: 0 });
    document.getElementById("arquivo").addEventListener("change", () => {
      run.start = performance.now();
      let last = run.start;
      const tick = () => {
        const now = performance.now();
        run.held = Math.max(run.held, now - last);
        last = now;
        if (!output.dataset.status) run.timer = setTimeout(tick, 5);
      };
      tick();
    }, { once: true });
    new MutationObserver((_, observer) => {
      if (output.dataset.status) {
        run.end = performance.now();
        observer.disconnect();
      }
    }).observe(output, { attributes: true });
  });
  await (await tab.$("#arquivo")).uploadFile(path);
  await tab.waitForFunction(() => window.bench.end !== undefined, { timeout: 600000 });
  return tab.evaluate(() => ({ ms: window.bench.end - window.bench.start, held: window.bench.held,
    text: document.getElementById("saida").textContent }));
}

const example = join(folder, "NSuica.in");
writeFileSync(example, readFileSync(new URL("../examples/NSuica.in", import.meta.url)));
const times = [];
for (let i = 0; i < 10; ++i) times.push((await timed(example)).ms);
times.sort((a, b) => a - b);
console.log(`example: median ${times[5].toFixed(1)} ms, fastest ${times[0].toFixed(1)}, ` +
  `slowest ${times[9].toFixed(1)} ms over 10 runs`);

const big = join(folder, "aleatorio", "NSuica.in");
mkdirSync(join(folder, "aleatorio"));
const bytes = Buffer.alloc(100 * 1000 * 1000);
for (let at = 0; at < bytes.length; at += 65536) randomFillSync(bytes, at, Math.min(65536, bytes.length - at));
writeFileSync(big, bytes);
const shown = await timed(big);
const run = spawnSync(resolve(native), { cwd: join(folder, "aleatorio"), input: "", env: { LANG: "C.UTF-8" } });
console.log(`100 MB of random bytes: ${(shown.ms / 1000).toFixed(2)} s, main thread held at most ` +
  `${shown.held.toFixed(1)} ms; output ${shown.text === run.stdout.toString() ? "the same as" : "NOT the same as"} the native program's`);

// In the page: the longest gap between the firings of a 5 ms timer until `done()` holds, and
// whether the result of a run shows with every one of `n` faults listed.
await tab.evaluate(() => {
  window.held = (done) => new Promise((end) => {
    let last = performance.now();
    let held = 0;
    const tick = () => {
      const now = performance.now();
      held = Math.max(held, now - last);
      last = now;
      if (done()) end(held); else setTimeout(tick, 5);
    };
    tick();
  });
  window.listed = (n) => document.getElementById("saida").dataset.status !== undefined &&
    document.querySelectorAll("#erros li").length === n;
});

const malformed = (n, entry) => Array.from({ length: n }, (_, i) => entry(i + 1)).join("");
const edited = join(folder, "editado", "NSuica.in");
mkdirSync(join(folder, "editado"));
writeFileSync(edited, malformed(733, (k) => `${k}, 10-25,3-4,12,100;140\n`));
await (await tab.$("#arquivo")).uploadFile(edited);
await tab.waitForFunction(() => window.listed(733), { timeout: 60000 });
const checks = [];
for (let i = 0; i < 10; ++i) {
  // The end of the pause is when the page hands the text to the program's worker.
  await tab.evaluate(() => {
    const post = Worker.prototype.postMessage;
    const run = (window.bench = {});
    Worker.prototype.postMessage = function (...message) {
      Worker.prototype.postMessage = post;
      run.start = performance.now();
      post.apply(this, message);
      new MutationObserver((_, observer) => {
        if (!document.getElementById("saida").dataset.status) return;
        if (document.querySelectorAll("#erros li").length !== 733) return;
        run.end = performance.now();
        observer.disconnect();
      }).observe(document.body, { attributes: true, childList: true, subtree: true });
    };
  });
  await tab.focus("#texto");
  await tab.keyboard.press("End");
  await (i % 2 ? tab.keyboard.press("Backspace") : tab.keyboard.type(" "));
  await tab.waitForFunction(() => window.bench.end !== undefined, { timeout: 60000 });
  checks.push(await tab.evaluate(() => window.bench.end - window.bench.start));
}
checks.sort((a, b) => a - b);
console.log(`733 malformed entries, an edit: from the end of the pause to the marks, median ` +
  `${checks[5].toFixed(1)} ms, slowest ${checks[9].toFixed(1)} ms over 10 edits`);
// At the end of the first line: the entry there stays malformed, as before.
await tab.evaluate(() => document.getElementById("texto").setSelectionRange(23, 23));
await tab.evaluate(() => { window.typed = false; });
const typing = tab.evaluate(() => window.held(() => window.typed && window.listed(733)));
await tab.keyboard.type("abcdefghij0123456789", { delay: 50 });
await tab.evaluate(() => { window.typed = true; });
console.log(`typing 20 characters, one every 50 ms, into it, then its check: main thread held ` +
  `at most ${(await typing).toFixed(1)} ms`);

// About 20,000 entries of some 50 bytes, each malformed at its last separator, just under 1 MiB.
const large = join(folder, "grande", "NSuica.in");
mkdirSync(join(folder, "grande"));
const entry = (k) => `${k}, ${1000 + k}-${2500 + k},${300 + k}-${400 + k},${1200 + k},${10000 + k};${14000 + k}\n`;
let entries = 0;
for (let size = 0; size + entry(entries + 1).length < 1024 * 1024; size += entry(++entries).length);
writeFileSync(large, malformed(entries, entry));
// The edits above are not saved: the page asks before it opens another file.
tab.on("dialog", (dialog) => dialog.accept());
await tab.evaluate(() => { document.getElementById("saida").removeAttribute("data-status"); });
const opening = tab.evaluate((n) => window.held(() => window.listed(n)), entries);
await (await tab.$("#arquivo")).uploadFile(large);
const openHeld = await opening;
// The longest hold while a bare textarea is given the text of `path` and shows it.
const bare = (path) => tab.evaluate(async (text) => {
  const area = document.body.appendChild(document.createElement("textarea"));
  let shown = false;
  const holding = window.held(() => shown);
  area.value = text;
  requestAnimationFrame(() => requestAnimationFrame(() => { shown = true; }));
  const gap = await holding;
  area.remove();
  return gap;
}, readFileSync(path, "utf8"));
console.log(`${entries} malformed entries, ${readFileSync(large).length} bytes, opened: main ` +
  `thread held at most ${openHeld.toFixed(1)} ms; a bare textarea given the text, ` +
  `${(await bare(large)).toFixed(1)} ms`);
// Its text scrolled half a screen a frame, 120 frames: the longest frame, in the page (its
// gutter and its marks drawn at each step) and in a bare textarea of the same size and text.
const scrolled = await tab.evaluate(async () => {
  const frames = async (area) => {
    const frame = () => new Promise((done) => requestAnimationFrame(done));
    await frame();
    let [longest, last] = [0, await frame()];
    for (let i = 0; i < 120; ++i) {
      area.scrollTop += area.clientHeight / 2;
      const now = await frame();
      [longest, last] = [Math.max(longest, now - last), now];
    }
    return longest;
  };
  const text = document.getElementById("texto");
  const page = await frames(text);
  const bare = document.body.appendChild(document.createElement("textarea"));
  bare.setAttribute("wrap", "off");
  bare.style.cssText = `width: ${text.offsetWidth}px; height: ${text.offsetHeight}px`;
  bare.value = text.value;
  const alone = await frames(bare);
  bare.remove();
  return [page, alone, document.querySelectorAll("#marcas div").length];
});
console.log(`its text scrolled, 120 frames: the longest ${scrolled[0].toFixed(1)} ms, with ` +
  `${scrolled[2]} marks in view at the end; a bare textarea, ${scrolled[1].toFixed(1)} ms`);

// 1 MiB of whole entries, too many for the table (one fault): a keystroke, and the 2 s after,
// in which the text is checked and its draft written. The longest hold, in the page and in a
// bare textarea given the same text.
const whole = join(folder, "inteiro", "NSuica.in");
mkdirSync(join(folder, "inteiro"));
const valid = (k) => `${k}, 10-25,3-4,12,100-140\n`;
let wholeEntries = 0;
for (let size = 0; size + valid(wholeEntries + 1).length < 1024 * 1024; size += valid(++wholeEntries).length);
writeFileSync(whole, malformed(wholeEntries, valid));
await tab.evaluate(() => { document.getElementById("saida").removeAttribute("data-status"); });
await (await tab.$("#arquivo")).uploadFile(whole);
await tab.waitForFunction(() => window.listed(1), { timeout: 60000 });
// After a keystroke in `selector`: the longest hold in the 2 s after it (a timer set to 5 ms
// notes when it fires), and the hold in which the draft was written, when it was.
const keystroke = async (selector) => {
  await tab.focus(selector);
  const holding = tab.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    let drafted = null;
    IDBObjectStore.prototype.put = function (...args) {
      drafted ??= performance.now();
      return put.apply(this, args);
    };
    const start = performance.now();
    const fired = [start];
    return new Promise((done) => {
      const tick = () => {
        fired.push(performance.now());
        if (fired.at(-1) < start + 2000) {
          setTimeout(tick, 5);
          return;
        }
        IDBObjectStore.prototype.put = put;
        const gaps = fired.slice(1).map((at, i) => [fired[i], at]);
        const longest = Math.max(...gaps.map(([from, to]) => to - from));
        const draft = gaps.find(([from, to]) => from <= drafted && drafted <= to);
        done([longest, draft ? draft[1] - draft[0] : null, drafted === null ? null : drafted - start]);
      };
      setTimeout(tick, 5);
    });
  });
  await tab.keyboard.press("Enter");
  return holding;
};
const [typedHeld, draftHeld, drafted] = await keystroke("#texto");
await tab.evaluate((text) => Object.assign(document.body.appendChild(
  document.createElement("textarea")), { id: "nua", value: text }), readFileSync(whole, "utf8"));
const [bareHeld] = await keystroke("#nua");
console.log(`${wholeEntries} whole entries, a keystroke: main thread held at most ` +
  `${typedHeld.toFixed(1)} ms in the 2 s after it, its check included; its draft written ` +
  (drafted === null ? "NOT" : `at ${drafted.toFixed(0)} ms, in a hold of ${draftHeld.toFixed(1)} ms`) +
  `; a bare textarea's keystroke, ${bareHeld.toFixed(1)} ms in 2 s`);
await tab.evaluate(() => document.getElementById("nua").remove());

// 1 MiB of nothing but faults, one a line: the list is made whole up to 25,000 items, then as
// its end is scrolled near. The holds: from the choice to those items, in the 10 s after, and
// while the list is scrolled to its end ten times, half a second apart.
const junk = join(folder, "lixo", "NSuica.in");
mkdirSync(join(folder, "lixo"));
writeFileSync(junk, "x\n".repeat(512 * 1024 - 1));
await tab.evaluate(() => { document.getElementById("saida").removeAttribute("data-status"); });
const junkOpening = tab.evaluate(() => window.held(() => document.getElementById("saida")
  .dataset.status !== undefined && document.getElementById("erros").children.length >= 25000));
await (await tab.$("#arquivo")).uploadFile(junk);
const junkHeld = await junkOpening;
const after = await tab.evaluate(() => ((end) => window.held(() => performance.now() > end))(
  performance.now() + 10000));
const listScrolled = await tab.evaluate(async () => {
  const list = document.getElementById("erros");
  const before = list.children.length;
  let scrolls = 0;
  const holding = window.held(() => scrolls === 10);
  for (; scrolls < 10; ++scrolls) {
    list.scrollTop = list.scrollHeight;
    await new Promise((done) => setTimeout(done, 500));
  }
  return [await holding, before, list.children.length];
});
console.log(`${readFileSync(junk).length} bytes, a fault on each line: main thread held at most ` +
  `${junkHeld.toFixed(1)} ms until its text and ${listScrolled[1]} items, then ${after.toFixed(1)} ms ` +
  `in 10 s, and ${listScrolled[0].toFixed(1)} ms while scrolled to the list's end 10 times, which ` +
  `made it ${listScrolled[2]} items; a bare textarea given the text, ${(await bare(junk)).toFixed(1)} ms`);
// Substituir todos in that file: every 'x' a 'y', every fault listed again in other words.
const replacing = await tab.evaluate(async () => {
  document.getElementById("abrir-procura").click();
  document.getElementById("procurar").value = "x";
  document.getElementById("substituto").value = "y";
  const output = document.getElementById("saida");
  const list = document.getElementById("erros");
  const holding = window.held(() => output.dataset.status !== undefined &&
    list.children.length >= 25000 && list.firstChild.textContent.includes("'y'"));
  document.getElementById("substituir-todos").click();
  return holding;
});
console.log(`Substituir todos in it, every 'x' by 'y': main thread held at most ` +
  `${replacing.toFixed(1)} ms until the result and 25,000 items`);

const swapped = join(folder, "trocado", "NSuica.in");
mkdirSync(join(folder, "trocado"));
writeFileSync(swapped, malformed(733, (k) => `${k}; 10-25,3-4,12,100-140\n`));
await tab.evaluate(() => { document.getElementById("saida").removeAttribute("data-status"); });
await (await tab.$("#arquivo")).uploadFile(swapped);
await tab.waitForFunction(() => window.listed(733), { timeout: 60000 });
// From a click on `selector` to the result, with no fault listed, five times, each undone by
// Ctrl+Z, back to `back` faults listed: sorted. `made` tells the result from the text before.
async function clicked(selector, back, made) {
  const times = [];
  await tab.evaluate(`window.made = ${made}`);
  for (let i = 0; i < 5; ++i) {
    await tab.waitForFunction((button) => document.querySelector(button)?.hidden === false,
      { timeout: 60000 },
      selector);
    times.push(await tab.evaluate(async (button) => {
      const start = performance.now();
      document.querySelector(button).click();
      await new Promise((done) => {
        const wait = () => (window.listed(0) && window.made() ? done() : requestAnimationFrame(wait));
        wait();
      });
      return performance.now() - start;
    }, selector));
    await tab.keyboard.down("Control");
    await tab.keyboard.press("z");
    await tab.keyboard.up("Control");
    await tab.waitForFunction((n) => window.listed(n) && !window.made(), { timeout: 60000 }, back);
  }
  return times.sort((a, b) => a - b);
}
const swaps = await clicked("#erros .trocar", 733, () => !document.getElementById("texto").value.includes(";"));
console.log(`733 entries with ';' for ',': from the click on the swap to the result, median ` +
  `${swaps[2].toFixed(1)} ms, slowest ${swaps[4].toFixed(1)} ms over 5 swaps`);

// A sheet saved as a file, 733 lines of 8 columns: from the click on the conversion to the
// result, five times, each undone by Ctrl+Z.
const sheet = join(folder, "planilha", "NSuica.in");
mkdirSync(join(folder, "planilha"));
writeFileSync(sheet, malformed(733, (k) => `${k};10;25;3;4;12;100;140\n`));
await tab.evaluate(() => { document.getElementById("saida").removeAttribute("data-status"); });
await (await tab.$("#arquivo")).uploadFile(sheet);
await tab.waitForFunction(() => window.listed(0), { timeout: 60000 });
const conversions = await clicked("#converter", 0, () => document.getElementById("texto").value.startsWith("1, "));
console.log(`733 lines of a sheet saved with ';': from the click on the conversion to the result, ` +
  `median ${conversions[2].toFixed(1)} ms, slowest ${conversions[4].toFixed(1)} ms over 5`);

// Those 733 entries copied as a sheet's rows, five times: from the click to the rows on the
// clipboard and said, in the page's time.
await tab.click("#converter");
const copies = [];
for (let i = 0; i < 5; ++i) {
  await tab.waitForFunction(() => !document.getElementById("copiar-planilha").hidden, { timeout: 60000 });
  await tab.evaluate(() => {
    const said = document.getElementById("situacao");
    said.textContent = "";
    window.copying = {};
    document.addEventListener("click", () => (window.copying.start = performance.now()),
      { capture: true, once: true });
    new MutationObserver((_, observer) => {
      if (!said.textContent.startsWith("733 linhas copiadas")) return;
      window.copying.end = performance.now();
      observer.disconnect();
    }).observe(said, { childList: true, characterData: true, subtree: true });
  });
  await tab.click("#copiar-planilha");
  await tab.waitForFunction(() => window.copying.end !== undefined, { timeout: 60000 });
  copies.push(await tab.evaluate(() => window.copying.end - window.copying.start));
}
copies.sort((a, b) => a - b);
console.log(`733 entries copied as a sheet: from the click to the clipboard, median ` +
  `${copies[2].toFixed(1)} ms, slowest ${copies[4].toFixed(1)} ms over 5`);

// 733 rows of a sheet saved with ';', 5 of their cells no integers: from the choice to the 5
// faults listed, five times. Then each cell chosen in the list and typed over, a digit: the
// longest hold from the keystroke until the list has one item fewer.
const stopping = new Map([[100, "03/04/2024"], [200, "12,5"], [300, ""], [400, "#N/D"], [500, "1.267"]]);
const cells = join(folder, "celulas", "planilha.csv");
mkdirSync(join(folder, "celulas"));
writeFileSync(cells, malformed(733, (k) => `${k};${stopping.get(k) ?? 10};25;3;4;12;100;140\n`));
// From the choice of `path` (the input's `change` event) to `done()` holding in the page, five
// times: sorted.
async function chosen(path, done) {
  const times = [];
  await tab.evaluate(`window.done = ${done}`);
  for (let i = 0; i < 5; ++i) {
    await tab.evaluate(() => {
      const run = (window.bench = {});
      document.getElementById("arquivo").addEventListener("change", () => {
        run.start = performance.now();
        new MutationObserver((_, observer) => {
          if (!window.done()) return;
          run.end = performance.now();
          observer.disconnect();
        }).observe(document.body, { attributes: true, childList: true, subtree: true });
      }, { once: true });
    });
    await (await tab.$("#arquivo")).uploadFile(path);
    await tab.waitForFunction(() => window.bench.end !== undefined, { timeout: 60000 });
    times.push(await tab.evaluate(() => window.bench.end - window.bench.start));
  }
  return times.sort((a, b) => a - b);
}
const listings = await chosen(cells, () => window.listed(5));
console.log(`733 rows of a sheet, 5 cells no integers: from the choice to the 5 faults listed, ` +
  `median ${listings[2].toFixed(1)} ms, slowest ${listings[4].toFixed(1)} ms over 5`);
const mends = [];
for (let left = 5; left > 0; --left) {
  await tab.click("#erros li button");
  const mending = tab.evaluate((n) => window.held(() => window.listed(n)), left - 1);
  await tab.keyboard.type("7");
  mends.push(await mending);
}
console.log(`those 5 cells typed over, one after another: main thread held at most ` +
  `${Math.max(...mends).toFixed(1)} ms from a keystroke to the list's update`);

// A workbook of 733 rows of 8 numbers under a header, as xlsx and as ods, made by LibreOffice
// Calc (Debian's libreoffice-calc-nogui) from a flat file: from the choice to its entries in the
// text and their check, five times each.
const books = join(folder, "planilhas");
mkdirSync(books);
const cell = (value) => typeof value === "number" ?
  `<table:table-cell office:value-type="float" office:value="${value}"/>` :
  `<table:table-cell office:value-type="string"><text:p>${value}</text:p></table:table-cell>`;
const sheetRows = [["Item", "A", "B", "C", "D", "E", "F", "G"],
  ...Array.from({ length: 733 }, (_, i) => [i + 1, 10 + i, 25 + i, 3 * i, 4 * i, 12, 100 + i, 140 + i])];
writeFileSync(join(books, "planilha.fods"), '<?xml version="1.0" encoding="UTF-8"?>\n' +
  '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' +
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" ' +
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" ' +
  'office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body>' +
  '<office:spreadsheet><table:table table:name="Entradas">' + sheetRows.map((row) =>
    `<table:table-row>${row.map(cell).join("")}</table:table-row>`).join("\n") +
  "</table:table></office:spreadsheet></office:body></office:document>\n");
for (const format of ["xlsx", "ods"]) {
  const made = spawnSync("soffice", ["--headless", "--convert-to", format, "planilha.fods"], { cwd: books });
  if (made.status !== 0) {
    console.log(`a workbook of 733 rows: skipped, LibreOffice (soffice) did not make the ${format}`);
    continue;
  }
  const readings = await chosen(join(books, `planilha.${format}`), () =>
    document.getElementById("saida").dataset.status !== undefined &&
    document.getElementById("texto").value.startsWith("1, 10-25,0-0,12,100-140"));
  console.log(`a workbook of 733 rows, ${format}: from the choice to its entries checked, median ` +
    `${readings[2].toFixed(1)} ms, slowest ${readings[4].toFixed(1)} ms over 5`);
}
console.log(`page: ${readFileSync(page).length} bytes`);
await browser.close();
rmSync(folder, { recursive: true });

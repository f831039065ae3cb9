// A keystroke in a large text with faults, in headless Chromium, opened from disk: 1 MiB of
// entries, 733 of them malformed and spread through it, and 40 characters typed at the start of
// its first line, where every fault's place and every line after it moves. For each keystroke,
// the time that the page's own handlers hold the main thread, from the key's press to the end
// of its input event (the text's history, its lines, the faults' places, the marks and the
// gutter); and the longest gap of a timer set to 5 ms, from the first key to 250 ms after the
// last, the check after them left out. Pages given are measured one after another, each in 3
// rounds, to be compared in one run.
//
// Usage: node bench/keystroke_bench.mjs PAGE [PAGE ...]   (after `npm ci` in tests/browser)
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(new URL("../tests/browser/", import.meta.url));
const puppeteer = require("puppeteer-core");
const pages = process.argv.slice(2);
const folder = mkdtempSync(join(tmpdir(), "nsuica-keystroke-"));
const file = join(folder, "NSuica.in");
const entry = (k) => `${k}, ${1000 + k}-${2500 + k},${300 + k}-${400 + k},${1200 + k},${10000 + k}-${14000 + k}\n`;
const lines = [];
for (let k = 1, size = 0; size + entry(k).length < 1024 * 1024; size += entry(k++).length) lines.push(entry(k));
const every = Math.floor(lines.length / 733);
for (let i = 0; i < 733; ++i) lines[i * every] = lines[i * every].replace("-", ";");
writeFileSync(file, lines.join(""));

const browser = await puppeteer.launch({ headless: true, executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-component-update", "--window-size=1280,800"] });
const median = (values) => values.toSorted((a, b) => a - b)[values.length >> 1];
for (const page of pages) {
  for (let round = 1; round <= 3; ++round) {
    const tab = await browser.newPage();
    await tab.setViewport({ width: 1280, height: 800 });
    await tab.goto(pathToFileURL(resolve(page)).href);
    await (await tab.$("#arquivo")).uploadFile(file);
    await tab.waitForFunction(() => document.querySelectorAll("#erros li").length >= 733 &&
      document.getElementById("saida").dataset.status !== undefined, { timeout: 120000 });
    await tab.evaluate(() => {
      const area = document.getElementById("texto");
      area.focus();
      area.setSelectionRange(0, 0);
      window.holds = [];
      let pressed = 0;
      addEventListener("keydown", () => (pressed = performance.now()), { capture: true });
      // After the page's own handler of the input event, which was added before.
      area.addEventListener("input", () => window.holds.push(performance.now() - pressed));
      window.gaps = new Promise((done) => {
        let last = performance.now();
        let longest = 0;
        const tick = () => {
          const now = performance.now();
          longest = Math.max(longest, now - last);
          last = now;
          if (window.until && now > window.until) done(longest); else setTimeout(tick, 5);
        };
        tick();
      });
    });
    for (let i = 0; i < 40; ++i) await tab.keyboard.press(String(i % 10));
    await tab.evaluate(() => (window.until = performance.now() + 250));
    const [holds, longest] = await tab.evaluate(async () => [window.holds, await window.gaps]);
    console.log(`${page}, round ${round}: a keystroke's handlers, median ${median(holds).toFixed(2)} ms, ` +
      `slowest ${Math.max(...holds).toFixed(2)} ms; the longest gap of a 5 ms timer ${longest.toFixed(1)} ms`);
    await tab.close();
  }
}
await browser.close();
rmSync(folder, { recursive: true });

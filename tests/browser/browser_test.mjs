// The page opened from disk in Firefox and WebKitGTK, and served from 127.0.0.1 to Chromium,
// whose pickers hand out files of the page's private file system; files chosen one after another
// must show what the native program prints for each in a UTF-8 terminal, and in the editor
// the faults that it reports, or no text where the editor could not give the file back. The
// last file is then mended with real keys and saved, and the page may make no request. In
// Chromium, the page then writes back into a file that it opened, asking first where another
// program changed it, and a cancelled dialog saves nothing.
// Usage: node browser_test.mjs PAGE NATIVE_PROGRAM [BROWSER ...]
import axe from "axe-core";
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { createServer } from "node:http";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const [page, native, ...chosen] = process.argv.slice(2);
const pageUrl = pathToFileURL(resolve(page)).href;
// Seven faults, two of them mended later by deleting the space before their comma.
const seven = (mended = 0) => Buffer.from("\ufeff" + Array.from({ length: 12 }, (_, i) =>
  i % 3 || i / 3 < mended ? "7, 1-2,3-4,5,6-7\r\n" : "7 , 1-2,3-4,5,6-7\r\n").join("") +
  "1\r\n8, 9-4\r\n1, 2-x\r\n");
const FILES = {  // read in full, malformed, not text, not UTF-8, over 1 MiB, then the one to mend
  "NSuica.in": readFileSync(new URL("../../examples/NSuica.in", import.meta.url)),
  "notas.txt": Buffer.from("1, 2-3,4-5,6,7-8\n7 , 1-2,3-4,5,6-7\n1, 2\u22123,4-5,6,7-8 S\u00e3o\n"),
  "NSuica.pdf": Buffer.from("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n", "latin1"),
  "utf16.txt": Buffer.from("\ufeff1, 2-3,4-5,6,7-8\r\n", "utf16le"),
  "grande.in": Buffer.from("\n".repeat(1100000) + "7 , 1\n"),
  "sete.in": seven(),
};
const EDITABLE = ["NSuica.in", "notas.txt", "sete.in"];
const folder = mkdtempSync(join(tmpdir(), "nsuica-chosen-"));
const downloads = join(folder, "baixados");
mkdirSync(downloads);

// What the page must show for `bytes`: the native program's output and status, whether the
// editor is closed, the words of the faults told, and how many there are in all.
function printed(bytes, editable = true) {
  writeFileSync(join(folder, "NSuica.in"), bytes);
  const run = spawnSync(resolve(native), { cwd: folder, input: "", env: { LANG: "C.UTF-8" } });
  const out = run.stdout.toString();
  const told = editable ? out.split("\n").filter((line) => line.startsWith("A entrada ")) : [];
  const more = Number(/^E mais (\d+)/m.exec(out)?.[1] ?? 0);
  return JSON.stringify([out, String(run.status), !editable, told, told.length + more]);
}
const shown = () => ((items) => [document.getElementById("saida").textContent,
  document.getElementById("saida").dataset.status, document.getElementById("texto").disabled,
  items.slice(0, 5).map((item) => item.textContent), items.length])(
  [...document.querySelectorAll("#erros li button:first-child")]);

// Whatever the page downloads, once it is whole; removed, so that the next comes by that name.
async function saved() {
  const path = join(downloads, "NSuica.in");
  for (const deadline = Date.now() + 30000; !existsSync(path) && Date.now() < deadline;)
    await new Promise((done) => setTimeout(done, 100));
  await new Promise((done) => setTimeout(done, 500));
  const bytes = existsSync(path) ? readFileSync(path) : Buffer.from("no download");
  rmSync(path, { force: true });
  return bytes;
}

// Chromium's pickers, in place before the page's script: files of the page's private file
// system, so that the page writes through the real API. `picked` counts and answers the dialogs.
const PICKERS = () => {
  const file = async (name) =>
    (await navigator.storage.getDirectory()).getFileHandle(name, { create: true });
  window.picked = { saves: 0, cancel: false, answer: true, asked: 0 };
  window.showSaveFilePicker = async () => (++picked.saves && picked.cancel ?
    Promise.reject(new DOMException("", "AbortError")) : file("NSuica.in"));
  window.showOpenFilePicker = async () => [await file("aberto.in")];
  window.confirm = () => ++picked.asked && picked.answer;
  window.privateFile = async (name, bytes) => {
    const copy = bytes && await (await file(name)).createWritable();
    if (copy) return copy.write(new Uint8Array(bytes)).then(() => copy.close()).then(() => []);
    return [...new Uint8Array(await (await (await file(name)).getFile()).arrayBuffer())];
  };
};

// Whether the editor shows the place of its caret: a line's start measured as it is laid out.
const IN_VIEW = () => {
  const editor = document.getElementById("texto");
  const probe = document.body.appendChild(document.createElement("span"));
  probe.style.cssText = "font: 1rem monospace; white-space: pre; position: absolute";
  probe.textContent = editor.value.slice(0, editor.selectionStart).split("\n").pop();
  const x = probe.getBoundingClientRect().width - editor.scrollLeft;
  probe.remove();
  return x > 0 && x < editor.clientWidth - 10;
};

// Where the marks are wrong: each under the character at its line and byte column, as a probe
// of the textarea's font lays it out, and one for each fault of the lines in view, no more.
const MARKED = () => {
  const area = document.getElementById("texto");
  const style = getComputedStyle(area);
  const [height, top] = [parseFloat(style.lineHeight), parseFloat(style.paddingTop)];
  const box = area.getBoundingClientRect();
  const lines = area.value.split("\n");
  const probe = document.body.appendChild(document.createElement("span"));
  probe.style.cssText = `font: ${style.font}; white-space: pre; position: absolute`;
  const across = (text) => (probe.textContent = text, probe.getBoundingClientRect().width +
    box.left + area.clientLeft + parseFloat(style.paddingLeft) - area.scrollLeft);
  const wrong = [...document.querySelectorAll("#marcas div")].filter((mark) => {
    const { linha, coluna } = mark.dataset;
    const bytes = new TextEncoder().encode(lines[linha - 1]);
    const [before, to] = [bytes.slice(0, coluna - 1), new TextDecoder().decode(bytes.slice(coluna - 1))];
    const x = across(new TextDecoder().decode(before));
    const right = to ? across(new TextDecoder().decode(before) + String.fromCodePoint(to.codePointAt(0))) : x;
    const { left, right: end, bottom } = mark.getBoundingClientRect();
    const y = box.top + area.clientTop + top + linha * height - area.scrollTop;
    return Math.abs(left - x) > 1.5 || (to && Math.abs(end - right) > 1.5) || Math.abs(bottom - y) > 1.5;
  }).map((mark) => `${mark.dataset.linha}:${mark.dataset.coluna}`);
  probe.remove();
  const seen = (line) => top + line * height > area.scrollTop &&
    top + (line - 1) * height < area.scrollTop + area.clientHeight;
  const faults = [...document.querySelectorAll("#erros li")].filter((item) => seen(/\(linha (\d+)/.exec(item.textContent)[1]));
  const marks = document.querySelectorAll("#marcas div").length;
  return `${wrong}${marks === faults.length ? "" : ` ${marks} marks, ${faults.length} faults in view`}`;
};

// What axe-core finds on the page, best practices included, once it is loaded into it.
const AXE = () => window.axe.run().then(({ violations }) =>
  violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target)}`));

async function viaPuppeteer(options, served = false) {
  const browser = await puppeteer.launch({ headless: true, ...options });
  const tab = await browser.newPage();
  const requests = [];
  let cdp = null;
  tab.on("request", (r) => requests.push(r.url()));
  let url = pageUrl;
  let server = null;
  if (served) {
    server = createServer((_, answer) => answer.end(readFileSync(page)));
    await new Promise((done) => server.listen(0, "127.0.0.1", done));
    url = `http://127.0.0.1:${server.address().port}/`;
    await tab.evaluateOnNewDocument(PICKERS);
  }
  tab.on("dialog", (dialog) => dialog.type() === "beforeunload" && dialog.accept());
  await tab.goto(url);
  const file = async (name, bytes = null) => Buffer.from(await tab.evaluate((...a) =>
    privateFile(...a), name, bytes && [...bytes]));
  // Saved once the page says so: what it says is cleared before each save.
  const written = () => tab.waitForFunction(() => document.getElementById("situacao")
    .textContent).then(() => file("NSuica.in"));
  // A function's source, as WebDriver takes it, is called.
  return { evaluate: (code) => tab.evaluate(typeof code === "string" ? `(${code})()` : code),
    saved: served ? written : saved, file,
    requests: async () => requests.filter((r) => r !== url), close: () => (server?.close(),
      browser.close()),
    choose: async (file) => (await tab.$("#arquivo")).uploadFile(file), reload: () => tab.reload(),
    click: (selector) => tab.click(selector), type: (selector, text) => tab.type(selector, text),
    press: async (keys) => {
      for (const key of keys.split("+")) await tab.keyboard.down(key);
      for (const key of keys.split("+").reverse()) await tab.keyboard.up(key);
    },
    axe: async () => (await tab.evaluate(axe.source), tab.evaluate(AXE)),
    media: async (features) => (cdp ??= await tab.createCDPSession()).send("Emulation.setEmulatedMedia", { features }),
    shot: (clip) => tab.screenshot({ clip, encoding: "base64" }) };
}

// WebKitGTK has no driver on npm: its own WebDriver server, spoken to over HTTP.
async function viaWebDriver() {
  const port = 20000 + (process.pid % 20000);
  // Its browser downloads into the home folder, where it has no folder for downloads.
  const server = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: "ignore",
    env: { ...process.env, HOME: downloads } });
  const call = async (method, path, body) => {
    const answer = await fetch(`http://127.0.0.1:${port}${path}`, { method,
      body: body && JSON.stringify(body), signal: AbortSignal.timeout(60000) });
    const { value } = await answer.json();
    if (!answer.ok) throw new Error(`WebDriver ${path}: ${JSON.stringify(value)}`);
    return value;
  };
  for (let tries = 50; await call("GET", "/status").then(() => false, () => --tries > 0);)
    await new Promise((done) => setTimeout(done, 100));
  const session = `/session/${(await call("POST", "/session", { capabilities: { alwaysMatch: {
    "webkitgtk:browserOptions": { args: ["--automation"] } } } })).sessionId}`;
  const evaluate = (code) => call("POST", `${session}/execute/sync`, { script: `return (${code})()`, args: [] });
  await call("POST", `${session}/url`, { url: pageUrl });
  const element = async (selector) => `${session}/element/${Object.values(await call("POST",
    `${session}/element`, { using: "css selector", value: selector }))[0]}`;
  const keys = { Delete: "\uE017", F8: "\uE038", Control: "\uE009", Escape: "\uE00C",
    ArrowLeft: "\uE012", ArrowRight: "\uE014" };
  return { evaluate, saved, axe: () => call("POST", `${session}/execute/async`, { args: [],
      script: `${axe.source}; (${AXE})().then(arguments[arguments.length - 1])` }),
    choose: async (file) => call("POST", `${await element("#arquivo")}/value`, { text: file }),
    reload: () => call("POST", `${session}/refresh`, {}),
    click: async (selector) => call("POST", `${await element(selector)}/click`, {}),
    type: async (selector, text) => call("POST", `${await element(selector)}/value`, { text }),
    press: (combination) => ((all) => call("POST", `${session}/actions`, { actions: [{ type: "key",
      id: "teclado", actions: [...all.map((value) => ({ type: "keyDown", value })),
        ...all.reverse().map((value) => ({ type: "keyUp", value }))] }] }))(
      combination.split("+").map((key) => keys[key] ?? key)),
    requests: () => evaluate(() => performance.getEntriesByType("resource").map((e) => e.name)),
    close: () => call("DELETE", session).finally(() => server.kill()) };
}

const BROWSERS = {
  chromium: () => viaPuppeteer({ executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-component-update"] }, true),
  firefox: () => viaPuppeteer({ browser: "firefox", executablePath: "/usr/bin/firefox-esr",
    extraPrefsFirefox: { "browser.download.dir": downloads, "browser.download.folderList": 2,
      "browser.download.always_ask_before_handling_new_types": false } }),
  webkit: viaWebDriver,
};

let failures = 0;
const expect = (ok, what, why = "") => {
  failures += ok ? 0 : 1;
  console.log(ok ? `ok: ${what}` : `FAILED: ${what}\n${why}`);
};
// A result is waited for until it is the one wanted: the files' outputs differ, so the last
// file's result never passes for this one's.
async function expectShown(browser, want, what) {
  let got = "";
  for (const deadline = Date.now() + 60000; got !== want && Date.now() < deadline;)
    got = JSON.stringify(await browser.evaluate(shown));
  expect(got === want, what, `${got}\n${want}`);
}
for (const name of chosen.length ? chosen : Object.keys(BROWSERS)) {
  const browser = await BROWSERS[name]();
  try {
    const axeFinds = async (when) => ((found) => expect(found === "", `${name}, axe ${when}`, found))(
      `${await browser.axe()}`);
    await axeFinds("at the start");
    for (const file of Object.keys(FILES)) {
      // Before the choice: a file changed since is unreadable.
      const want = printed(FILES[file], EDITABLE.includes(file));
      writeFileSync(join(folder, file), FILES[file]);
      await browser.choose(join(folder, file));
      await expectShown(browser, want, `${name}, ${file}`);
    }
    const save = async (bytes, what) => {
      await browser.evaluate(() => (document.getElementById("situacao").textContent = ""));
      await browser.click("#salvar");
      return what ? expect((await browser.saved()).equals(bytes), what) : browser.saved();
    };
    await save(FILES["sete.in"], `${name}, saved as it was opened`);
    // The first fault from the list, the second by F8: each mended by Delete.
    await browser.click("#erros li button");
    await browser.press("Delete");
    await browser.press("F8");
    await browser.press("Delete");
    await expectShown(browser, printed(seven(2)), `${name}, mended as typed`);
    await save(seven(2), `${name}, saved with its own line breaks`);
    await axeFinds("after a check");
    // Swaps and Substituir todos, each undone whole by Ctrl+Z, after an edit typed before; a
    // fault far along its line, brought into view.
    const swaps = "1; 2-3,4-5,6,7-8\n7 , 1-2,3-4,5,6-7\n1; 2-3,4-5,6,7-8\n1," + " ".repeat(300) +
      "2-3,4.5,6,7-8\n";
    const mended = swaps.replace(".", "");
    const text = () => browser.evaluate(() => document.getElementById("texto").value);
    writeFileSync(join(folder, "trocas.in"), swaps);
    await browser.choose(join(folder, "trocas.in"));
    await expectShown(browser, printed(Buffer.from(swaps)), `${name}, trocas.in`);
    await browser.click("#erros li:last-child button");
    expect(await browser.evaluate(IN_VIEW), `${name}, a fault far along its line in view`);
    await browser.press("Delete");
    await expectShown(browser, printed(Buffer.from(mended)), `${name}, mended before the swap`);
    await browser.click("#erros .trocar");
    await expectShown(browser, printed(Buffer.from(mended.replaceAll(";", ","))), `${name}, swapped`);
    // The keys reach the page's history; the order of its steps is proven under Node.
    const swapped = mended.replaceAll(";", ",");
    const undone = [];
    for (const keys of ["Control+z", "Control+y"]) {
      await browser.press(keys);
      undone.push(await text());
    }
    expect(`${undone}` === `${[mended, swapped]}`, `${name}, a swap undone whole by Ctrl+Z, and redone`);
    await browser.press("Control+h");
    await browser.type("#procurar", "2-3,");
    await browser.type("#substituto", "3-2,");
    await browser.click("#substituir-todos");
    const replaced = await text();
    await axeFinds("with the search open, after a swap");
    await browser.press("Escape");
    await browser.press("Control+z");
    expect(replaced === swapped.replaceAll("2-3,", "3-2,") && await text() === swapped &&
      await browser.evaluate(() => document.activeElement.id) === "texto",
    `${name}, every match replaced, and undone`);
    await expectShown(browser, printed(Buffer.from(swapped)), `${name}, checked as undone`);
    if (name === "chromium") {
      const picked = () => browser.evaluate(() => `${picked.saves} ${picked.asked}`);
      const saveTo = async (file) => (await save(), browser.file(file));
      expect(await picked() === "1 0", "chromium, asked where at the first save alone");
      // A new text, its save dialog closed: nothing saved, and closing the page asks.
      await browser.choose(join(folder, "sete.in"));
      await expectShown(browser, printed(seven()), "chromium, chosen again");
      await browser.evaluate(() => (picked.cancel = true));
      await browser.click("#erros li button");
      await browser.press("Delete");
      expect((await saveTo("NSuica.in")).equals(seven(2)) && await browser.evaluate(() =>
        !dispatchEvent(new Event("beforeunload", { cancelable: true }))),
        "chromium, a closed dialog saves nothing, and the text stays unsaved");
      // A file opened with its handle, changed by another program since: the page asks.
      await browser.file("aberto.in", seven());
      await browser.click("#abrir");
      await expectShown(browser, printed(seven()), "chromium, opened with its handle");
      await browser.file("aberto.in", FILES["NSuica.in"]);
      await browser.evaluate(() => Object.assign(picked, { answer: false, asked: 0 }));
      await browser.click("#erros li button");
      await browser.press("Delete");
      expect((await saveTo("aberto.in")).equals(FILES["NSuica.in"]) && await picked() === "2 1",
        "chromium, another program's change kept when the question is refused");
      await browser.evaluate(() => (picked.answer = true));
      for (const time of ["asked", "not asked"]) {
        expect((await saveTo("aberto.in")).equals(seven(1)) && await picked() === "2 2",
          `chromium, written into its own file, ${time}`);
      }
    }
    // Marks under a tab, a character of 4 bytes, the end of a line, far along a line; lines
    // out of view. They follow a scroll in its frame, and an edit before its check.
    const marked = Array.from({ length: 60 }, (_, i) => i % 3 ? `${i}, 1-2,3-4,5,6-7` :
      `${i},\t1-2,3-4,5,6;7`).concat(["8, 1-2,3-4,5,6-7 \u{1F600}", "9, 1-2,3-4,5,6",
      `1,${" ".repeat(300)}2-3,4-5,6,7;8`]).join("\n");
    writeFileSync(join(folder, "marcas.in"), marked);
    await browser.evaluate(() => (window.confirm = () => true));
    await browser.choose(join(folder, "marcas.in"));
    await expectShown(browser, printed(Buffer.from(marked)), `${name}, marcas.in`);
    const marks = (scroll) => browser.evaluate(`() => { const area = document.getElementById("texto");
      [area.scrollTop, area.scrollLeft] = ${JSON.stringify(scroll)};
      return new Promise((done) => requestAnimationFrame(() => done((${MARKED})()))); }`);
    for (const scroll of [[0, 0], [2000, 0], [2000, 2500], [600, 40]]) {
      expect(await marks(scroll) === "", `${name}, marks right, scrolled to ${scroll}`, await marks(scroll));
    }
    // The fault at the end of line 62, reached by F8 from its start, then the next line's start.
    const here = () => browser.evaluate(() => document.getElementById("erro-aqui").textContent);
    await browser.evaluate(() => ((area) => (area.focus(), area.setSelectionRange(
      area.value.indexOf("9, 1-2,3-4,5,6\n"), area.value.indexOf("9, 1-2,3-4,5,6\n"))))(
      document.getElementById("texto")));
    await browser.press("F8");
    const first = await browser.evaluate(() => document.querySelector("#erros [aria-current]").textContent);
    await browser.press("ArrowRight");
    expect(first.includes("(linha 62, coluna 15)") && await here() === "" && (await
      browser.press("ArrowLeft"), await here()) === first, `${name}, the fault at the caret said`);
    await axeFinds("with marks, and the fault at the caret said");
    // Its mark moves with the end of the line as the line's start is typed at, before the check.
    const mark = () => browser.evaluate(() => document.querySelector("#marcas [data-linha='62']")
      .getBoundingClientRect().left + document.getElementById("texto").scrollLeft);
    const before = await mark();
    await browser.evaluate(() => ((area) => area.setSelectionRange(area.selectionStart - 14, area.selectionStart - 14))(
      document.getElementById("texto")));
    await browser.press("0");
    const moved = await mark() - before;
    expect(moved > 5 && moved < 15, `${name}, a mark moved with its character`, moved);
    await expectShown(browser, printed(Buffer.from(marked.replace("\n9, 1-2,3-4,5,6\n", "\n09, 1-2,3-4,5,6\n"))),
      `${name}, checked`);
    expect(await marks([1000, 0]) === "", `${name}, marks right after the check`, await marks([1000, 0]));
    if (name === "chromium") {
      await browser.media([{ name: "prefers-color-scheme", value: "dark" }]);
      await axeFinds("in the dark scheme");
      // In forced colours, a faulty line differs with its mark shown and hidden, and its number
      // from the others by more than its weight.
      await browser.media([{ name: "forced-colors", value: "active" }]);
      const pixels = async (selector, change) => {
        const box = await browser.evaluate(`() => ((box) => ({ x: box.x + scrollX, y: box.y + scrollY, width: box.width,
          height: box.height }))(document.querySelector("${selector}").getBoundingClientRect())`);
        const clip = { x: box.x - 2, y: box.y - 20, width: box.width + 4, height: box.height + 24 };
        const shots = [await browser.shot(clip)];
        await browser.evaluate(change);
        return shots.concat(await browser.shot(clip));
      };
      const [marked, bare] = await pixels("#marcas div", () => (document.getElementById("marcas").style.visibility = "hidden"));
      await browser.evaluate(() => (document.querySelector("#margem .erro").style.fontWeight = "normal"));
      const [number, plain] = await pixels("#margem .erro", () => (document.querySelector("#margem .erro").className = ""));
      expect(marked !== bare && number !== plain, `${name}, a fault seen in forced colours`);
      await browser.media([]);
      await browser.evaluate(() => (document.getElementById("marcas").style.visibility = ""));
    }
    // A sheet saved as a file, converted by its button; a sheet's range pasted into a new text
    // as one step, and one refused with the program's words.
    const situation = () => browser.evaluate(() => document.getElementById("situacao").textContent);
    const listed = () => browser.evaluate(() => [...document.querySelectorAll("#erros li")].map((item) =>
      item.textContent.split(":")[0]).join());
    const entries = "7, 10-25,3-4,12,100-140\n8, 9-4,2--3,0,5-6\n";
    writeFileSync(join(folder, "planilha.csv"), "7;10;25;3;4;12;100;140\r\n8;9;4;2;-3;0;5;6\r\n");
    await browser.choose(join(folder, "planilha.csv"));
    const until = async (code) => {
      for (const deadline = Date.now() + 30000; !await browser.evaluate(code) && Date.now() < deadline;)
        await new Promise((done) => setTimeout(done, 50));
    };
    const holds = (value) => `() => document.getElementById("texto").value === ${JSON.stringify(value)}`;
    await until(() => !document.getElementById("converter").hidden);
    await axeFinds("with the conversion offered");
    await browser.click("#converter");
    await expectShown(browser, printed(Buffer.from(entries.replaceAll("\n", "\r\n"))), `${name}, a CSV converted`);
    expect(await text() === entries, `${name}, a CSV's entries`, await text());
    // The entries copied back as a sheet's rows, read by a real Ctrl+V: as text in a textarea,
    // as a table in an editable field.
    await until(() => !document.getElementById("copiar-planilha").hidden);
    await axeFinds("with the copy offered");
    await browser.evaluate(() => document.body.insertAdjacentHTML("beforeend",
      "<textarea id='colado'></textarea><div id='tabela' contenteditable></div>"));
    await browser.click("#copiar-planilha");
    const told = await situation();
    expect(told.startsWith("2 linhas copiadas"), `${name}, entries copied`, told);
    if (name !== "webkit") {  // its driver sends no Ctrl+C or Ctrl+V to the page
      for (const field of ["#colado", "#tabela"]) (await browser.click(field), await browser.press("Control+v"));
      const back = await browser.evaluate(() => [document.getElementById("colado").value,
        [...document.querySelectorAll("#tabela tr")].map((row) => row.innerText.trim().split(/\s+/).join()).join(" ")]);
      expect(`${back}` === "7\t10\t25\t3\t4\t12\t100\t140\n8\t9\t4\t2\t-3\t0\t5\t6\n,7,10,25,3,4,12,100,140 " +
        "8,9,4,2,-3,0,5,6", `${name}, entries pasted as a sheet's cells`, `${back}`);
      const paste = async (cells) => {
        await browser.evaluate(`() => (window.copied = ${JSON.stringify(cells)})`);
        await browser.press("Control+c");
        await browser.press("Control+v");
      };
      await browser.evaluate(() => document.addEventListener("copy", (event) => {
        event.clipboardData.setData("text/plain", window.copied);
        event.preventDefault();
      }));
      await browser.click("#novo");
      await paste("Item\tA\tB\tC\tD\tE\tF\tG\r\n7\t10\t25\t3\t4\t12\t100\t140\r\n8\t9\t4\t2\t-3\t0\t5\t6\r\n");
      await until(holds(entries));
      await expectShown(browser, printed(Buffer.from(entries)), `${name}, a sheet's range pasted`);
      const converted = await situation();
      await browser.press("Control+z");
      expect(/^2 linhas .* de titulos/.test(converted) && await text() === "",
        `${name}, a range converted, and undone by one Ctrl+Z`, converted);
      await paste("1\t1.267\t3\t4\t5\t6\t7\t8");
      await until(holds("1\t1.267\t3\t4\t5\t6\t7\t8"));
      await until(() => document.querySelector("#erros li"));
      expect((await situation()).includes("sem converter: 1 celula impede a conversao") &&
        await listed() === "Celula B da linha 1" &&
        await browser.evaluate(() => document.getElementById("copiar-planilha").hidden),
        `${name}, a refused range pasted as it came, said why`, await situation());
    }
    await browser.evaluate(() => ["colado", "tabela"].forEach((id) => document.getElementById(id).remove()));
    // A workbook chosen: its first sheet's entries, by each cell's own type, in a new text; one
    // with a date, refused with its cell.
    const book = (name) => fileURLToPath(new URL(`../../web/sheets/${name}`, import.meta.url));
    for (const chosenBook of ["entradas.xlsx", "entradas.ods"]) {
      await browser.choose(book(chosenBook));
      await until(`() => document.getElementById("situacao").textContent.startsWith("Lido da folha ` +
        `Entradas de ${chosenBook}: 3 linhas")`);
      expect(await text() === "7, 10-25,3-4,12,1267-140\n8, 9-4,2--3,0,5-6\n\n\n9, 9-9,9-9,9,9-9",
        `${name}, ${chosenBook} read`, await situation());
    }
    // A CSV with three cells that are no integers: each listed by its reference, mended by
    // typing over it, then the rows converted, and undone.
    const cells = "7;10;25;3;4;12;100;140\r\n8;03/04/2024;4;2;-3;0;5;6\r\n9;12,5;;1;1;1;1;1\r\n";
    writeFileSync(join(folder, "celulas.csv"), cells);
    await browser.choose(join(folder, "celulas.csv"));
    await until(() => document.querySelectorAll("#erros li").length === 3);
    expect(await listed() === "Celula B2,Celula B3,Celula C3" && (await situation()).includes("3 celulas impedem"),
      `${name}, every cell that stops a sheet listed`, `${await listed()} ${await situation()}`);
    await axeFinds("with a sheet's cells marked");
    for (const [cell, typed] of [["03/04/2024", "9"], ["12,5", "7"], [";;", ";1;"]]) {
      await browser.evaluate(`() => ((area) => (area.focus(), area.setSelectionRange(area.value.indexOf(${
        JSON.stringify(cell)}), area.value.indexOf(${JSON.stringify(cell)}) + ${cell.length})))(document.getElementById("texto"))`);
      for (const key of typed) await browser.press(key);
    }
    await until(() => !document.getElementById("converter").hidden);
    await browser.click("#converter");
    const made = "7, 10-25,3-4,12,100-140\n8, 9-4,2--3,0,5-6\n9, 7-1,1-1,1,1-1\n";
    await until(holds(made));
    await browser.press("Control+z");
    expect(await text() === "7;10;25;3;4;12;100;140\n8;9;4;2;-3;0;5;6\n9;7;1;1;1;1;1;1\n",
      `${name}, a sheet mended, converted and undone`, await text());
    // A sheet's cells mended by a quick typist, F8 pressed at once after each: two bad cells in
    // one row, an empty one. No keystroke may land in a good cell.
    const grid = Array.from({ length: 20 }, (_, r) => Array.from({ length: 8 }, (_, c) => `${r * 10 + c + 1}`));
    const bad = [[3, 2, "x", "123456"], [3, 5, "y", "654321"], [8, 0, "1.5", "77"], [12, 7, "", "8"], [16, 3, "abc", "9"]];
    const tsv = () => grid.map((row) => row.join("\t")).join("\n") + "\n";
    for (const [r, c, cell] of bad) grid[r][c] = cell;
    writeFileSync(join(folder, "rapido.tsv"), tsv());
    await browser.choose(join(folder, "rapido.tsv"));
    await until(() => document.querySelectorAll("#erros li").length === 5);
    await browser.evaluate(() => ((area) => (area.focus(), area.setSelectionRange(0, 0)))(document.getElementById("texto")));
    for (const [r, c, , typed] of bad) {
      await browser.press("F8");
      for (const key of typed) await browser.press(key);
      grid[r][c] = typed;
    }
    await until(() => !document.getElementById("converter").hidden);
    await browser.click("#converter");
    const exact = grid.map(([a, b, c, d, e, f, g, h]) => `${a}, ${b}-${c},${d}-${e},${f},${g}-${h}\n`).join("");
    await until(holds(exact));
    expect(await text() === exact, `${name}, cells mended with F8 at once after each, converted`, await text());
    // A workbook with such cells opens as its rows, as wide as its sheet: its column I, of one
    // cell, taken out by the chooser, each cell then marked, and given back by one Ctrl+Z.
    await browser.evaluate(() => (window.confirm = () => true));
    await browser.choose(book("faltas.ods"));
    await until(() => !document.getElementById("colunas").hidden);
    const wide = await text();
    await browser.click("#colunas input[value=I]");
    await browser.click("#tirar-colunas");
    await until(() => document.querySelectorAll("#erros li").length === 7);
    expect((await listed()).startsWith("Celula A2,Celula B3,Celula C4") &&
      (await text()) === wide.replace(/\t9?$/gm, ""), `${name}, a workbook's column taken out, its rows marked`,
      `${await situation()} ${await listed()}`);
    await browser.press("Control+z");
    expect(await text() === wide, `${name}, a column taken out, and given back`);
    // Of three sheets, the first of numbers opens, 9 columns wide: its A taken out, its empty
    // H8 typed in after F8, and the rows converted.
    await browser.choose(book("livro.xlsx"));
    await until(() => document.getElementById("situacao").textContent.startsWith("Lidas as linhas da folha Dados"));
    const opened = await situation();
    await browser.click("#colunas input[value=A]");
    await browser.click("#tirar-colunas");
    await until(() => document.querySelector("#erros li")?.textContent.startsWith("Celula H8:"));
    await browser.evaluate(() => ((area) => (area.focus(), area.setSelectionRange(0, 0)))(document.getElementById("texto")));
    for (const key of ["F8", "8", "7"]) await browser.press(key);
    await until(() => !document.getElementById("converter").hidden);
    await browser.click("#converter");
    const dados = [2, 3, 4, 5, 6, 7, 8, 9].map((r) => `${r}0, ${r}1-${r}2,${r}3-${r}4,${r}5,${r}6-${r}7\n`).join("").slice(0, -1);
    await until(holds(dados));
    await expectShown(browser, printed(Buffer.from(dados)), `${name}, livro.xlsx converted, checked as entries`);
    expect(opened.includes("de livro.xlsx") && opened.includes("3 folhas") &&
      await text() === dados, `${name}, the sheet of numbers of three, a column out, H8 typed, converted`,
      `${opened} ${await text()}`);
    await browser.choose(book("entradas.xlsx"));
    await until(() => document.getElementById("situacao").textContent.startsWith("Lido da folha Entradas"));
    await browser.evaluate(() => ((select) => (select.value = "1", select.dispatchEvent(new Event("change"))))(
      document.getElementById("folha")));
    await until(() => document.getElementById("situacao").textContent.startsWith("Lido da folha Outra"));
    expect(await text() === "5, 6-7,8-9,10,11-12" && (await situation()).includes("de entradas.xlsx"),
      `${name}, a workbook's second sheet chosen`, await situation());
    // A text typed and not saved is offered back after a reload, as it was.
    await browser.click("#novo");
    await browser.type("#texto", "1, 2");
    await new Promise((done) => setTimeout(done, 2000));
    await browser.reload();
    await until(() => document.readyState === "complete" && !document.getElementById("rascunhos").hidden);
    await axeFinds("with a draft offered");
    await browser.click("#rascunhos .recuperar");
    await until(holds("1, 2"));
    expect(await text() === "1, 2", `${name}, a draft recovered after a reload`);
    const requests = (await browser.requests()).filter((url) => url !== pageUrl && !url.startsWith("blob:") && !url.startsWith("data:"));
    expect(requests.length === 0, `${name} makes no request`, requests.join(" "));
  } finally {
    await browser.close();
  }
}

// Drafts through a crash: the browser killed and started again on its profile. A recovered
// draft stays until it is discarded, and is gone for good then; with storage refused, the page
// says so and checks the text as ever.
for (const name of ["chromium", "firefox"].filter((each) => !chosen.length || chosen.includes(each))) {
  const profile = join(folder, `perfil-${name}`);
  const launch = async (refused = false) => {
    const browser = await puppeteer.launch({ headless: true, userDataDir: profile, ...(name === "firefox" ?
      { browser: "firefox", executablePath: "/usr/bin/firefox-esr" } : { executablePath: "/usr/bin/chromium",
        args: ["--no-sandbox", "--disable-component-update"] }) });
    const tab = await browser.newPage();
    if (refused) await tab.evaluateOnNewDocument(() => (IDBFactory.prototype.open = () => { throw new Error(); }));
    await tab.goto(pageUrl);
    return { browser, tab, shown: (selector) => tab.waitForSelector(selector, { visible: true, timeout: 30000 })
      .then(() => true, () => false), text: () => tab.evaluate(() => document.getElementById("texto").value) };
  };
  let run = await launch();
  await run.tab.click("#novo");
  await run.tab.type("#texto", "7, 10-25,3-4");
  // Until the page has stored the draft of the whole text: a kill before it leaves less.
  await run.tab.waitForFunction(() => new Promise((done) => {
    const request = indexedDB.open("nsuica", 1);
    request.onupgradeneeded = () => request.result.createObjectStore("rascunhos", { keyPath: "key" });
    request.onerror = () => done(false);
    request.onsuccess = () => {
      const all = request.result.transaction("rascunhos").objectStore("rascunhos").getAll();
      all.onsuccess = () => (request.result.close(), done(all.result.some((draft) => draft.text === "7, 10-25,3-4")));
    };
  }), { timeout: 30000, polling: 200 });
  for (const what of ["recovered", "kept until discarded"]) {
    run.browser.process().kill("SIGKILL");
    run = await launch();
    await run.shown("#rascunhos .recuperar");
    await run.tab.click(what === "recovered" ? "#rascunhos .recuperar" : "#rascunhos .descartar");
    expect(await run.text() === (what === "recovered" ? "7, 10-25,3-4" : ""), `${name}, a draft ${what} after a crash`);
  }
  await run.tab.reload();
  await new Promise((done) => setTimeout(done, 1000));
  const discarded = await run.tab.evaluate(() => document.getElementById("rascunhos").hidden);
  await run.browser.close();
  run = await launch(true);
  await run.tab.click("#novo");
  await run.tab.type("#texto", "7 ,");
  await run.tab.waitForFunction(() => document.querySelector("#erros li"), { timeout: 30000 });
  expect(discarded && (await run.tab.evaluate(() => document.getElementById("sem-rascunho").textContent))
    .includes("nao guarda rascunhos"), `${name}, a discarded draft gone, and storage refused said`);
  await run.browser.close();
}
rmSync(folder, { recursive: true });
process.exitCode = failures ? 1 : 0;

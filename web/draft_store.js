// Where drafts are kept, and how they are offered back. IndexedDB holds them: a write that it
// has finished is on disk when the browser dies, where a localStorage write may not be yet.
// They stay in this browser, on this computer. What is written when is ./drafts.js's to say.
import { changed, createKeeper, draftOfFile, due, offered, saved, SETTLE } from "./drafts.js";

const DATABASE = "nsuica";
const STORE = "rascunhos";
const REFUSED = "Este navegador nao guarda rascunhos: salve o texto antes de fechar a pagina.";

// The database, or null where the browser refuses storage (a private window, storage turned
// off).
function openDatabase() {
  return new Promise((resolve) => {
    try {
      const request = indexedDB.open(DATABASE, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE, { keyPath: "key" });
      request.onsuccess = () => resolve(request.result);
      request.onerror = request.onblocked = () => resolve(null);
    } catch {
      resolve(null);
    }
  });
}

// One request in a transaction of its own, done once the transaction is: rejected where it
// fails, a full disk among the reasons.
function inStore(database, mode, act) {
  return new Promise((resolve, reject) => {
    const transaction = database.transaction(STORE, mode);
    const request = act(transaction.objectStore(STORE));
    transaction.oncomplete = () => resolve(request.result);
    transaction.onerror = transaction.onabort = () => reject(transaction.error);
  });
}

// Drafts of other pages are offered in `list`, a file's own draft in `fileOffer`; `told` says,
// once, that none is kept. `value()` is the editor's text; `recover(draft)` puts a draft in it,
// and says whether it did.
export function draftKeeping({ list, fileOffer, told }, { value, recover }) {
  const database = openDatabase();
  let keeper = createKeeper("");
  let about = {};  // what the draft says of its file besides its text
  let key = "";
  let release = null;  // lets go of this page's hold on its key
  let timer = 0;

  function refused() {
    told.textContent = REFUSED;
  }

  // A page that keeps a draft holds a lock of its key, so that no other page offers it.
  function hold(next) {
    release?.();
    key = next;
    navigator.locks?.request(key, () => new Promise((done) => (release = done))).catch(() => {});
  }

  // Writes the text, or deletes the draft, of the key and the file as they are when asked.
  async function act(what, text = null) {
    const [at, file] = [key, about];
    const db = await database;
    if (db === null || what === null) return;
    try {
      if (what === "delete") {
        await inStore(db, "readwrite", (store) => store.delete(at));
      } else {
        const draft = { ...file, key: at, text, written: Date.now() };
        // A browser that cannot keep a file's handle keeps the rest.
        await inStore(db, "readwrite", (store) => store.put(draft))
          .catch(() => inStore(db, "readwrite", (store) => store.put({ ...draft, handle: null })));
      }
    } catch {
      refused();
    }
  }

  function flush(urgent) {
    clearTimeout(timer);
    const text = value();
    act(due(keeper, text, Date.now(), urgent), text);
  }

  // The text was let go of: its draft goes with it.
  function closed() {
    clearTimeout(timer);
    act(keeper.kept === null ? null : "delete");
    keeper = createKeeper("");
  }

  // A text opened in the editor, from a file or new: `file` says its name, line break,
  // byte-order mark, size, time and handle.
  function opened(file, text) {
    about = file;
    keeper = createKeeper(text);
    hold(crypto.randomUUID?.() ?? `${Date.now()}-${Math.random()}`);
  }

  // A recovered draft: the text stays unsaved, and this page keeps that draft from now on.
  function adopt({ key: recovered, text, written, ...file }) {
    about = file;
    keeper = createKeeper(null, text);
    hold(recovered);
  }

  function edited() {
    changed(keeper, Date.now());
    clearTimeout(timer);
    timer = setTimeout(() => flush(false), SETTLE);
  }

  // Recuperar and Descartar for `draft`, as an item of `place`; `gone()` when it is done with.
  function offer(place, draft, gone) {
    const label = document.createElement("span");
    label.id = `rascunho-${draft.key}`;
    label.textContent = `Texto de ${draft.name} que nao foi salvo, editado em ` +
      `${new Date(draft.written).toLocaleString("pt-BR")}: `;
    const button = (kind, words, then) => {
      const made = document.createElement("button");
      Object.assign(made, { type: "button", className: kind, textContent: words });
      made.setAttribute("aria-describedby", label.id);
      made.addEventListener("click", then);
      return made;
    };
    place.replaceChildren(label, button("recuperar", "Recuperar", () => {
      if (recover(draft)) gone();
    }), " ", button("descartar", "Descartar", async () => {
      gone();
      const db = await database;
      await inStore(db, "readwrite", (store) => store.delete(draft.key)).catch(refused);
    }));
  }

  // The drafts that no open page keeps, at the page's start.
  async function show() {
    const db = await database;
    if (db === null) {
      refused();
      return;
    }
    const all = await inStore(db, "readonly", (store) => store.getAll()).catch(() => []);
    const held = (await navigator.locks?.query().catch(() => null))?.held ?? [];
    for (const draft of offered(all, held.map((lock) => lock.name))) {
      const item = list.appendChild(document.createElement("li"));
      offer(item, draft, () => {
        item.remove();
        list.hidden = list.children.length === 0;
      });
    }
    list.hidden = list.children.length === 0;
  }

  // A file chosen while another page's draft of it is kept: offered beside it.
  async function chosen(file) {
    fileOffer.replaceChildren();
    const db = await database;
    if (db === null) return;
    const all = await inStore(db, "readonly", (store) => store.getAll()).catch(() => []);
    const held = (await navigator.locks?.query().catch(() => null))?.held ?? [];
    const draft = draftOfFile(offered(all, [key, ...held.map((lock) => lock.name)]), file);
    if (draft === null) return;
    offer(fileOffer, draft, () => fileOffer.replaceChildren());
    fileOffer.prepend("Ha um rascunho deste arquivo, com mudancas que nao foram salvas: ");
  }

  // The text was saved, with no edit made meanwhile.
  function wasSaved() {
    clearTimeout(timer);
    act(saved(keeper, value()));
  }

  addEventListener("pagehide", () => flush(true));
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flush(true);
  });
  show();

  return { opened, closed, adopt, edited, chosen, saved: wasSaved };
}

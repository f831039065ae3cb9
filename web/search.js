// Procurar e substituir: plain text, not a pattern, of any character. Ctrl+H in the text opens
// it; Enter in Procurar, or F3 in the text, goes to the next match.
import { lineAndColumn } from "./places.js";

// The panel's elements by role; `area` is the text's textarea and `text` its editor
// (./text_editor.js); `say` tells the user what was found.
export function findAndReplace({ panel, sought, replacement, toggle, close, replaceAll }, area,
  text, say) {
  function open() {
    panel.hidden = false;
    toggle.setAttribute("aria-expanded", "true");
    const chosen = text.value().slice(area.selectionStart, area.selectionEnd);
    if (chosen && !chosen.includes("\n")) sought.value = chosen;
    sought.focus();
    sought.select();
  }

  function shut() {
    panel.hidden = true;
    toggle.setAttribute("aria-expanded", "false");
    area.focus();
  }

  function notFound() {
    say(sought.value ? `O texto nao tem "${sought.value}".` : "Escreva em Procurar o que procura.");
  }

  // In the text, where a selection shows: F3 there goes on to the next.
  function findNext() {
    const value = text.value();
    let at = sought.value ? value.indexOf(sought.value, area.selectionEnd) : -1;
    if (at < 0 && sought.value) at = value.indexOf(sought.value);
    if (at < 0) {
      notFound();
      return;
    }
    text.select(at, at + sought.value.length);
    const { line, column } = lineAndColumn(value, at);
    say(`Achado na linha ${line}, coluna ${column}.`);
  }

  area.addEventListener("keydown", (event) => {
    const ctrlH = (event.ctrlKey || event.metaKey) && !event.altKey &&
      event.key.toLowerCase() === "h";
    if (!ctrlH && (event.key !== "F3" || panel.hidden)) return;
    event.preventDefault();
    if (ctrlH) open(); else findNext();
  });
  toggle.addEventListener("click", () => (panel.hidden ? open() : shut()));
  close.addEventListener("click", shut);
  panel.addEventListener("keydown", (event) => {
    if (event.key === "Escape" || (event.key === "Enter" && event.target === sought)) {
      event.preventDefault();
      if (event.key === "Escape") shut(); else findNext();
    }
  });
  replaceAll.addEventListener("click", () => {
    const parts = sought.value ? text.value().split(sought.value) : [];
    if (parts.length < 2) {
      notFound();
      return;
    }
    text.edit(parts.join(replacement.value), parts.length === 2 ? "1 trecho substituido. "
      : `${parts.length - 1} trechos substituidos. `);
  });
}

// Columns taken out of a sheet's rows, where they are wider than the 8 of an entry: an id, a
// name, a total beside the numbers. The program lists the columns and takes them out; the page
// shows one box a column, its letter and its first cell, and makes what the program gives one
// edit, which one Ctrl+Z takes back. Nothing is checked for the user: no column is a guess.
import { programRunner } from "./program.js";

// `fieldset` holds the boxes, `button` takes the marked columns out; `source` is the program's
// worker script. `text` is the editor (./text_editor.js), `area` its textarea; `say(words)`
// tells the user what was done.
export function columnChooser(fieldset, button, source, { text, area, say }) {
  const list = fieldset.querySelector("div");
  const program = programRunner(source, () => say("O navegador nao conseguiu rodar o programa."));
  let listed = null;  // the columns as the program last listed them

  // The columns of the text as last checked (as nsuica_faults writes them), or null.
  function checked(columns) {
    if (columns === listed) return;
    listed = columns;
    fieldset.hidden = !columns;
    list.replaceChildren(...(columns ?? "").split("\n").filter(Boolean).map((line) => {
      const [letter, first] = line.split("\t");
      const label = document.createElement("label");
      const box = label.appendChild(document.createElement("input"));
      Object.assign(box, { type: "checkbox", name: "coluna", value: letter });
      label.append(` ${letter}${first ? ` (${first})` : ""}`);
      return label;
    }));
  }

  button.addEventListener("click", () => {
    const boxes = [...list.querySelectorAll("input[name=coluna]")];
    const marked = boxes.filter((box) => box.checked).length;
    if (marked === 0) {
      say("Marque antes as colunas que nao sao das entradas.");
      return;
    }
    takeOut(boxes.map((box) => (box.checked ? "1" : "0")).join(""), marked);
  });

  // The columns that `drop` marks taken out of the text as it stands when the program answers:
  // where it was typed into meanwhile, the program is asked again of the text as it is now.
  function takeOut(drop, marked) {
    const before = text.value();
    program.ask({ bytes: new TextEncoder().encode(before).buffer, drop }, ({ taken }) => {
      if (!taken) return;
      if (text.value() !== before) {
        takeOut(drop, marked);
        return;
      }
      area.focus();
      text.edit(new TextDecoder().decode(taken), marked === 1 ? "1 coluna tirada. " : `${marked} colunas tiradas. `);
    });
  }

  // What the page says of the chooser, where it is shown.
  function offered() {
    return fieldset.hidden ? "" : "Marque em \"Colunas da planilha\", acima do texto, as que nao " +
      "sao das entradas, e clique em \"Tirar as colunas marcadas\".";
  }

  return { checked, offered };
}

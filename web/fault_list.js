// The list of the faults that the program found in the text: one item each, which takes the
// user to it, and the program's swap beside it where it names one. The program says what each
// fault is and where; the list only shows it.

// The list is made a part at a time, each part as many items as this many ms make, so that a
// long list never holds the page; the frame after each part walks the whole list, so the parts
// are no smaller than that.
const LIST_PART = 8;
// Up to this many items, the list is made whole, one part after another. Past them, the next
// part is made only as the list's end is scrolled or tabbed near: a list of hundreds of
// thousands of faults, made whole, would hold the page for minutes, its frames ever slower.
const LIST_WHOLE = 25000;
// After an edit, at most this many items that it changed are replaced at once.
const LIST_SWAP = 500;

// The faults as nsuica_faults writes them, in file order: one line each, its line, column and
// words apart by tabs, then the swap that mends it for certain, where there is one, and the
// size in bytes of what is at fault where it is a sheet's cell (null where not), and for a row
// short of cells, how many it lacks and the code of its separator. The record of places
// (./fault_places.js) makes them places of the text.
export function readFaults(bytes) {
  const lines = new TextDecoder().decode(bytes).split("\n");
  lines.pop();
  return lines.map((line) => {
    const [at, column, text, from, to, size, cells, separator] = line.split("\t");
    const swap = from && { from: String.fromCodePoint(parseInt(from, 16)), to, code: from };
    const add = cells && { count: Number(cells), separator: String.fromCodePoint(parseInt(separator, 16)) };
    return { line: Number(at), column: Number(column), text, swap, add,
      size: size === undefined ? null : Number(size) };
  });
}

// The list in `list`, its count in `count`, of the entries of the record of places, in their
// order. `chosen(index)` is called when an item is chosen, `swap(entry)` when its swap's button
// is, `add(entry)` when its button that adds the cells that a row lacks is.
export function faultList(list, count, { chosen, swap, add }) {
  let faults = [];
  let listing = 0;  // which list is being made: a newer one stops an older one part way

  // The list's last item within a list's height of its view: the next part is made.
  const nearEnd = new IntersectionObserver((seen) => {
    if (!seen.some((entry) => entry.isIntersecting)) return;
    nearEnd.disconnect();
    makePart(listing);
  }, { root: list, rootMargin: "0px 0px 100% 0px" });

  function show(listed) {
    const shown = faults;
    faults = listed;
    count.textContent = faults.length === 0 ? "Nenhum erro no texto."
      : faults.length === 1 ? "1 erro no texto." : `${faults.length} erros no texto.`;
    ++listing;
    nearEnd.disconnect();
    keepSameItems(shown);
    makePart(listing);
  }

  // Items that say what they said before stay as they are, so that after an edit only the
  // faults that it changed are laid out again: those between the first and the last that
  // changed are replaced, at once when they are few. The rest of the list is made again, a
  // part at a time.
  function keepSameItems(shown) {
    const items = list.children;
    // The program's words name each fault's place.
    const same = (item, fault) => item.firstChild.textContent === fault.text &&
      !item.firstChild.hasAttribute("aria-disabled");
    let first = 0;
    while (first < items.length && first < faults.length && same(items[first], faults[first])) {
      ++first;
    }
    // The last items are those of the last faults only in a list that was made whole.
    let last = 0;
    while (items.length === shown.length && last < items.length - first &&
      last < faults.length - first &&
      same(items[items.length - 1 - last], faults[faults.length - 1 - last])) {
      ++last;
    }
    const changed = faults.length - first - last;
    if (changed > LIST_SWAP) last = 0;
    if (first < items.length - last) {
      const range = document.createRange();
      range.setStartBefore(items[first]);
      range.setEndAfter(items[items.length - 1 - last]);
      range.deleteContents();
    }
    if (last > 0) {
      const part = document.createDocumentFragment();
      for (let i = first; i < first + changed; ++i) part.append(itemOf(faults[i]));
      list.insertBefore(part, items[first]);
    }
  }

  // Adds the next part of the list being made, unless a newer list has replaced it.
  function makePart(made) {
    if (made !== listing) return;
    const part = document.createDocumentFragment();
    const start = performance.now();
    let i = list.children.length;
    for (; i < faults.length && performance.now() - start < LIST_PART; ++i) {
      part.append(itemOf(faults[i]));
    }
    list.append(part);
    if (i >= faults.length) return;
    if (i < LIST_WHOLE) {
      setTimeout(makePart, 0, made);
    } else {
      nearEnd.observe(list.lastElementChild);
    }
  }

  const indexOf = (item) => Array.prototype.indexOf.call(list.children, item);

  // Tab never runs past the items made: focus near the end of a list made as it is reached
  // makes the next part at once, before the next key.
  list.addEventListener("focusin", (event) => {
    const made = list.children.length;
    const item = event.target.closest("li");
    if (item === null || made < LIST_WHOLE || made === faults.length) return;
    if (made - indexOf(item) > 50) return;
    nearEnd.disconnect();
    makePart(listing);
  });

  list.addEventListener("click", (event) => {
    const item = event.target.closest("li");
    if (item === null) return;
    if (event.target.closest(".acrescentar")) {
      add(faults[indexOf(item)]);
    } else if (event.target.closest(".trocar")) {
      swap(faults[indexOf(item)]);
    } else {
      chosen(indexOf(item));
    }
  });

  // The faults at `indexes` were edited: their items are shown as being checked again. Those
  // not made yet are made so.
  function staled(indexes) {
    for (const index of indexes) list.children[index]?.firstChild.setAttribute("aria-disabled", "true");
  }

  // The item of the fault that the user was taken to is marked as the current one, and the
  // list scrolls to it. Returns the item, where it is made.
  function current(index) {
    for (const item of list.querySelectorAll("[aria-current]")) item.removeAttribute("aria-current");
    const item = list.children[index];
    if (!item) return null;
    item.setAttribute("aria-current", "true");
    const top = item.offsetTop;
    if (top < list.scrollTop) {
      list.scrollTop = top;
    } else if (top + item.offsetHeight > list.scrollTop + list.clientHeight) {
      list.scrollTop = top + item.offsetHeight - list.clientHeight;
    }
    return item;
  }

  return { show, staled, current };
}

function itemOf(fault) {
  const item = document.createElement("li");
  const button = item.appendChild(document.createElement("button"));
  button.type = "button";
  button.textContent = fault.text;
  if (fault.stale) button.setAttribute("aria-disabled", "true");
  if (fault.swap) {
    const swap = item.appendChild(document.createElement("button"));
    swap.type = "button";
    swap.className = "trocar";
    const { from, to, code } = fault.swap;
    swap.textContent = `Trocar todos os ${from < "\x80" ? `"${from}"` : `U+${code}`} por ` +
      (to === " " ? "espacos" : `"${to}"`);
  }
  if (fault.add) {
    const add = item.appendChild(document.createElement("button"));
    add.type = "button";
    add.className = "trocar acrescentar";
    add.textContent = fault.add.count === 1 ? "Acrescentar a celula vazia que falta"
      : `Acrescentar as ${fault.add.count} celulas vazias que faltam`;
  }
  return item;
}

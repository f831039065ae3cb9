// What the workbook readers need of an XML document, by local names alone: a workbook's parts
// name their elements with a prefix or without, and in more than one namespace.

// Every element named `name` below `node` (none below null), in document order.
export function below(node, name) {
  return node ? [...node.getElementsByTagNameNS("*", name)] : [];
}

// The children of `node` named `name`.
export function childrenOf(node, name) {
  return node ? [...node.childNodes].filter((child) => child.nodeType === 1 &&
    child.localName === name) : [];
}

// The value of the attribute of `node` named `name`, in the namespace `space` or in any, or
// null.
export function attribute(node, name, space = null) {
  for (const each of node?.attributes ?? []) {
    if (each.localName === name && (space === null || each.namespaceURI === space)) return each.value;
  }
  return null;
}

export function xmlText(node) {
  return node.textContent;
}

// A sheet's own limits, in both formats: no spreadsheet has a row or a column past them.
export const LAST_ROW = 1048576;
export const LAST_COLUMN = 16384;  // XFD

// The largest text that the page makes of a sheet: the largest that its editor opens. A cell
// that holds something takes 2 bytes of it at least, with its tab or line end, so that past
// this many such cells the text would be larger.
export const LARGEST_TEXT = 1024 * 1024;
export const LARGEST_FILLED = LARGEST_TEXT / 2;

// Why a sheet makes no text, where the cell at `reference` lies that far.
export function tooFar(reference) {
  return `a celula ${reference} fica tao abaixo das outras, ou a folha tem tantas linhas, que o ` +
    "texto passaria de 1 MiB, o maximo que o editor abre";
}

// The column, from 1, of a cell's reference: C5 is in 3, AA1 in 27.
export function columnOf(reference) {
  let column = 0;
  for (const letter of /^[A-Z]*/i.exec(reference)[0].toUpperCase()) {
    column = column * 26 + letter.charCodeAt(0) - 64;
  }
  return column;
}

// A cell's reference, as the spreadsheet shows it.
export function referenceOf(column, row) {
  let letters = "";
  for (let n = column; n > 0; n = Math.floor((n - 1) / 26)) {
    letters = String.fromCharCode(65 + ((n - 1) % 26)) + letters;
  }
  return `${letters}${row}`;
}

// A zip file's entries, as a workbook (xlsx, ods) holds them: the central directory, and each
// entry stored or deflated, inflated by the browser's own DecompressionStream. Anything else is
// refused in words: a zip64, an entry with a password, another method, a damaged file.

// The largest workbook that the page reads, as the largest file that its editor opens; and the
// most that it inflates of one, all its entries read together: a small file of repeated XML
// may inflate a thousand times, and the browser's XML parser holds the page for about a second
// on each 4 MiB of dense XML (BENCHMARKS.md). A sheet of thousands of rows takes less.
export const LARGEST_ZIP = 1024 * 1024;
export const LARGEST_READ = 4 * 1024 * 1024;

// What a zip that the page does not read is, in the page's words.
export class ZipRefused extends Error {}

const DAMAGED = "o arquivo esta danificado (o zip dele nao se le)";

// The deflated `packed`, inflated no further than one byte past the `size` it says it has.
async function inflated(packed, size) {
  const parts = [];
  let total = 0;
  try {
    const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate-raw"))
      .getReader();
    for (let part; !(part = await reader.read()).done && total <= size;) {
      parts.push(part.value);
      total += part.value.length;
    }
    if (total > size) reader.cancel().catch(() => {});
  } catch {
    throw new ZipRefused(DAMAGED);
  }
  const whole = new Uint8Array(total);
  parts.reduce((at, part) => (whole.set(part, at), at + part.length), 0);
  return whole;
}

// The entries of the zip in `bytes` (a Uint8Array): `names`, and `read(name)`, which resolves
// to an entry's bytes, or to null where there is no such entry. Throws ZipRefused.
export function readZip(bytes) {
  if (bytes.length > LARGEST_ZIP) throw new ZipRefused("o arquivo tem mais de 1 MiB");
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u16 = (at) => view.getUint16(at, true);
  const u32 = (at) => view.getUint32(at, true);
  const fits = (at, size) => at >= 0 && at + size <= bytes.length;
  // The end of the central directory: its signature, in the last 22 bytes and a comment.
  let end = -1;
  for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 65535); --at) {
    if (u32(at) === 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end < 0) throw new ZipRefused(DAMAGED);
  const [count, size, start] = [u16(end + 10), u32(end + 12), u32(end + 16)];
  if (count === 0xffff || size === 0xffffffff || start === 0xffffffff ||
    (end >= 20 && u32(end - 20) === 0x07064b50)) {
    throw new ZipRefused("o arquivo e um zip64, que a pagina nao le");
  }
  if (!fits(start, size)) throw new ZipRefused(DAMAGED);
  const entries = new Map();
  let inflating = 0;  // bytes of the entries read so far
  for (let at = start, i = 0; i < count; ++i) {
    if (!fits(at, 46) || u32(at) !== 0x02014b50) throw new ZipRefused(DAMAGED);
    const [flags, method, packed, unpacked] = [u16(at + 8), u16(at + 10), u32(at + 20), u32(at + 24)];
    const [nameSize, extraSize, commentSize, local] = [u16(at + 28), u16(at + 30), u16(at + 32), u32(at + 42)];
    if (!fits(at + 46, nameSize)) throw new ZipRefused(DAMAGED);
    const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameSize));
    entries.set(name, { flags, method, packed, unpacked, local });
    at += 46 + nameSize + extraSize + commentSize;
  }

  async function read(name) {
    const entry = entries.get(name);
    if (!entry) return null;
    if (entry.flags & 1) throw new ZipRefused("o arquivo tem senha");
    if (entry.method !== 0 && entry.method !== 8) {
      throw new ZipRefused("o arquivo foi compactado de um jeito que a pagina nao le");
    }
    inflating += entry.unpacked;
    if (inflating > LARGEST_READ) {
      throw new ZipRefused("a planilha e grande demais: a pagina le dela ate 4 MiB de dados, o " +
        "bastante para alguns milhares de linhas");
    }
    const { local } = entry;
    if (!fits(local, 30) || u32(local) !== 0x04034b50) throw new ZipRefused(DAMAGED);
    const from = local + 30 + u16(local + 26) + u16(local + 28);
    if (!fits(from, entry.packed)) throw new ZipRefused(DAMAGED);
    const packed = bytes.subarray(from, from + entry.packed);
    const unpacked = entry.method === 8 ? await inflated(packed, entry.unpacked) : packed;
    if (unpacked.length !== entry.unpacked) throw new ZipRefused(DAMAGED);
    return unpacked;
  }

  return { names: [...entries.keys()], read };
}

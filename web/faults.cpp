// The page's entry points beside `main`: every fault of the input, for its editor to mark, and
// the input taken as a spreadsheet's rows. The page calls them before the program runs on the
// same file; they write nothing to standard output, so the program's own output stays the
// native program's. The link exports them (cmake/web.cmake).

#include <array>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "records/records.hpp"
#include "records/report.hpp"
#include "records/scanner.hpp"
#include "records/sheet.hpp"

namespace {

constexpr const char* INPUT_FILE = "NSuica.in";
constexpr const char* LIST_FILE = "/faltas";
constexpr const char* SHEET_FILE = "/planilha";
constexpr const char* ROWS_FILE = "/linhas";
constexpr const char* COLUMNS_FILE = "/colunas";
constexpr const char* DROP_FILE = "/tirar";
constexpr const char* TAKEN_OUT_FILE = "/sem-colunas";
constexpr std::size_t READ_CHUNK = std::size_t{32} * 1024;  // as the loader reads

// One line a fault, in file order: its line, a tab, its column (in bytes, both from 1), a tab,
// and the words that the program's report starts with for it; where a swap mends it for
// certain, a tab, the code of the character to swap in hexadecimal, a tab and the one to put in
// its place.
void list_malformed(void* list, const Malformed& m) {
    auto* out = static_cast<std::FILE*>(list);
    std::fprintf(out, "%" PRId64 "\t%" PRId64 "\t", m.line, m.column);
    report_malformed_headline(out, INPUT_FILE, m);
    if (const Swap swap = certain_swap(m); swap.from != 0)
        std::fprintf(out, "\t%04" PRIX32 "\t%c", swap.from, swap.to);
    std::fputc('\n', out);
}

void list_beyond(void* list, std::int64_t line, std::int64_t column) {
    auto* out = static_cast<std::FILE*>(list);
    std::fprintf(out, "%" PRId64 "\t%" PRId64 "\t", line, column);
    report_too_many(out, INPUT_FILE, RECORD_SLOTS - 1);
}

// The file `path` whole into `text`.
bool read_whole(const char* path, std::string& text) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) return false;
    std::array<char, READ_CHUNK> chunk{};
    for (std::size_t got = 0; (got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0;)
        text.append(chunk.data(), got);
    std::fclose(in);
    return true;
}

// NSuica.in, in the current folder: the editor's text, at most 1 MiB.
bool read_input(std::string& text) {
    return read_whole(INPUT_FILE, text);
}

// What stops a sheet's rows from becoming entries, counted in words, with no line break:
// "3 celulas e 1 linha de outro numero de celulas impedem a conversao em entradas", or where
// most rows are not 8 cells wide, "as linhas tem 9 colunas, e uma entrada tem 8".
void write_counted(std::FILE* out, const SheetFaults& n) {
    if (n.width != 8) {
        std::fprintf(out, "as linhas tem %" PRId64 " coluna%s, e uma entrada tem 8", n.width,
                     n.width == 1 ? "" : "s");
        return;
    }
    if (n.cells > 0) std::fprintf(out, "%" PRId64 " celula%s", n.cells, n.cells == 1 ? "" : "s");
    if (n.cells > 0 && n.rows > 0) std::fputs(" e ", out);
    if (n.rows > 0) {
        std::fprintf(out, "%" PRId64 " linha%s de outro numero de celulas", n.rows,
                     n.rows == 1 ? "" : "s");
    }
    std::fprintf(out, " %s a conversao em entradas", n.cells + n.rows == 1 ? "impede" : "impedem");
}

}  // namespace

// Lists every fault of NSuica.in, in the current folder, into /faltas, in file order. Where
// the input is a sheet's rows (or is taken for them where `sheet` is not 0, as a workbook's
// are), they are the sheet's, each cell named as the sheet names it where `references` is not
// 0, else by its column and its line, and where the rows are wider than 8, their columns go
// into /colunas; otherwise they are the entries', and where there is none, the entries go as a
// sheet's rows into /linhas (left out where there is no entry). Returns 2 for a sheet's rows, 1
// for other text that an editor can show, 0 when the program takes the input for something
// else (UTF-16, UTF-32, a document), -1 when a file cannot be opened.
extern "C" int nsuica_faults(int references, int sheet) {
    std::string text;
    if (!read_input(text)) return -1;
    std::FILE* out = std::fopen(LIST_FILE, "wb");
    if (out == nullptr) return -1;
    std::remove(ROWS_FILE);
    std::remove(COLUMNS_FILE);
    if (sheet != 0 || is_sheet_text(text)) {
        const SheetFaults n = list_sheet_faults(
            out, text, references != 0 ? SheetNames::reference : SheetNames::line);
        std::fclose(out);
        std::FILE* columns = std::fopen(COLUMNS_FILE, "wb");
        if (columns == nullptr) return -1;
        write_sheet_columns(columns, text, n.width);
        std::fclose(columns);
        return 2;
    }
    static std::array<InputRecord, RECORD_SLOTS> slots;
    const FaultListener listener{
        .context = out, .malformed = list_malformed, .beyond = list_beyond};
    const ScanResult r = scan_records(text, RecordTable{slots.data(), RECORD_SLOTS}, &listener);
    std::fclose(out);
    if (r.end == ScanEnd::loaded && r.entries > 0) {
        std::FILE* rows = std::fopen(ROWS_FILE, "wb");
        if (rows == nullptr) return -1;
        write_sheet_rows(rows, std::span(slots).subspan(1, static_cast<std::size_t>(r.entries)));
        std::fclose(rows);
    }
    const bool other =
        r.end == ScanEnd::utf16 || r.end == ScanEnd::utf32 || r.end == ScanEnd::not_text;
    return other ? 0 : 1;
}

// Takes NSuica.in, in the current folder, as a spreadsheet's rows: pasted from it when `pasted`
// is not 0, else a file that it saved, or a workbook's rows where `book` is not 0. Writes into
// /planilha what the page says of it, in one line, and where the rows are entries, the entries
// after it. Returns 1 when they are, 0 when not, 2 when no row holds numbers at all, -1 when
// either file cannot be opened.
extern "C" int nsuica_sheet(int pasted, int book) {
    std::string text;
    if (!read_input(text)) return -1;
    std::FILE* out = std::fopen(SHEET_FILE, "wb");
    if (out == nullptr) return -1;
    const SheetVerdict v = judge_sheet(text, pasted != 0 ? SheetFrom::paste : SheetFrom::file);
    if (v.fault != SheetFault::none) {
        // A sheet's rows, a workbook's even where they hold words: every fault is in the list,
        // counted here.
        if (v.fault != SheetFault::no_rows && (pasted != 0 || book != 0 || is_sheet_text(text))) {
            write_counted(out, list_sheet_faults(nullptr, text, SheetNames::line));
        } else {
            report_sheet_fault(out, text, v);
        }
        std::fputc('\n', out);
        std::fclose(out);
        return v.fault == SheetFault::no_rows ? 2 : 0;
    }
    if (v.rows == 1) {
        std::fputs("1 linha da planilha virou entrada.", out);
    } else {
        std::fprintf(out, "%" PRId64 " linhas da planilha viraram entradas.", v.rows);
    }
    if (v.header) std::fputs(" A primeira linha, de titulos, ficou de fora.", out);
    std::fputc('\n', out);
    write_sheet_entries(out, text, v);
    std::fclose(out);
    return 1;
}

// Takes the columns that /tirar marks out of NSuica.in's rows, in the current folder, into
// /sem-colunas: column i (from 0) where the byte i of /tirar is '1'. Returns 1, or -1 when a
// file cannot be opened.
extern "C" int nsuica_columns() {
    std::string text;
    std::string drop;
    if (!read_input(text) || !read_whole(DROP_FILE, drop)) return -1;
    std::FILE* out = std::fopen(TAKEN_OUT_FILE, "wb");
    if (out == nullptr) return -1;
    write_without_columns(out, text, drop);
    std::fclose(out);
    return 1;
}

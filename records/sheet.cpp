#include "records/sheet.hpp"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>

#include "common/user_text.hpp"
#include "records/scanner.hpp"

namespace {

constexpr std::int64_t ROW_CELLS = 8;
constexpr std::string_view BOM = "\xEF\xBB\xBF";
// An integer's magnitude is counted up to this, past either end of the program's range.
constexpr std::int64_t PAST_ENDS = std::int64_t{INT32_MAX} + 2;
// Columns that a chooser shows at most, one box each: a sheet of more is no list of entries
// with a few columns beside them, and a text of many thousand would hold the page.
constexpr std::int64_t SHOWN_COLUMNS = 100;
// A cell is named in a message by this many bytes at most, cut between characters.
constexpr std::size_t SHOWN_CELL = 24;

// `size` bytes of `text` from `from`, both within it. string_view's substr checks them by
// throwing, which would bring the C++ runtime's exceptions into a program that has none.
constexpr std::string_view part(std::string_view text, std::size_t from, std::size_t size) {
    return {text.data() + from, size};
}

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view cell) {
    const std::size_t first = cell.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return part(cell, first, cell.find_last_not_of(' ') - first + 1);
}

// A header's cell is a word: it starts with a letter, of any alphabet.
bool is_word(std::string_view cell) {
    if (cell.empty()) return false;
    const auto c = static_cast<unsigned char>(cell[0]);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// How many digits `text` has from `at`.
std::size_t digits(std::string_view text, std::size_t at) {
    std::size_t n = 0;
    while (at + n < text.size() && is_digit(text[at + n]))
        ++n;
    return n;
}

// Digits grouped by '.' in threes after the first group: 1.267, 12.345.678.
bool is_grouped(std::string_view unsigned_text) {
    std::size_t n = digits(unsigned_text, 0);
    if (n == 0 || n > 3 || n == unsigned_text.size()) return false;
    while (n < unsigned_text.size()) {
        if (unsigned_text[n] != '.' || digits(unsigned_text, n + 1) != 3) return false;
        n += 4;
    }
    return true;
}

// Digits, one '.' or ',', and digits or none: 12,5, 12.5 or 12. `unsigned_text` is not all
// digits.
bool is_fraction(std::string_view unsigned_text) {
    const std::size_t n = digits(unsigned_text, 0);
    if (n == 0) return false;
    const char mark = unsigned_text[n];
    return (mark == '.' || mark == ',') &&
           n + 1 + digits(unsigned_text, n + 1) == unsigned_text.size();
}

// Digits among '/', ':', '-', '.' and spaces, with a '/' or a ':', or two '-' or '.':
// 03/04/2024, 12:30, 2024-04-03, 03.04.2024.
bool is_date(std::string_view text) {
    if (text.find_first_not_of("0123456789/:-. ") != std::string_view::npos) return false;
    if (digits(text, 0) == 0) return false;
    if (text.find_first_of("/:") != std::string_view::npos) return true;
    return std::count(text.begin(), text.end(), '-') >= 2 ||
           std::count(text.begin(), text.end(), '.') >= 2;
}

// A logical value, as a sheet shows one or as LibreOffice writes one as a formula:
// VERDADEIRO, FALSO, TRUE, FALSE, =TRUE(), in any case.
bool is_boolean(std::string_view cell) {
    if (cell.starts_with('=') && cell.ends_with("()")) cell = part(cell, 1, cell.size() - 3);
    const auto same_letter = [](char a, char b) {
        return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
    };
    const std::array<std::string_view, 4> words = {"VERDADEIRO", "FALSO", "TRUE", "FALSE"};
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
        return std::equal(cell.begin(), cell.end(), word.begin(), word.end(), same_letter);
    });
}

// What a cell holds: an integer of the program's range, or why not.
SheetFault judge_cell(std::string_view cell, std::int32_t& value) {
    if (cell.empty()) return SheetFault::empty;
    if (!is_digit(cell[0]) && is_boolean(cell)) return SheetFault::boolean;
    if (cell[0] == '=') return SheetFault::formula;
    const bool sign = cell[0] == '+' || cell[0] == '-';
    const std::string_view magnitude = sign ? part(cell, 1, cell.size() - 1) : cell;
    if (!magnitude.empty() && digits(magnitude, 0) == magnitude.size()) {
        // Counted no further than past the range's ends: never an overflow.
        const std::int64_t n = std::accumulate(
            magnitude.begin(), magnitude.end(), std::int64_t{0},
            [](std::int64_t sum, char c) { return std::min(sum * 10 + (c - '0'), PAST_ENDS); });
        const std::int64_t signed_n = cell[0] == '-' ? -n : n;
        if (signed_n < INT32_MIN || signed_n > INT32_MAX) return SheetFault::out_of_range;
        value = static_cast<std::int32_t>(signed_n);
        return SheetFault::none;
    }
    if (cell[0] == '#') return SheetFault::error;
    if (is_grouped(magnitude)) return SheetFault::thousands;
    if (is_fraction(magnitude)) return SheetFault::decimal;
    if (is_date(cell)) return SheetFault::date;
    return SheetFault::not_integer;
}

SheetFault judge_cell(std::string_view cell) {
    std::int32_t value = 0;
    return judge_cell(cell, value);
}

// An entry's pair of numbers, as 2-3 or 2--3: no number that a sheet writes.
bool is_pair(std::string_view cell) {
    const std::size_t first = digits(cell, 0);
    if (first == 0 || first >= cell.size() || cell[first] != '-') return false;
    const std::size_t second = first + 1 + (first + 1 < cell.size() && cell[first + 1] == '-');
    return second < cell.size() && second + digits(cell, second) == cell.size();
}

// Whether a cell is a number as a spreadsheet writes one: an integer, in the program's range or
// not, a decimal, digits grouped in thousands, a date or a time.
bool is_number(std::string_view cell) {
    if (is_pair(cell)) return false;
    switch (judge_cell(cell)) {
        case SheetFault::none:
        case SheetFault::out_of_range:
        case SheetFault::thousands:
        case SheetFault::decimal:
        case SheetFault::date:
            return true;
        default:
            return false;
    }
}

// The integer that a cell judged to hold one holds.
std::int32_t integer_of(std::string_view cell) {
    std::int32_t value = 0;
    judge_cell(cell, value);
    return value;
}

// One cell of a row: its text, spaces around it and its quotes left out (a quote doubled
// inside it stays doubled), and the offset into the whole text where it starts, or where an
// empty cell stands.
struct Cell {
    std::string_view text;
    std::size_t at = 0;
};

// A row's first eight cells, and how many cells it has up to its last one that is not empty:
// empty cells after the eighth are no cells.
struct Row {
    std::array<Cell, ROW_CELLS> cells{};
    std::int64_t count = 0;
    std::int64_t total = 0;    // its cells, empty ones at its end included
    std::int64_t filled = 0;   // up to its last one that is not empty
    std::int64_t numbers = 0;  // of its cells, those that are numbers
    std::int64_t words = 0;    // and those that are words
    std::size_t at = 0;        // where the row starts
    std::size_t end = 0;       // where its last cell ends, before its line end
    std::int64_t number = 0;   // the row's place in the text, from 1, blank rows counted
};

// The rows of a text one after another. A row ends at a line end ("\n", "\r\n" or a lone
// "\r") outside quotes: a cell in double quotes, as spreadsheets save one (RFC 4180), holds
// separators and line ends, and "" stands for one quote in it.
struct Rows {
    std::string_view text;
    char separator;
    std::size_t at = 0;
    std::int64_t number = 0;  // of the row last taken, from 1
    bool broken = false;      // whether the row last taken ended in a line end
    bool judged = true;       // whether a row's cells are judged as it is taken: numbers, words

    Rows(std::string_view all, char separator_of_cells) : text(all), separator(separator_of_cells) {
        if (text.starts_with(BOM)) at = BOM.size();
    }

    // Where the cell that starts at `from` ends: at a separator, a line end or the text's end.
    std::size_t plain_end(std::size_t from) const {
        const char ends[] = {separator, '\r', '\n'};
        return std::min(text.find_first_of(std::string_view(ends, 3), from), text.size());
    }

    // The cell of the bytes from `from` to `to`, spaces around it left out.
    Cell cell_of(std::size_t from, std::size_t to) const {
        const std::string_view cell = trimmed(part(text, from, to - from));
        return {cell, cell.empty() ? from : static_cast<std::size_t>(cell.data() - text.data())};
    }

    // The cell that starts at `from`; `end` is set where it ends.
    Cell cell_at(std::size_t from, std::size_t& end) const {
        const std::size_t first = std::min(text.find_first_not_of(' ', from), text.size());
        if (first < text.size() && text[first] == '"') {
            // The closing quote: one not doubled. With none, or with more than spaces after it
            // before the cell ends, the quote is the cell's own character.
            std::size_t close = first + 1;
            while ((close = text.find('"', close)) != std::string_view::npos &&
                   part(text, close, text.size() - close).starts_with("\"\""))
                close += 2;
            if (close != std::string_view::npos) {
                end = std::min(text.find_first_not_of(' ', close + 1), text.size());
                if (end == plain_end(end)) return cell_of(first + 1, close);
            }
        }
        end = plain_end(from);
        return cell_of(from, end);
    }

    // Calls `each(from, end, cell)` for every cell of the row that starts where the rows are,
    // `from` to `end` being its bytes, quotes and spaces with them, and moves past the row.
    template <typename Each>
    void walk(Each each) {
        for (;;) {
            std::size_t end = at;
            const Cell cell = cell_at(at, end);
            each(at, end, cell);
            at = end + 1;
            if (end < text.size() && text[end] == separator) continue;
            broken = end < text.size();
            if (broken && part(text, end, text.size() - end).starts_with("\r\n")) ++at;
            return;
        }
    }

    bool next(Row& row) {
        if (at >= text.size()) return false;
        row = Row{};
        row.at = at;
        auto* kept = row.cells.begin();
        std::int64_t total = 0;
        std::int64_t last_filled = 0;
        walk([&](std::size_t, std::size_t end, const Cell& cell) {
            // A cell past the eighth is counted, not kept.
            if (kept != row.cells.end()) *kept++ = cell;
            ++total;
            if (!cell.text.empty()) last_filled = total;
            if (judged) {
                row.numbers += is_number(cell.text) ? 1 : 0;
                row.words += is_word(cell.text) ? 1 : 0;
            }
            row.end = end;
        });
        // A row of empty cells alone is blank.
        row.count = last_filled == 0 ? 0 : std::max(last_filled, std::min(total, ROW_CELLS));
        row.total = total;
        row.filled = last_filled;
        row.number = ++number;
        return true;
    }
};

// The line and the column (in bytes, both from 1) of offsets into a text, asked in order.
struct Places {
    std::string_view text;
    std::size_t at = 0;
    std::int64_t line = 1;
    std::size_t line_start = 0;

    explicit Places(std::string_view all) : text(all) {
        if (text.starts_with(BOM)) at = line_start = BOM.size();
    }

    // `offset` is not before the one asked last.
    std::pair<std::int64_t, std::int64_t> of(std::size_t offset) {
        for (; at < offset; ++at) {
            if (!is_line_end(text[at])) continue;
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
            ++line;
            line_start = at + 1;
        }
        return {line, static_cast<std::int64_t>(offset - line_start) + 1};
    }
};

// The separator of a saved file: that of its first line that holds one. A tab first, since
// a cell may hold ',' or ';'; then ';', between a Portuguese sheet's columns, whose decimals
// have ','.
char separator_of(std::string_view text) {
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", from), text.size());
        const std::string_view line = part(text, from, end - from);
        for (const char c : {'\t', ';', ','})
            if (line.find(c) != std::string_view::npos) return c;
        from = end + 1;
    }
    return ',';
}

// Whether `row`, the first that is not blank, is a header: two cells or more, all words.
bool is_header(const Row& row) {
    return row.count >= 2 && row.words == row.count;
}

// Calls `row(r, header)` for each row that is not blank, until it returns false; the verdict
// then has the text's separator and whether it has a header. Only the first row's cells are
// judged, to tell a header, unless `judged`: judging every cell is most of a pass's cost.
template <typename Each>
SheetVerdict each_row(std::string_view text, SheetFrom from, Each row, bool judged = false) {
    SheetVerdict v;
    v.separator = from == SheetFrom::paste ? '\t' : separator_of(text);
    Rows rows(text, v.separator);
    Row r;
    bool first = true;
    while (rows.next(r)) {
        if (r.count == 0) continue;
        const bool header = first && is_header(r);
        first = false;
        rows.judged = judged;
        v.header = v.header || header;
        if (!row(r, header)) return v;
    }
    return v;
}

}  // namespace

SheetVerdict judge_sheet(std::string_view text, SheetFrom from) {
    SheetFault fault = SheetFault::none;
    std::int64_t rows = 0;
    std::int64_t cell = 0;
    Cell at{};
    SheetVerdict v = each_row(text, from, [&](const Row& r, bool header) {
        if (header) return true;
        if (r.count != ROW_CELLS) {
            fault = SheetFault::cells;
            cell = r.count;
            at = Cell{{}, r.at};
            return false;
        }
        for (std::size_t i = 0; i < r.cells.size(); ++i) {
            cell = static_cast<std::int64_t>(i) + 1;
            at = r.cells[i];
            fault = judge_cell(at.text);
            if (fault != SheetFault::none) return false;
        }
        ++rows;
        return true;
    });
    v.fault = fault;
    if (fault == SheetFault::none) {
        v.rows = rows;
        if (rows == 0) v.fault = SheetFault::no_rows;
        return v;
    }
    v.cell = cell;
    Places places(text);
    v.line = places.of(at.at).first;
    v.cell_from = static_cast<std::int64_t>(at.at);
    v.cell_size = std::ssize(at.text);
    return v;
}

void write_sheet_entries(std::FILE* out, std::string_view text, const SheetVerdict& verdict) {
    Rows rows(text, verdict.separator);
    Row r;
    bool first = true;
    bool header = verdict.header;
    while (rows.next(r)) {
        if (header && r.count > 0) {
            header = false;
            continue;
        }
        if (!first) std::fputc('\n', out);
        first = false;
        if (r.count == 0) continue;
        std::array<std::int32_t, ROW_CELLS> n{};
        std::transform(r.cells.begin(), r.cells.end(), n.begin(),
                       [](const Cell& cell) { return integer_of(cell.text); });
        std::fprintf(out,
                     "%" PRId32 ", %" PRId32 "-%" PRId32 ",%" PRId32 "-%" PRId32 ",%" PRId32
                     ",%" PRId32 "-%" PRId32,
                     n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
    }
    if (!first && rows.broken) std::fputc('\n', out);
}

namespace {

const char* why(SheetFault fault) {
    switch (fault) {
        case SheetFault::thousands:
            return " nao e um numero inteiro (sem separador de milhar)";
        case SheetFault::decimal:
            return " nao e um numero inteiro (tem casas decimais)";
        case SheetFault::date:
            return " e uma data ou uma hora, nao um numero inteiro";
        case SheetFault::error:
            return " e um erro da planilha, nao um numero";
        case SheetFault::out_of_range:
            return " esta fora do intervalo de -2147483648 a 2147483647";
        case SheetFault::boolean:
            return " e um valor logico (verdadeiro ou falso), nao um numero";
        case SheetFault::formula:
        case SheetFault::not_integer:
        case SheetFault::none:
        case SheetFault::no_rows:
        case SheetFault::cells:
        case SheetFault::empty:
            break;
    }
    return " nao e um numero inteiro";
}

// A cell that is no integer, shown as far as a message shows one, and why it is none, after
// `named` ("a celula " or nothing). A formula that a program wrote with no value is named as a
// formula: only the spreadsheet can work out its value.
void write_cell(std::FILE* out, const char* named, std::string_view cell, SheetFault fault) {
    std::fputs(fault == SheetFault::formula ? "a formula " : named, out);
    const std::size_t shown = whole_characters(cell, SHOWN_CELL);
    write_user_text(out, part(cell, 0, shown));
    if (shown < cell.size()) std::fputs("...", out);
    std::fputs(fault == SheetFault::formula
                   ? " nao tem valor calculado; abra a planilha e salve-a no programa de planilhas"
                   : why(fault),
               out);
}

// A column's name as a sheet gives it, from 0: A to Z, then AA, AB...
void write_column(std::FILE* out, std::int64_t column) {
    if (column >= 26) write_column(out, column / 26 - 1);
    std::fputc('A' + static_cast<int>(column % 26), out);
}

// How many cells a row has in a sheet `width` wide: empty cells past the sheet's width, or
// past the eighth where it is narrower, are no cells.
std::int64_t cells_of(const Row& r, std::int64_t width) {
    return std::max(r.filled, std::min(r.total, std::max(width, ROW_CELLS)));
}

// The width of most of a text's rows (a header and blank rows aside), and whether they are a
// sheet's: most rows of that width, two cells or more, and most cells of those rows numbers.
// Columns past the eighth that are empty in every row of that width are none: a range copied
// with empty columns beside it is as wide as its cells. With no width of most rows, the width
// is the one that a count by majority kept last.
struct Shape {
    std::int64_t width = 0;
    bool sheet = false;
};

Shape shape_of(std::string_view text) {
    std::int64_t rows = 0;
    std::int64_t width = 0;
    std::int64_t votes = 0;
    each_row(text, SheetFrom::file, [&](const Row& r, bool header) {
        if (header) return true;
        ++rows;
        if (votes == 0) width = r.total;
        votes += r.total == width ? 1 : -1;
        return true;
    });
    // Past 8 cells, the width is known once the widest filled row of that width is: one more
    // pass. Within 8, it is known already.
    if (width > ROW_CELLS) {
        std::int64_t filled = 0;
        each_row(text, SheetFrom::file, [&](const Row& r, bool header) {
            if (!header && r.total == width) filled = std::max(filled, r.filled);
            return true;
        });
        width = std::max(filled, ROW_CELLS);
    }
    std::int64_t of_width = 0;
    std::int64_t numbers = 0;
    each_row(
        text, SheetFrom::file,
        [&](const Row& r, bool header) {
            if (header || cells_of(r, width) != width) return true;
            ++of_width;
            numbers += r.numbers;
            return true;
        },
        true);
    return {width, width >= 2 && of_width * 2 > rows && numbers * 2 > of_width * width};
}

}  // namespace

void report_sheet_fault(std::FILE* out, std::string_view text, const SheetVerdict& verdict) {
    switch (verdict.fault) {
        case SheetFault::none:
            return;
        case SheetFault::no_rows:
            std::fputs("nenhuma linha tem os 8 numeros de uma entrada", out);
            return;
        case SheetFault::cells:
            std::fprintf(out, "%" PRId64 " celula%s na linha %" PRId64 "; uma entrada tem 8",
                         verdict.cell, verdict.cell == 1 ? "" : "s", verdict.line);
            return;
        case SheetFault::empty:
            std::fprintf(out, "linha %" PRId64 ": a celula da coluna %" PRId64 " esta vazia",
                         verdict.line, verdict.cell);
            return;
        default:
            break;
    }
    std::fprintf(out, "linha %" PRId64 ": ", verdict.line);
    write_cell(out, "a celula ",
               part(text, static_cast<std::size_t>(verdict.cell_from),
                    static_cast<std::size_t>(verdict.cell_size)),
               verdict.fault);
}

bool is_sheet_text(std::string_view text) {
    return shape_of(text).sheet;
}

SheetFaults list_sheet_faults(std::FILE* out, std::string_view text, SheetNames names) {
    SheetFaults n;
    n.width = shape_of(text).width;
    const char separator = separator_of(text);
    Places places(text);
    bool first = true;
    const auto row_name = [&](const Row& r, std::int64_t line) {
        return names == SheetNames::reference ? r.number : line;
    };
    each_row(text, SheetFrom::file, [&](const Row& r, bool header) {
        if (header) return true;
        if (first && n.width != ROW_CELLS && out != nullptr) {
            const auto [line, column] = places.of(r.at);
            std::fprintf(
                out,
                "%" PRId64 "\t%" PRId64 "\tAs linhas tem %" PRId64
                " coluna%s; uma entrada tem 8%s.\n",
                line, column, n.width, n.width == 1 ? "" : "s",
                n.width < ROW_CELLS ? ": acrescente na planilha as colunas que faltam" : "");
        }
        first = false;
        const std::int64_t cells = cells_of(r, n.width);
        if (cells != n.width) {
            ++n.rows;
            if (out == nullptr) return true;
            // A row short of cells is mended at its end, where the missing ones go.
            const bool short_row = cells < n.width;
            const auto [line, column] = places.of(short_row ? r.end : r.at);
            std::fprintf(out,
                         "%" PRId64 "\t%" PRId64 "\tLinha %" PRId64 ": tem %" PRId64 " celula%s; ",
                         line, column, row_name(r, line), cells, cells == 1 ? "" : "s");
            if (n.width == ROW_CELLS) {
                std::fputs("uma entrada tem 8.", out);
            } else {
                std::fprintf(out, "as outras linhas tem %" PRId64 ".", n.width);
            }
            // What mends it for certain: as many separators as it lacks cells, typed there.
            if (short_row) {
                std::fprintf(out, "\t\t\t0\t%" PRId64 "\t%02X", n.width - r.total,
                             static_cast<unsigned>(static_cast<unsigned char>(separator)));
            }
            std::fputc('\n', out);
            return true;
        }
        if (n.width != ROW_CELLS) return true;
        for (std::size_t i = 0; i < r.cells.size(); ++i) {
            const Cell& cell = r.cells[i];
            const SheetFault fault = judge_cell(cell.text);
            if (fault == SheetFault::none) continue;
            ++n.cells;
            if (out == nullptr) continue;
            const auto [line, column] = places.of(cell.at);
            std::fprintf(out, "%" PRId64 "\t%" PRId64 "\tCelula ", line, column);
            write_column(out, static_cast<std::int64_t>(i));
            if (names == SheetNames::reference) {
                std::fprintf(out, "%" PRId64 ": ", r.number);
            } else {
                std::fprintf(out, " da linha %" PRId64 ": ", line);
            }
            if (fault == SheetFault::empty) {
                std::fputs("esta vazia; uma entrada tem 8 numeros", out);
            } else {
                write_cell(out, "", cell.text, fault);
            }
            std::fprintf(out, ".\t\t\t%zu\n", cell.text.size());
        }
        return true;
    });
    return n;
}

void write_sheet_columns(std::FILE* out, std::string_view text, std::int64_t width) {
    if (width <= ROW_CELLS || width > SHOWN_COLUMNS) return;
    Rows rows(text, separator_of(text));
    Row r;
    std::size_t first = rows.at;
    while (rows.next(r) && r.count == 0)
        first = rows.at;
    rows.at = first;
    std::int64_t column = 0;
    rows.walk([&](std::size_t, std::size_t, const Cell& cell) {
        if (column >= width) return;
        write_column(out, column++);
        std::fputc('\t', out);
        const std::size_t shown = whole_characters(cell.text, SHOWN_CELL);
        write_user_text(out, part(cell.text, 0, shown));
        if (shown < cell.text.size()) std::fputs("...", out);
        std::fputc('\n', out);
    });
    for (; column < width; ++column) {
        write_column(out, column);
        std::fputs("\t\n", out);
    }
}

void write_without_columns(std::FILE* out, std::string_view text, std::string_view drop) {
    Rows rows(text, separator_of(text));
    std::fwrite(text.data(), 1, rows.at, out);
    while (rows.at < text.size()) {
        std::size_t column = 0;
        std::size_t last = rows.at;
        bool written = false;
        rows.walk([&](std::size_t from, std::size_t end, const Cell&) {
            last = end;
            const bool dropped = column < drop.size() && drop[column] == '1';
            ++column;
            if (dropped) return;
            if (written) std::fputc(rows.separator, out);
            std::fwrite(text.data() + from, 1, end - from, out);
            written = true;
        });
        // The row's line end, as it was.
        std::fwrite(text.data() + last, 1, std::min(rows.at, text.size()) - last, out);
    }
}

bool is_sheet_row(std::string_view line) {
    // One row taken: a line of words alone is a header, and leaves none.
    return judge_sheet(line, SheetFrom::file).rows == 1;
}

void write_sheet_rows(std::FILE* out, std::span<const InputRecord> entries) {
    for (const InputRecord& r : entries) {
        std::fprintf(out,
                     "%" PRId32 "\t%" PRId32 "\t%" PRId32 "\t%" PRId32 "\t%" PRId32 "\t%" PRId32
                     "\t%" PRId32 "\t%" PRId32 "\r\n",
                     r.item1, r.item2_a, r.item2_b, r.item3_a, r.item3_b, r.item4, r.item5_a,
                     r.item5_b);
    }
}

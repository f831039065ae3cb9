#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "records/records.hpp"

// A spreadsheet's rows of eight integers, each one entry with no guess: the columns a to h
// become "a, b-c,d-e,f,g-h". Users keep their entries in a sheet; this takes them from there.

// Where the rows come from: a range copied from the sheet, which every spreadsheet hands over
// with a tab between cells, or a file that it saved, with one same separator throughout
// (',', ';' or a tab).
enum class SheetFrom { paste, file };

// Why the rows are not entries.
enum class SheetFault {
    none,
    no_rows,       // no row of numbers at all
    cells,         // a row of another count of cells than 8; `cell` is that count
    empty,         // an empty cell among the eight
    thousands,     // digits grouped by '.', as 1.267
    decimal,       // a fraction, as 12,5 or 12.5
    date,          // a date or a time, as 03/04/2024 or 12:30
    error,         // a spreadsheet's error, as #N/D
    out_of_range,  // an integer outside the 32-bit range
    boolean,       // a logical value, as VERDADEIRO or =TRUE()
    formula,       // a formula with no value worked out, as =A1+B1
    not_integer,   // anything else
};

// What a text holds, judged as a sheet's rows.
struct SheetVerdict {
    SheetFault fault = SheetFault::none;
    std::int64_t rows = 0;  // with no fault: the rows that become entries
    bool header = false;    // the first row is of words, and is left out
    char separator = '\t';
    // With a fault: its line (from 1), the cell's place in the row (from 1), and the cell's
    // text, spaces around it left out, as an offset into the text and a size: for an empty
    // cell, where it stands, and for a row of another count of cells, where the row starts,
    // each of size 0.
    std::int64_t line = 0;
    std::int64_t cell = 0;
    std::int64_t cell_from = 0;
    std::int64_t cell_size = 0;
};

// Judges every line of `text`. Lines end in "\n", "\r\n" or "\r"; a line of no cell but empty
// ones is blank and is kept as it is. Spaces around a cell and empty cells after the eighth
// are allowed; a UTF-8 byte-order mark at the start is left out.
SheetVerdict judge_sheet(std::string_view text, SheetFrom from);

// Writes the entries of a text that `judge_sheet` found to hold no fault: one line a row, in
// the order of the rows, lines joined by "\n", and a last "\n" where the text ends in one.
// A blank line stays blank; a header is left out with its line.
void write_sheet_entries(std::FILE* out, std::string_view text, const SheetVerdict& verdict);

// Why the rows are not entries, naming the line and the cell, with no line break:
// "linha 5: a celula 1.267 nao e um numero inteiro (sem separador de milhar)".
void report_sheet_fault(std::FILE* out, std::string_view text, const SheetVerdict& verdict);

// Whether one line of the input is a sheet's 8 columns of integers, saved as a file.
bool is_sheet_row(std::string_view line);

// Whether `text` is a sheet's rows, saved as a file or typed, and not entries: most of its
// rows that are not blank (a header aside) have one same count of cells, 2 or more, apart by
// its separator (as a saved file's is found), and most of their cells are numbers as a
// spreadsheet writes them: integers, decimals, dates. A row of entries has 5 cells apart by
// ',', or by ';' where a sheet wrote ';' for ',', and its pairs (2-3) are no such numbers.
bool is_sheet_text(std::string_view text);

// How a sheet's fault names its cell: as the sheet does (C5), where the text's row N is the
// sheet's row N, as in a file that it saved; or by its column and its line (C da linha 5), as
// in rows pasted anywhere into a text.
enum class SheetNames { reference, line };

// What stops a sheet's rows from becoming entries: the width of most of them where it is not
// 8, cells that hold no integer of the program's range, and rows of another width.
struct SheetFaults {
    std::int64_t cells = 0;
    std::int64_t rows = 0;
    std::int64_t width = 8;
};

// Every fault of `text` taken as a sheet's rows (as a saved file), in the order of the text,
// and counts them. Each is one line of `out` (nothing is written where it is null): its line
// and its column (in bytes, both from 1; a UTF-8 byte-order mark is no part of the first
// line), its words, and after two empty fields, the size of the cell in bytes; tabs between
// them: "5\t9\tCelula C5: 03/04/2024 e uma data ou uma hora, nao um numero inteiro.\t\t\t10".
// - Where most rows are not 8 cells wide, that is one fault, at the first row, and their cells
//   are not judged: "As linhas tem 9 colunas; uma entrada tem 8.".
// - A row of another width than most is a fault at its start; one short of cells is at its
//   end, with a size of 0, and after it the count of cells that it lacks and the code of the
//   separator in hexadecimal, which typed there so many times mend it.
SheetFaults list_sheet_faults(std::FILE* out, std::string_view text, SheetNames names);

// The columns of a sheet's rows `width` wide, as list_sheet_faults counts it, where that is
// more than 8: one line each, its name (A, B...), a tab and the text of its cell in the first
// row that is not blank, as a message shows a cell. Nothing where they are 8 wide or less, or
// more than 100.
void write_sheet_columns(std::FILE* out, std::string_view text, std::int64_t width);

// `text` with the columns that `drop` marks taken out of every row: the column numbered i from
// 0 goes where drop[i] is '1'. Every other byte stays as it was, separators, quotes and line
// ends.
void write_without_columns(std::FILE* out, std::string_view text, std::string_view drop);

// Writes each entry's eight numbers as a sheet's row, in the order of the columns a to h, cells
// apart by tabs and each row ending in "\r\n", as spreadsheets copy a range: the way back to the
// sheet that the entries came from.
void write_sheet_rows(std::FILE* out, std::span<const InputRecord> entries);

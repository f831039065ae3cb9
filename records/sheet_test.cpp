#include "records/sheet.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/temporary_file.hpp"

namespace {

// The entries made of `text`, or why there are none, after "!".
std::string converted(const std::string& text, SheetFrom from) {
    std::FILE* out = temporary_file();
    if (out == nullptr) return "no temporary file";
    const SheetVerdict v = judge_sheet(text, from);
    if (v.fault == SheetFault::none) {
        write_sheet_entries(out, text, v);
    } else {
        std::fputc('!', out);
        report_sheet_fault(out, text, v);
    }
    std::string said = contents(out);
    std::fclose(out);
    return said;
}

TEST(Sheet, TakesRowsOfEightIntegersAndNamesTheFirstCellThatIsNot) {
    const SheetFrom paste = SheetFrom::paste;
    const SheetFrom file = SheetFrom::file;
    struct Case {
        const char* text;
        SheetFrom from;
        const char* said;
    };
    const Case kCases[] = {
        {"1\t2\t3\t4\t5\t6\t7\t8\r\n-1\t0\t+5\t007\t2147483647\t-2147483648\t9\t10\r\n", paste,
         "1, 2-3,4-5,6,7-8\n-1, 0-5,7-2147483647,-2147483648,9-10\n"},
        {"\nItem\ta\tA\tz\tZ\tE\tF\tG\n 1 \t2\t3\t4\t5\t6\t7\t8\t\t\n\t\n9\t9\t9\t9\t9\t9\t9\t-9",
         paste, "\n1, 2-3,4-5,6,7-8\n\n9, 9-9,9-9,9,9--9"},
        {"Item\tA\tB\tC\tD\tE\tF\tG\n", paste, "!nenhuma linha tem os 8 numeros de uma entrada"},
        {"A\tB\tC\tD\tE\tF\tG\tH\nA\tB\tC\tD\tE\tF\tG\tH", paste,  // a header comes first
         "!linha 2: a celula A nao e um numero inteiro"},
        {"1\t2\t3\t4\t5\t6\t7\t2147483648", paste,
         "!linha 1: a celula 2147483648 esta fora do intervalo de -2147483648 a 2147483647"},
        {"1\t2\t3\t4\t5\t6\t7\t8\n-2147483649\t2\t3\t4\t5\t6\t7\t8", paste,
         "!linha 2: a celula -2147483649 esta fora do intervalo de -2147483648 a 2147483647"},
        {"1\t123.456\t3\t4\t5\t6\t7\t8", paste,
         "!linha 1: a celula 123.456 nao e um numero inteiro (sem separador de milhar)"},
        {"1\t2\t1234.567\t4\t5\t6\t7\t8", paste,
         "!linha 1: a celula 1234.567 nao e um numero inteiro (tem casas decimais)"},
        {"1\t2\t3\t03/04/2024\t5\t6\t7\t8", paste,
         "!linha 1: a celula 03/04/2024 e uma data ou uma hora, nao um numero inteiro"},
        {"1\t2\t3\t4\t5\t6\t7\t2024-04-03", paste,
         "!linha 1: a celula 2024-04-03 e uma data ou uma hora, nao um numero inteiro"},
        {"1\t2\t3\t4\t5\t6\t7\t03.04.2024", paste,
         "!linha 1: a celula 03.04.2024 e uma data ou uma hora, nao um numero inteiro"},
        {"1\t2\t3\t4\t#N/D\t6\t7\t8", paste,
         "!linha 1: a celula #N/D e um erro da planilha, nao um numero"},
        {"1\t2\t3\t4\t5\t-\t7\t8", paste, "!linha 1: a celula - nao e um numero inteiro"},
        {"1\t \t3\t4\t5\t6\t7\t8", paste, "!linha 1: a celula da coluna 2 esta vazia"},
        {"1\t2\t3\t4\t5\t6\t7\n1\t2\t3\t4\t5\t6\t7\t8", paste,
         "!7 celulas na linha 1; uma entrada tem 8"},
        {"1\t2\t3\t4\t5\t6\t7\t8\t9", paste, "!9 celulas na linha 1; uma entrada tem 8"},
        {"7, 10-25,3-4,12,100-140\n", file, "!5 celulas na linha 1; uma entrada tem 8"},
        {"\xEF\xBB\xBF"
         "1,2,3,4,5,6,7,8\n",
         file, "1, 2-3,4-5,6,7-8\n"},
        {"1;2;3;4;5;6;7;8\r1;2;3;4;5;6;7;12,5\r1;2;3;4;5;6;7;8\r", file,
         "!linha 2: a celula 12,5 nao e um numero inteiro (tem casas decimais)"},
        {"1\t2\t3\t4\t5\t6\t7\t8", file, "1, 2-3,4-5,6,7-8"},
        {"1;2;3;4;5;6;7;\n", file, "!linha 1: a celula da coluna 8 esta vazia"},
        // Cells in quotes: a header's, an integer's, with a line break, "" and a separator.
        {"\"It\nem\";\"A\";B;C;D;E;F;G\n\" 7 \";10;25;3;4;12;100;140\n", file,
         "7, 10-25,3-4,12,100-140\n"},
        {"1;2;3;\" 12;5 \";5;6;7;8", file, "!linha 1: a celula 12;5 nao e um numero inteiro"},
        {"1;2;\"3\"\"\";4;5;6;7;8", file, "!linha 1: a celula 3\"\" nao e um numero inteiro"},
        {"1;2;3;4;5;6;7;\"8", file, "!linha 1: a celula \"8 nao e um numero inteiro"},
        {"\"\";2;3;4;5;6;7;8", file, "!linha 1: a celula da coluna 1 esta vazia"},
        // The first line that holds a separator decides it.
        {"1,2,3,4,5,6,7,8\n9,9,9,9,9,9,9,\"9;9\"", file,
         "!linha 2: a celula 9;9 nao e um numero inteiro"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(converted(c.text, c.from), c.said) << c.text;
}

TEST(Sheet, ListsEveryCellThatStopsASheetsRowsAndLeavesEntriesAlone) {
    struct Case {
        const char* text;
        SheetNames names;
        const char* listed;  // "-" where the text is not a sheet's rows
        const char* counted;
    };
    const Case kCases[] = {
        {"Item;A;B;C;D;E;F;G\r\n1;03/04/2024;3;4;5;6;7;8\r\n1;2;3;4;5;6;7;8;9\r\n"
         "1;2;3;4;;6;#N/D;1.267;;\r\n",
         SheetNames::reference,
         "2\t3\tCelula B2: 03/04/2024 e uma data ou uma hora, nao um numero inteiro.\t\t\t10\n"
         "3\t1\tLinha 3: tem 9 celulas; uma entrada tem 8.\n"
         "4\t9\tCelula E4: esta vazia; uma entrada tem 8 numeros.\t\t\t0\n"
         "4\t12\tCelula G4: #N/D e um erro da planilha, nao um numero.\t\t\t4\n"
         "4\t17\tCelula H4: 1.267 nao e um numero inteiro (sem separador de milhar).\t\t\t5\n",
         "4 1 8"},
        {"\xEF\xBB\xBF\n\n1\t2\t12,5\t4\t5\t6\t7\t8", SheetNames::line,
         "3\t5\tCelula C da linha 3: 12,5 nao e um numero inteiro (tem casas decimais).\t\t\t4\n",
         "1 0 8"},
        {"1;2;3;4;5;6;7;=A1+B1\n=TRUE();falso;3;4;5;6;7;8\n", SheetNames::reference,
         "1\t15\tCelula H1: a formula =A1+B1 nao tem valor calculado; abra a planilha e salve-a no "
         "programa de planilhas.\t\t\t6\n"
         "2\t1\tCelula A2: =TRUE() e um valor logico (verdadeiro ou falso), nao um "
         "numero.\t\t\t7\n"
         "2\t9\tCelula B2: falso e um valor logico (verdadeiro ou falso), nao um numero.\t\t\t5\n",
         "3 0 8"},
        // Most rows of another width: one fault, and a row of yet another width, a short one
        // mended by its missing separators.
        {"1;2;3;4;5;6;7\n1;2;3;4;5;6;7\n", SheetNames::reference,
         "1\t1\tAs linhas tem 7 colunas; uma entrada tem 8: acrescente na planilha as colunas que "
         "faltam.\n",
         "0 0 7"},
        {"Id;A;B;C;D;E;F;G;H\nx1;1;2;3;4;5;6;7;8\nx2;1;2;3;4;5;6;7;\n", SheetNames::reference,
         "2\t1\tAs linhas tem 9 colunas; uma entrada tem 8.\n", "0 0 9"},
        {"1\t2\t3\t4\t5\t6\t7\t8\t9\t10\n1\t2\t3\t4\t5\t6\t7\t8\t9\n1\t2\t3\t4\t5\t6\t7\t8\t9\t10"
         "\n",
         SheetNames::reference,
         "1\t1\tAs linhas tem 10 colunas; uma entrada tem 8.\n"
         "2\t18\tLinha 2: tem 9 celulas; as outras linhas tem 10.\t\t\t0\t1\t09\n",
         "0 1 10"},
        {"1,2,3,4,5,6,7,8,9\n1,2,3,4,5,6,7,8\n1,2,3,4,5,6,7,8\n1,2,3,4,5,6,7,8,9\n1,2,3,4,5,6,7,"
         "8\n",
         SheetNames::line,
         "1\t1\tLinha 1: tem 9 celulas; uma entrada tem 8.\n4\t1\tLinha 4: tem 9 celulas; uma "
         "entrada tem 8.\n",
         "0 2 8"},
        // Entries, whatever their separators: their pairs are no numbers of a sheet.
        {"1; 2-3;4-5;6;7-8\n7; 1-2;3-4;5;6-7\n", SheetNames::reference, "-", "-"},
        {"1,2,3,4,5,6,7,8\n1, 2-3,4-5,6,7-8\n", SheetNames::reference, "-", "-"},
        {"1, 2--3,4--5,6,7--8\n8, 9-4,2--3,0,5--6\n1,2,3,4,5,6,7,8\n", SheetNames::reference, "-",
         "-"},
    };
    for (const Case& c : kCases) {
        std::FILE* out = temporary_file();
        ASSERT_NE(out, nullptr);
        // The faults counted follow what is listed: cells, then rows, then the width.
        std::string counted = "-";
        if (is_sheet_text(c.text)) {
            const SheetFaults n = list_sheet_faults(out, c.text, c.names);
            counted = std::to_string(n.cells) + " " + std::to_string(n.rows) + " " +
                      std::to_string(n.width);
        }
        EXPECT_EQ(is_sheet_text(c.text) ? contents(out) : "-", c.listed) << c.text;
        EXPECT_EQ(counted, c.counted) << c.text;
        std::fclose(out);
    }
}

TEST(Sheet, TakesTheColumnsMarkedOutOfEveryRow) {
    const std::string text = "Id;A;B;C;D;E;F;G;H\r\n\r\n\"7;\";1;2;3;4;5;6;7;8\r\n1;2";
    std::FILE* out = temporary_file();
    ASSERT_NE(out, nullptr);
    write_sheet_columns(out, text, list_sheet_faults(nullptr, text, SheetNames::reference).width);
    write_without_columns(out, text, "10");
    EXPECT_EQ(contents(out),
              "A\tId\nB\tA\nC\tB\nD\tC\nE\tD\nF\tE\nG\tF\nH\tG\nI\tH\n"
              "A;B;C;D;E;F;G;H\r\n\r\n1;2;3;4;5;6;7;8\r\n2");
    std::fclose(out);
}

TEST(Sheet, WritesEntriesBackAsRowsOfTheColumnsAToH) {
    const InputRecord kEntries[] = {{1, 7, 10, 25, 15, 3, 4, 12, 100, 140},
                                    {2, -1, INT32_MIN, INT32_MAX, 0, -3, 0, -5, 6, -7}};
    std::FILE* out = temporary_file();
    ASSERT_NE(out, nullptr);
    write_sheet_rows(out, kEntries);
    EXPECT_EQ(contents(out),
              "7\t10\t25\t3\t4\t12\t100\t140\r\n"
              "-1\t-2147483648\t2147483647\t-3\t0\t-5\t6\t-7\r\n");
    std::fclose(out);
}

}  // namespace

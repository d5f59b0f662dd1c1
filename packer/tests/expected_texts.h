// What the packer programs print, as the tests expect it, written out apart from the programs'
// own message tables so that a changed word fails a test. UTF-8 here: cp866() gives the bytes
// that a pipe or a file receives.
#pragma once

#include <cstddef>
#include <string>

namespace expected {

inline const std::string input_error = "ERR: Невозможно открыть входной файл.\n";
inline const std::string too_long = "WARN: Этот файл слишком длинный - будут проблемы с распаковкой!\n";
inline const std::string empty_input = "WARN: Входной файл пуст - упаковывать нечего.\n";
inline const std::string io_error = "\nERR: Ошибка ввода-вывода.\n";
inline const std::string packed = "\rУпаковка завершена.\n";

inline std::string not_packed(const std::string& name)
{
    return "WARN: Файл " + name + " сжать не удалось.\n";
}

// The packers' three lines; saving as printed, "98.28".
inline std::string pack_summary(long input, long packed_length, const std::string& saving)
{
    return "  Исходный файл : " + std::to_string(input) + "\n  Упакованный файл : " + std::to_string(packed_length) +
           "\n  Упакован на " + saving + "%.\n\n";
}

inline std::string unpack_summary(std::size_t packed_length, std::size_t unpacked_length)
{
    return "  Упакованный файл : " + std::to_string(packed_length) +
           "\n  Распакованный файл : " + std::to_string(unpacked_length) + "\n\n";
}

// UNGLYZ's report of a malformed stream: the reason and the offset of the byte in the file.
inline std::string damaged(const std::string& reason, long offset)
{
    return "ERR: Упакованный поток повреждён: " + reason + " (байт " + std::to_string(offset) + ").\n";
}

// --help: the banner, the call format, what the program does, the options, the manual page.
inline std::string help(const std::string& banner, const std::string& program, const std::string& what)
{
    return banner + "Формат вызова: " + program + " <infile> <outfile>\n" + what +
           "\n  --help     эта справка\n  --version  версия программы\nПодробнее: man " + program + "\n";
}

// The texts that differ from one program to the other.
struct program_texts {
    std::string name;
    std::string banner;
    std::string usage;
    std::string same_file;
    std::string output_error;
};

inline const program_texts glyz = {
    "GLYZ",
    "\nGLYZ 1.00 - упаковщик фонтов для VBIOS. Сборка для Linux.\n",
    "ERR: Формат вызова: GLYZ <infile> <outfile>\n",
    "ERR: Входной и промежуточный файлы совпадают.\n",
    "ERR: Невозможно открыть промежуточный файл.\n",
};

inline const program_texts glyzopt = {
    "GLYZOPT",
    "\nGLYZOPT 1.00 - упаковщик фонтов для VBIOS, оптимальный разбор. Сборка для Linux.\n",
    "ERR: Формат вызова: GLYZOPT <infile> <outfile>\n",
    "ERR: Входной и промежуточный файлы совпадают.\n",
    "ERR: Невозможно открыть промежуточный файл.\n",
};

inline const program_texts unglyz = {
    "UNGLYZ",
    "\nUNGLYZ 1.00 - распаковщик фонтов для VBIOS. Сборка для Linux.\n",
    "ERR: Формат вызова: UNGLYZ <infile> <outfile>\n",
    "ERR: Входной и выходной файлы совпадают.\n",
    "ERR: Невозможно открыть выходной файл.\n",
};

}  // namespace expected

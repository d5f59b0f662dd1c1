// Every text the packer programs print: GLYZ's table, then UNGLYZ's. Written as UTF-8; the
// console layer sends it out as CP866 (see console.h).
#pragma once

struct packer_texts {
    const char* notice;
    const char* input_error;
    const char* too_long;
    const char* empty_input;
    const char* same_file;
    const char* output_error;
    const char* progress;
    const char* io_error;
    const char* packed;
    const char* not_packed;
    const char* summary;
};

inline constexpr packer_texts glyz_text = {
    .notice = "Сборка для Linux.",
    .input_error = "ERR: Невозможно открыть входной файл.\n",
    .too_long = "WARN: Этот файл слишком длинный - будут проблемы с распаковкой!\n",
    .empty_input = "WARN: Входной файл пуст - упаковывать нечего.\n",
    .same_file = "ERR: Входной и промежуточный файлы совпадают.\n",
    .output_error = "ERR: Невозможно открыть промежуточный файл.\n",
    .progress = "\rОбработано %3ld.%02ld%%  ",
    .io_error = "\nERR: Ошибка ввода-вывода.\n",
    .packed = "\rУпаковка завершена.\n",
    .not_packed = "WARN: Файл %s сжать не удалось.\n",
    .summary = "  Исходный файл : %ld\n  Упакованный файл : %ld\n  Упакован на %ld.%02ld%%.\n\n",
};

// The texts that name the program.
struct packer_names {
    const char* title;  // banner: a line feed, the title, a space, the notice, a line feed
    const char* usage;
    const char* help;     // after the banner, for --help
    const char* version;  // the one line of --version
};

inline constexpr packer_names glyz_names = {
    .title = "GLYZ 1.00 - упаковщик фонтов для VBIOS.",
    .usage = "ERR: Формат вызова: GLYZ <infile> <outfile>\n",
    .help = "Формат вызова: GLYZ <infile> <outfile>\n"
            "Упаковывает <infile> (от 1 до 65520 байт) в <outfile>.\n"
            "  --help     эта справка\n"
            "  --version  версия программы\n"
            "Подробнее: man GLYZ\n",
    .version = "GLYZ 1.00\n",
};

inline constexpr packer_names glyzopt_names = {
    .title = "GLYZOPT 1.00 - упаковщик фонтов для VBIOS, оптимальный разбор.",
    .usage = "ERR: Формат вызова: GLYZOPT <infile> <outfile>\n",
    .help = "Формат вызова: GLYZOPT <infile> <outfile>\n"
            "Упаковывает <infile> (от 1 до 65520 байт) в <outfile> как можно короче.\n"
            "  --help     эта справка\n"
            "  --version  версия программы\n"
            "Подробнее: man GLYZOPT\n",
    .version = "GLYZOPT 1.00\n",
};

inline constexpr packer_names unglyz_names = {
    .title = "UNGLYZ 1.00 - распаковщик фонтов для VBIOS.",
    .usage = "ERR: Формат вызова: UNGLYZ <infile> <outfile>\n",
    .help = "Формат вызова: UNGLYZ <infile> <outfile>\n"
            "Распаковывает <infile> с проверкой потока и пишет данные в <outfile>.\n"
            "  --help     эта справка\n"
            "  --version  версия программы\n"
            "Подробнее: man UNGLYZ\n",
    .version = "UNGLYZ 1.00\n",
};

// UNGLYZ's own texts; the notice, the input error and the I/O error are GLYZ's.
struct unpacker_texts {
    const char* same_file;
    const char* damaged;  // with one of the reasons below and the offset in the file
    const char* truncated;
    const char* before_start;
    const char* zero_short_distance;
    const char* trailing_bytes;
    const char* too_long;
    const char* output_error;
    const char* summary;
};

inline constexpr unpacker_texts unglyz_text = {
    .same_file = "ERR: Входной и выходной файлы совпадают.\n",
    .damaged = "ERR: Упакованный поток повреждён: %s (байт %ld).\n",
    .truncated = "поток обрывается",
    .before_start = "ссылка до начала данных",
    .zero_short_distance = "нулевое смещение короткой ссылки",
    .trailing_bytes = "лишние байты после конца потока",
    .too_long = "распакованные данные длиннее 65520 байт",
    .output_error = "ERR: Невозможно открыть выходной файл.\n",
    .summary = "  Упакованный файл : %ld\n  Распакованный файл : %ld\n\n",
};

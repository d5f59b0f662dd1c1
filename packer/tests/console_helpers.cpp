#include "console_helpers.h"

#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

#include "console.h"
#include "cp866.h"
#include "progress.h"

std::string cp866(const std::string& utf8)
{
    std::string out(utf8.size() + 1, '\0');
    out.resize(utf8_to_cp866(utf8.c_str(), out.data(), out.size()));
    return out;
}

std::string cp866_to_utf8(const std::string& cp866_bytes)
{
    iconv_t converter = iconv_open("UTF-8", "CP866");
    iconv_t failed{};
    std::memset(&failed, 0xFF, sizeof failed);  // iconv_open's (iconv_t)-1
    if (std::memcmp(&converter, &failed, sizeof failed) == 0) {
        throw std::runtime_error("iconv has no CP866");
    }
    std::string in = cp866_bytes;
    std::string out(in.size() * 3 + 1, '\0');
    char* from = in.data();
    std::size_t from_left = in.size();
    char* to = out.data();
    std::size_t to_left = out.size();
    std::size_t done = iconv(converter, &from, &from_left, &to, &to_left);
    static_cast<void>(iconv_close(converter));
    check_io(done != static_cast<std::size_t>(-1), "converting from CP866");
    out.resize(out.size() - to_left);
    return out;
}

std::string progress_line(const char* value)
{
    return cp866(std::string("\rОбработано ") + value + "%  ");
}

std::string progress_text(packing_engine engine, const std::string& bytes)
{
    std::FILE* text = std::tmpfile();
    check_io(text != nullptr, "tmpfile");
    console_use(text, console_charset::cp866);
    progress_display line;
    pack_with(engine, bytes, progress_on_console(line));
    console_use(stdout, console_charset::cp866);
    std::string lines = read_all(text);
    check_io(std::ferror(text) == 0 && std::fclose(text) == 0, "reading the console text");
    return lines;
}

// A video BIOS image built by the tests, laid out as the first VGA BIOSes are: the 8x14 table
// with its list of 9-dot glyphs after it, the 8x8 table, the 8x16 table with its list, among
// random code bytes; code that loads each offset with MOV BP, imm16 from two places, sets INT
// 43h with MOV ES:[010Ch], imm16, and loads each list next to its table.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "font_file.h"
#include "option_rom.h"
#include "sample_inputs.h"

struct synthetic_bios {
    static constexpr long at_14 = 0x2000;
    static constexpr long list_14 = 0x2E00;
    static constexpr long at_8 = 0x3000;
    static constexpr long at_16 = 0x4000;
    static constexpr long list_16 = 0x5000;
    // Where the code loads them (the word after the opcode).
    static constexpr long loads_14[2] = {0x0401, 0x1001};
    static constexpr long loads_16[2] = {0x0421, 0x1011};
    static constexpr long load_8 = 0x0441;
    static constexpr long load_8_upper = 0x0451;
    static constexpr long vector_43 = 0x1105;
    static constexpr long list_14_codes[3] = {'M', 'T', 'W'};
    static constexpr long list_16_codes[2] = {'m', 'w'};

    std::vector<unsigned char> bytes;

    void put_word(long at, long value)
    {
        bytes[static_cast<std::size_t>(at)] = static_cast<unsigned char>(value & 0xFF);
        bytes[static_cast<std::size_t>(at + 1)] = static_cast<unsigned char>(value >> 8);
    }

    // MOV BP, imm16.
    void put_load(long word_at, long value)
    {
        bytes[static_cast<std::size_t>(word_at - 1)] = 0xBD;
        put_word(word_at, value);
    }

    void put_glyphs(long at, const char* font_path)
    {
        static font_glyphs font;
        if (read_font_file(font_path, font) == font_status::ok) {
            std::memcpy(bytes.data() + at, font.bytes, static_cast<std::size_t>(256 * font.height));
        }
    }

    void put_list(long at, long table, int height, const long* codes, int count)
    {
        for (int i = 0; i < count; ++i) {
            bytes[static_cast<std::size_t>(at++)] = static_cast<unsigned char>(codes[i]);
            std::memmove(bytes.data() + at, bytes.data() + table + codes[i] * height, static_cast<std::size_t>(height));
            at += height;
        }
        bytes[static_cast<std::size_t>(at)] = 0;
    }

    // 32 KB whose bytes sum to 0; the fonts are Debian's Lat15-VGA console fonts.
    synthetic_bios()
    {
        // Random code bytes, but none of the opcodes that load an offset: the loads are the
        // ones placed here.
        std::string filler = random_bytes(32768, 11, 0xB8);
        std::replace(filler.begin(), filler.end(), '\x8D', '\x8C');
        bytes.assign(filler.begin(), filler.end());
        bytes[0] = 0x55;
        bytes[1] = 0xAA;
        bytes[2] = 64;
        put_glyphs(at_14, "/usr/share/consolefonts/Lat15-VGA14.psf.gz");
        put_glyphs(at_8, "/usr/share/consolefonts/Lat15-VGA8.psf.gz");
        put_glyphs(at_16, "/usr/share/consolefonts/Lat15-VGA16.psf.gz");
        put_list(list_14, at_14, 14, list_14_codes, 3);
        put_list(list_16, at_16, 16, list_16_codes, 2);
        put_load(loads_14[0], at_14);
        put_load(0x0411, list_14);
        put_load(loads_16[0], at_16);
        put_load(0x0431, list_16);
        put_load(load_8, at_8);
        put_load(load_8_upper, at_8 + 0x400);
        put_load(loads_14[1], at_14);
        put_load(loads_16[1], at_16);
        const unsigned char set_vector[] = {0x26, 0xC7, 0x06, 0x0C, 0x01};  // MOV ES:[010Ch], imm16
        std::memcpy(bytes.data() + vector_43 - 5, set_vector, sizeof set_vector);
        put_word(vector_43, at_8);
        put_correction_byte(bytes.data(), static_cast<long>(bytes.size()));
    }

    std::string file() const { return {bytes.begin(), bytes.end()}; }
};

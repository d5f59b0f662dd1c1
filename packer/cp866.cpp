#include "cp866.h"

namespace {

// The upper half of CP866, 0x80..0xFF, as Unicode code points.
constexpr unsigned short cp866_upper[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// The code point of the UTF-8 character at s and its length in *length, or -1 (length 1)
// when s begins no well-formed character: a stray continuation byte, a cut sequence, an
// overlong form, a surrogate or a value beyond U+10FFFF.
long decode_utf8(const unsigned char* s, std::size_t* length)
{
    *length = 1;
    unsigned char lead = s[0];
    if (lead < 0x80) {
        return lead;
    }
    std::size_t extra = 0;
    long code_point = 0;
    long smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        code_point = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        code_point = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        code_point = lead & 0x07;
        smallest = 0x10000;
    } else {
        return -1;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0U) != 0x80) {  // also the terminating NUL
            return -1;
        }
        code_point = (code_point << 6) | (s[i] & 0x3F);
    }
    if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return -1;
    }
    *length = extra + 1;
    return code_point;
}

}  // namespace

unsigned char cp866_character(const char* text, std::size_t* length)
{
    long code_point = decode_utf8(reinterpret_cast<const unsigned char*>(text), length);
    if (code_point >= 0 && code_point < 0x80) {
        return static_cast<unsigned char>(code_point);
    }
    // The letters А..п and р..я, the most of every text, without a search.
    if (code_point >= 0x410 && code_point <= 0x43F) {
        return static_cast<unsigned char>(0x80 + (code_point - 0x410));
    }
    if (code_point >= 0x440 && code_point <= 0x44F) {
        return static_cast<unsigned char>(0xE0 + (code_point - 0x440));
    }
    for (std::size_t i = 0; i < sizeof cp866_upper / sizeof cp866_upper[0] && code_point > 0; ++i) {
        if (cp866_upper[i] == code_point) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return 0;
}

std::size_t utf8_to_cp866(const char* text, char* out, std::size_t out_size)
{
    std::size_t n = 0;
    while (*text != '\0' && n + 1 < out_size) {
        std::size_t length = 0;
        unsigned char b = cp866_character(text, &length);
        out[n++] = static_cast<char>(b != 0 ? b : '?');
        text += length;
    }
    if (out_size > 0) {
        out[n] = '\0';
    }
    return n;
}

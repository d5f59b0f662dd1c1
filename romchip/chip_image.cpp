#include "chip_image.h"

#include <cstring>

#include "chip_dump.h"

namespace {

// The bytes go out through this buffer a piece at a time; the files may be 16 MB.
constexpr long piece_bytes = 4096;
unsigned char piece[piece_bytes];
unsigned char other_piece[piece_bytes];

bool put(std::FILE* out, const unsigned char* bytes, long count)
{
    auto n = static_cast<std::size_t>(count);
    return std::fwrite(bytes, 1, n, out) == n;
}

bool put_erased(std::FILE* out, long count)
{
    std::memset(piece, static_cast<int>(erased_byte), sizeof piece);
    for (long left = count; left > 0; left -= piece_bytes) {
        if (!put(out, piece, left < piece_bytes ? left : piece_bytes)) {
            return false;
        }
    }
    return true;
}

int digit_value(char c, int base)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (base == 16 && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (base == 16 && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

fill_plan plan_fill(long input_bytes, long chip_bytes, bool copies)
{
    fill_plan plan = {fill_status::ok, input_bytes, chip_bytes, chip_bytes, 1};
    if (input_bytes <= 0) {
        plan.status = fill_status::empty;
    } else if (input_bytes > chip_bytes) {
        plan.status = fill_status::too_large;
    } else if (copies) {
        long window = 1;
        while (window < input_bytes) {
            window *= 2;
        }
        plan.copy_bytes = window;
        plan.copies = chip_bytes / window;
        if (chip_bytes % window != 0) {
            plan.status = fill_status::uneven_copies;
        }
    }
    return plan;
}

bool write_filled(std::FILE* out, const unsigned char* input, const fill_plan& plan)
{
    bool written = plan.status == fill_status::ok;
    for (long c = 0; written && c < plan.copies; ++c) {
        written = put(out, input, plan.input_bytes) && put_erased(out, plan.copy_bytes - plan.input_bytes);
    }
    return written;
}

bool write_bytes(std::FILE* out, const unsigned char* bytes, long count)
{
    return put(out, bytes, count);
}

bool write_halves(std::FILE* even, std::FILE* odd, const unsigned char* bytes, long count)
{
    for (long at = 0; at < count; at += 2 * piece_bytes) {
        long pair_bytes = count - at < 2 * piece_bytes ? count - at : 2 * piece_bytes;
        split_halves(bytes + at, pair_bytes, piece, other_piece);
        if (!put(even, piece, pair_bytes / 2) || !put(odd, other_piece, pair_bytes / 2)) {
            return false;
        }
    }
    return true;
}

bool write_joined(std::FILE* out, const unsigned char* even, const unsigned char* odd, long half_bytes)
{
    constexpr long half_piece = piece_bytes / 2;
    for (long at = 0; at < half_bytes; at += half_piece) {
        long n = half_bytes - at < half_piece ? half_bytes - at : half_piece;
        join_halves(even + at, odd + at, n, piece);
        if (!put(out, piece, 2 * n)) {
            return false;
        }
    }
    return true;
}

bool read_byte_count(const char* text, bool with_kb, long highest, long& value)
{
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    long unit = 1;
    std::size_t length = std::strlen(text);
    if (with_kb && length > 0 && (text[length - 1] == 'K' || text[length - 1] == 'k')) {
        unit = 1024;
        --length;
    }
    if (length == 0) {
        return false;
    }
    long number = 0;
    for (std::size_t i = 0; i < length; ++i) {
        int digit = digit_value(text[i], base);
        if (digit < 0 || number > (highest - digit) / base) {
            return false;
        }
        number = number * base + digit;
    }
    if (number > highest / unit) {
        return false;
    }
    value = number * unit;
    return true;
}

#include "pack_helpers.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "console.h"
#include "match_finder.h"

namespace {

std::string read_all(std::FILE* f)
{
    std::string bytes;
    std::rewind(f);
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.append(chunk, n);
    }
    return bytes;
}

} // namespace

std::string pack_with(long (*engine)(std::FILE*, std::FILE*), const std::string& bytes, std::string* progress)
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* text = std::tmpfile();
    if (in == nullptr || out == nullptr || text == nullptr) {
        throw std::runtime_error("tmpfile failed");
    }
    std::fwrite(bytes.data(), 1, bytes.size(), in);
    std::rewind(in);
    console_use(text, console_charset::cp866);
    long length = engine(in, out);
    console_use(stdout, console_charset::cp866);
    std::fflush(out);
    std::string stream = read_all(out);
    if (progress != nullptr) {
        *progress = read_all(text);
    }
    std::fclose(in);
    std::fclose(out);
    std::fclose(text);
    if (length < 0) {
        return "<failed>";
    }
    if (static_cast<std::size_t>(length) != stream.size()) {
        throw std::runtime_error("packed length differs from the bytes written");
    }
    return stream;
}

std::string pack(const std::string& bytes, std::string* progress)
{
    return pack_with(compress, bytes, progress);
}

unpacked unpack_bytes(const std::string& stream)
{
    static unsigned char out[max_input_bytes];
    // Exactly the stream's bytes, so a read past its end is seen by the memory checkers.
    std::vector<unsigned char> in(stream.begin(), stream.end());
    unpacked result;
    result.result = unpack(in.data(), static_cast<long>(in.size()), out);
    result.bytes.assign(reinterpret_cast<const char*>(out), static_cast<std::size_t>(result.result.unpacked_bytes));
    return result;
}

std::string token_summary(const std::string& stream)
{
    struct summary {
        std::string text;
        long literals = 0;
        void flush()
        {
            if (literals > 0) {
                text += (text.empty() ? "L" : " L") + std::to_string(literals);
                literals = 0;
            }
        }
    } s;
    auto trace = [](void* context, long length, long distance) {
        auto* to = static_cast<summary*>(context);
        if (distance == 0) {
            ++to->literals;
            return;
        }
        to->flush();
        to->text += (to->text.empty() ? "M" : " M") + std::to_string(length) + "@" + std::to_string(distance);
    };
    static unsigned char out[max_input_bytes];
    std::vector<unsigned char> in(stream.begin(), stream.end());
    unpack_result r = unpack(in.data(), static_cast<long>(in.size()), out, trace, &s);
    s.flush();
    if (r.fault != unpack_fault::none) {
        s.text += " !" + std::to_string(static_cast<int>(r.fault));
    }
    return s.text;
}

std::string hex(const char* text)
{
    std::string bytes;
    unsigned value = 0;
    int digits = 0;
    for (const char* p = text;; ++p) {
        char c = *p;
        bool is_digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (is_digit) {
            value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            ++digits;
        } else if (digits > 0) {
            bytes += static_cast<char>(value);
            value = 0;
            digits = 0;
        }
        if (c == '\0') {
            return bytes;
        }
    }
}

std::string to_hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

#include "pack_helpers.h"

#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <stdexcept>
#include <vector>

#include "console.h"
#include "sample_inputs.h"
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

}  // namespace

std::string pack_with(long (*engine)(std::FILE*, std::FILE*), const std::string& bytes, std::string* progress)
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* text = std::tmpfile();
    if (in == nullptr || out == nullptr || text == nullptr) {
        throw std::runtime_error("tmpfile failed");
    }
    check_io(std::fwrite(bytes.data(), 1, bytes.size(), in) == bytes.size(), "writing the input");
    std::rewind(in);
    console_use(text, console_charset::cp866);
    long length = engine(in, out);
    console_use(stdout, console_charset::cp866);
    check_io(std::fflush(out) == 0, "flushing the stream");
    std::string stream = read_all(out);
    if (progress != nullptr) {
        *progress = read_all(text);
    }
    check_io(std::fclose(in) == 0 && std::fclose(out) == 0 && std::fclose(text) == 0, "closing");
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

void check_io(bool succeeded, const char* what)
{
    if (!succeeded) {
        throw std::runtime_error(std::string("test setup failed: ") + what);
    }
}

long pack_into_full_device(long (*engine)(std::FILE*, std::FILE*), const std::string& bytes)
{
    std::FILE* in = std::tmpfile();
    std::FILE* full = std::fopen("/dev/full", "wb");
    std::FILE* text = std::tmpfile();
    check_io(in != nullptr && full != nullptr && text != nullptr, "opening the files");
    check_io(std::fwrite(bytes.data(), 1, bytes.size(), in) == bytes.size(), "writing the input");
    std::rewind(in);
    console_use(text, console_charset::cp866);
    long length = engine(in, full);
    console_use(stdout, console_charset::cp866);
    // The device refuses what is still buffered, so its close fails as well.
    static_cast<void>(std::fclose(full));
    check_io(std::fclose(text) == 0 && std::fclose(in) == 0, "closing");
    return length;
}

std::string progress_line(const char* value)
{
    return cp866(std::string("\rОбработано ") + value + "%  ");
}

void append_shared_shapes(std::vector<shaped_input>& inputs, const std::string& sample_font)
{
    for (unsigned alphabet : {1U, 2U, 3U, 5U}) {
        inputs.push_back({"alphabet " + std::to_string(alphabet), random_bytes(30000, alphabet, alphabet)});
    }
    for (unsigned max_run : {3U, 20U, 300U, 1000U}) {
        inputs.push_back({"runs up to " + std::to_string(max_run), random_runs(40000, max_run, max_run, 3)});
    }
    inputs.push_back({"65520 random", random_bytes(65520, 65520)});
    inputs.push_back({"65520 one value", std::string(65520, 'a')});
    inputs.push_back({"65520 near repeats", near_repeats(65520, 9)});
    inputs.push_back({"65520 zero runs", zero_runs(65520)});
    inputs.push_back({"65520 every other byte same", every_other_same(65520, 5)});
    inputs.push_back({"65520 two values", random_bytes(65520, 11, 2)});
    inputs.push_back({"sample font", sample_font});
    std::string sixteen;
    for (int i = 0; i < 16; ++i) {
        sixteen += sample_font;
    }
    inputs.push_back({"sample font, sixteen times", sixteen.substr(0, 65520)});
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

stream_builder::stream_builder() : out_(std::tmpfile())
{
    if (out_ == nullptr) {
        throw std::runtime_error("tmpfile failed");
    }
    reset();
}

stream_builder::~stream_builder()
{
    static_cast<void>(std::fclose(out_));  // only read back, in end()
}

stream_builder& stream_builder::literals(const std::string& bytes)
{
    for (char c : bytes) {
        put_literal(out_, static_cast<unsigned char>(c));
    }
    return *this;
}

stream_builder& stream_builder::match(long length, long distance)
{
    put_match(out_, length, distance);
    return *this;
}

stream_builder& stream_builder::extended(long length, long distance)
{
    auto offset = static_cast<unsigned>(0x10000L - distance);
    put_bit(out_, 0);
    put_bit(out_, 1);
    put_byte(static_cast<unsigned char>(offset & 0xFF));
    put_byte(static_cast<unsigned char>((offset >> 5) & 0xF8));
    put_byte(static_cast<unsigned char>(length - 1));
    return *this;
}

stream_builder& stream_builder::repeat_last(long bytes)
{
    if (bytes == 1) {
        throw std::invalid_argument("a match is at least 2 bytes long");
    }
    while (bytes > 0) {
        // No piece of length 1: the last two pieces share what is left.
        long piece = bytes > max_match_bytes + 1 ? max_match_bytes : bytes > max_match_bytes ? bytes - 2 : bytes;
        extended(piece, 1);
        bytes -= piece;
    }
    return *this;
}

std::string stream_builder::end()
{
    if (put_end_marker(out_) != 0 || finish(out_) != 0) {
        throw std::runtime_error("writing to a tmpfile failed");
    }
    check_io(std::fflush(out_) == 0, "flushing the stream");
    std::string stream = read_all(out_);
    if (static_cast<long>(stream.size()) != total()) {
        throw std::runtime_error("stream length differs from the writer's total");
    }
    return stream;
}

std::string longest_stream()
{
    stream_builder b;
    b.literals("a");
    for (long produced = 1; produced + 2 <= max_input_bytes; produced += 2) {
        b.extended(2, 1);
    }
    return b.literals("b").end();
}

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

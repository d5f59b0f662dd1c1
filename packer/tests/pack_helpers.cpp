#include "pack_helpers.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "match_finder.h"
#include "sample_inputs.h"

using namespace glyz;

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

std::string pack_with(packing_engine engine, const std::string& bytes, glyz::progress_sink progress)
{
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        throw std::runtime_error("tmpfile failed");
    }
    // Exactly the input's bytes, so a read past their end is seen by the memory checkers.
    std::vector<unsigned char> in(bytes.begin(), bytes.end());
    long length = engine(in.data(), static_cast<long>(in.size()), file_sink(out), progress);
    check_io(std::fflush(out) == 0, "flushing the stream");
    std::string stream = read_all(out);
    check_io(std::fclose(out) == 0, "closing");
    if (length < 0) {
        return "<failed>";
    }
    if (static_cast<std::size_t>(length) != stream.size()) {
        throw std::runtime_error("packed length differs from the bytes written");
    }
    return stream;
}

std::string pack(const std::string& bytes)
{
    return pack_with(glyz::compress, bytes);
}

packed_in_memory pack_into_memory(packing_engine engine, const std::string& bytes, long room)
{
    // Exactly room bytes, so a write past them is seen by the memory checkers.
    std::vector<unsigned char> in(bytes.begin(), bytes.end());
    std::vector<unsigned char> memory(static_cast<std::size_t>(room));
    long result = engine(in.data(), static_cast<long>(in.size()), memory_sink(memory.data(), room), {});
    std::string stream;
    if (result >= 0) {
        stream.assign(reinterpret_cast<const char*>(memory.data()), static_cast<std::size_t>(result));
    }
    return {result, stream};
}

void check_io(bool succeeded, const char* what)
{
    if (!succeeded) {
        throw std::runtime_error(std::string("test setup failed: ") + what);
    }
}

long pack_into_full_device(packing_engine engine, const std::string& bytes)
{
    std::FILE* full = std::fopen("/dev/full", "wb");
    check_io(full != nullptr, "opening /dev/full");
    std::vector<unsigned char> in(bytes.begin(), bytes.end());
    long length = engine(in.data(), static_cast<long>(in.size()), file_sink(full), {});
    // The device refuses what is still buffered, so its close fails as well.
    static_cast<void>(std::fclose(full));
    return length;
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

stream_builder::stream_builder() : memory_(2 * max_input_bytes), writer_{}
{
    start(writer_, memory_sink(memory_.data(), static_cast<long>(memory_.size())));
}

stream_builder& stream_builder::literals(const std::string& bytes)
{
    for (char c : bytes) {
        put_literal(writer_, static_cast<unsigned char>(c));
    }
    return *this;
}

stream_builder& stream_builder::match(long length, long distance)
{
    put_match(writer_, length, distance);
    return *this;
}

stream_builder& stream_builder::extended(long length, long distance)
{
    auto offset = static_cast<unsigned>(0x10000L - distance);
    put_bit(writer_, 0);
    put_bit(writer_, 1);
    put_byte(writer_, static_cast<unsigned char>(offset & 0xFF));
    put_byte(writer_, static_cast<unsigned char>((offset >> 5) & 0xF8));
    put_byte(writer_, static_cast<unsigned char>(length - 1));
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
    put_end_marker(writer_);
    if (finish(writer_) != 0) {
        throw std::runtime_error("the stream does not fit the builder's memory");
    }
    return {reinterpret_cast<const char*>(memory_.data()), static_cast<std::size_t>(total(writer_))};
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

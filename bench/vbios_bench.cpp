// Size and speed of the 8086 unpack routines: each input is packed by GLYZOPT's parser, both
// routines unpack it in the emulator, and every instruction they execute, from the caller's
// CALL to the routine's RET, is costed by clock_model.h for the 8086 and the 8088: execution
// clocks (with the word-transfer penalties) and the prefetch-queue bus model. The table gives
// the four figures per unpacked byte for each routine and the ratios fast/small; for a file
// given whole (a video BIOS image, say) it also gives the clocks of the whole unpack.
//
// bench/run_vbios_bench.sh runs it:
//   vbios_bench <unpack_small.bin> <unpack_fast.bin> [--font FONT | FILE]...
// A FONT is read by the font reader (raw, PSF1, PSF2, gzip) and its first 256 glyphs, in the
// file's order, are the input; a FILE of up to 65520 bytes is the input as it is. The
// 65520-byte test shapes follow.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clock_model.h"
#include "font_file.h"
#include "optimal_parser.h"
#include "pack_helpers.h"
#include "packed_stream.h"
#include "x86_machine.h"

namespace {

constexpr processor processors[] = {intel_8086, intel_8088};
constexpr unsigned processor_count = 2;
constexpr std::uint16_t caller_halt_ip = 3;  // the caller: CALL rel16 at 0, HLT at 3
constexpr double pc_xt_hz = 4.77e6;          // the 8088's clock in the PC and the XT

// Every figure of one routine's run: per processor, execution clocks and the queue model's.
struct clock_counts {
    unsigned long long execution[processor_count];
    unsigned long long queue[processor_count];
};

struct clock_counter {
    const std::string* code;  // the routine, loaded at routine_offset
    bool pending;             // an instruction waits for the next IP to tell whether it jumped
    instruction_timing pending_timing;
    std::uint16_t pending_ip;
    bus_model models[processor_count];
    clock_counts counts;
    bool unknown;  // met an instruction form the table lacks
    unsigned unknown_opcode;
};

unsigned char code_byte(const clock_counter& c, unsigned ip)
{
    if (ip < routine_offset) {  // the caller
        const unsigned char caller[] = {0xE8, 0, 0, 0xF4};
        return ip < sizeof caller ? caller[ip] : 0xF4;
    }
    const unsigned at = ip - routine_offset;
    return at < c.code->size() ? static_cast<unsigned char>((*c.code)[at]) : 0xF4;
}

// The instruction before this one has run: it went on at next_ip.
void settle(clock_counter& c, std::uint16_t next_ip)
{
    const instruction_timing& t = c.pending_timing;
    const bool taken = next_ip != static_cast<std::uint16_t>(c.pending_ip + t.length);
    const bool empties_queue = t.flow == control_flow::always || (t.flow == control_flow::conditional && taken);
    for (unsigned k = 0; k < processor_count; ++k) {
        const unsigned clocks = execution_clocks(processors[k], t, taken);
        c.counts.execution[k] += clocks;
        run_instruction(c.models[k], {t.length, clocks, operand_bus_cycles(processors[k], t), empties_queue, next_ip});
        c.counts.queue[k] = c.models[k].now;
    }
    c.pending = false;
}

void observe(void* context, const observed_registers& r)
{
    clock_counter& c = *static_cast<clock_counter*>(context);
    if (c.pending) {
        settle(c, r.ip);
    }
    if (r.ip == caller_halt_ip) {
        return;  // back in the caller: the count ends with the RET
    }
    unsigned char window[8];
    for (unsigned i = 0; i < sizeof window; ++i) {
        window[i] = code_byte(c, r.ip + i);
    }
    c.pending_timing = decode_timing(window, {r.cx, r.bx, r.bp, r.si, r.di, r.sp});
    c.pending_ip = r.ip;
    c.pending = true;
    if (!c.pending_timing.known && !c.unknown) {
        c.unknown = true;
        c.unknown_opcode = c.pending_timing.opcode;
    }
}

struct measured {
    bool ok;
    clock_counts counts;
};

measured measure(const std::string& code, const std::string& stream, const std::string& bytes)
{
    clock_counter c{};
    c.code = &code;
    for (unsigned k = 0; k < processor_count; ++k) {
        c.models[k] = start_bus_model(processors[k], 0);
    }
    const routine_run run = run_routine(code, stream, 0, 0, observe, &c);
    if (c.unknown) {
        std::printf("vbios_bench: no clock count for opcode %02X\n", c.unknown_opcode);
    }
    return {run.returned && run.output == bytes && !c.unknown, c.counts};
}

enum class input_kind { font, file, shape };

struct bench_input {
    std::string name;
    std::string bytes;
    input_kind kind;
};

std::string file_name(const char* path)
{
    const std::string p = path;
    return p.substr(p.find_last_of('/') + 1);
}

bool read_font(const char* path, bench_input& input)
{
    static font_glyphs glyphs;
    const font_status status = read_font_file(path, glyphs);
    if (status != font_status::ok) {
        std::printf("vbios_bench: %s: %s\n", path, font_status_text(status, glyphs));
        return false;
    }
    input = {file_name(path),
             std::string(reinterpret_cast<const char*>(glyphs.bytes),
                         static_cast<std::size_t>(font_glyph_count * glyphs.height)),
             input_kind::font};
    return true;
}

bool read_whole(const char* path, bench_input& input)
{
    input = {file_name(path), read_routine(path), input_kind::file};
    if (input.bytes.empty() || input.bytes.size() > static_cast<std::size_t>(glyz::max_input_bytes)) {
        std::printf("vbios_bench: %s: unreadable, empty or longer than %ld bytes\n", path, glyz::max_input_bytes);
        return false;
    }
    return true;
}

// The columns of the table: per routine and per processor, execution clocks and queue model.
constexpr unsigned column_count = 2 * processor_count;
struct row_figures {
    double small[column_count];
    double fast[column_count];
    double ratio[column_count];  // percent
};

row_figures figures_of(const measured& s, const measured& f, std::size_t unpacked_bytes)
{
    row_figures row{};
    const auto per_byte = [unpacked_bytes](unsigned long long n) {
        return static_cast<double>(n) / static_cast<double>(unpacked_bytes);
    };
    for (unsigned k = 0; k < processor_count; ++k) {
        const unsigned long long small[2] = {s.counts.execution[k], s.counts.queue[k]};
        const unsigned long long fast[2] = {f.counts.execution[k], f.counts.queue[k]};
        for (unsigned model = 0; model < 2; ++model) {
            row.small[2 * k + model] = per_byte(small[model]);
            row.fast[2 * k + model] = per_byte(fast[model]);
            row.ratio[2 * k + model] = 100.0 * static_cast<double>(fast[model]) / static_cast<double>(small[model]);
        }
    }
    return row;
}

void print_figures(const double (&values)[column_count], const char* format)
{
    std::printf(" |");
    for (double v : values) {
        std::printf(format, v);
    }
}

void print_row(const char* name, const char* sizes, const row_figures& row)
{
    std::printf("%-36s%13s", name, sizes);
    print_figures(row.small, "%7.1f");
    print_figures(row.fast, "%7.1f");
    print_figures(row.ratio, "%6.1f%%");
    std::printf("\n");
}

void print_heading()
{
    std::printf("clocks per unpacked byte; exec: each instruction's published clocks with the word-transfer\n"
                "penalties; queue: the same with the prefetch queue and the bus (bench/clock_model.h)\n\n");
    std::printf("%-49s |%-28s |%-28s |%s\n", "", "  unpack_small, clocks/byte", "  unpack_fast, clocks/byte",
                "  fast/small");
    std::printf("%-49s |", "");
    for (unsigned part = 0; part < 3; ++part) {
        for (const processor& cpu : processors) {
            std::printf("%9s%5s", cpu.name, "");
        }
        std::printf(part < 2 ? " |" : "\n");
    }
    std::printf("%-36s%6s%7s |", "input (packed by GLYZOPT)", "bytes", "packed");
    for (unsigned part = 0; part < 3; ++part) {
        for (unsigned k = 0; k < processor_count; ++k) {
            std::printf("%7s%7s", "exec", "queue");
        }
        std::printf(part < 2 ? " |" : "\n");
    }
}

struct whole_run {
    std::string name;
    measured small;
    measured fast;
};

void print_whole_runs(const std::vector<whole_run>& runs)
{
    if (runs.empty()) {
        return;
    }
    std::printf("\nwhole unpack, clocks (milliseconds at %.2f MHz)\n", pc_xt_hz / 1e6);
    std::printf("%-28s %-13s", "file", "routine");
    for (const processor& cpu : processors) {
        std::printf(" %23s %23s", (std::string(cpu.name) + " exec").c_str(),
                    (std::string(cpu.name) + " queue").c_str());
    }
    std::printf("\n");
    for (const whole_run& w : runs) {
        for (const measured* m : {&w.small, &w.fast}) {
            std::printf("%-28s %-13s", w.name.c_str(), m == &w.small ? "unpack_small" : "unpack_fast");
            for (unsigned k = 0; k < processor_count; ++k) {
                for (unsigned long long n : {m->counts.execution[k], m->counts.queue[k]}) {
                    std::printf(" %11llu (%6.1f ms)", n, static_cast<double>(n) / pc_xt_hz * 1e3);
                }
            }
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::printf("usage: vbios_bench <unpack_small.bin> <unpack_fast.bin> [--font FONT | FILE]...\n");
        return 1;
    }
    const std::string small = read_routine(argv[1]);
    const std::string fast = read_routine(argv[2]);
    if (small.empty() || fast.empty()) {
        std::printf("vbios_bench: cannot read the routines\n");
        return 1;
    }
    std::vector<bench_input> inputs;
    for (int i = 3; i < argc; ++i) {
        bench_input input;
        const bool font = std::strcmp(argv[i], "--font") == 0 && i + 1 < argc;
        if (font ? !read_font(argv[++i], input) : !read_whole(argv[i], input)) {
            return 1;
        }
        inputs.push_back(input);
    }
    std::vector<shaped_input> shapes;
    append_shared_shapes(shapes, "");
    for (const shaped_input& s : shapes) {
        if (s.name.rfind("65520", 0) == 0) {
            inputs.push_back({s.name, s.bytes, input_kind::shape});
        }
    }

    std::printf("routine sizes: unpack_small %zu bytes, unpack_fast %zu bytes\n", small.size(), fast.size());
    print_heading();
    int status = 0;
    unsigned fonts = 0;
    row_figures lowest{};
    row_figures highest{};
    std::vector<whole_run> whole_runs;
    for (const bench_input& input : inputs) {
        const std::string stream = pack_with(glyz::compress_optimal, input.bytes);
        char sizes[24];
        static_cast<void>(std::snprintf(sizes, sizeof sizes, "%6zu%7zu", input.bytes.size(), stream.size()));
        if (stream.size() > 0xFFF0) {
            std::printf("%-36s%13s | does not fit in a segment\n", input.name.c_str(), sizes);
            continue;
        }
        const measured s = measure(small, stream, input.bytes);
        const measured f = measure(fast, stream, input.bytes);
        if (!s.ok || !f.ok) {
            std::printf("%-36s a routine did not unpack it\n", input.name.c_str());
            status = 1;
            continue;
        }
        const row_figures row = figures_of(s, f, input.bytes.size());
        print_row(input.name.c_str(), sizes, row);
        if (input.kind == input_kind::font) {
            for (unsigned i = 0; i < column_count; ++i) {
                const auto keep = [fonts, i](double(&low)[column_count], double(&high)[column_count], double v) {
                    low[i] = fonts == 0 || v < low[i] ? v : low[i];
                    high[i] = fonts == 0 || v > high[i] ? v : high[i];
                };
                keep(lowest.small, highest.small, row.small[i]);
                keep(lowest.fast, highest.fast, row.fast[i]);
                keep(lowest.ratio, highest.ratio, row.ratio[i]);
            }
            ++fonts;
        }
        if (input.kind == input_kind::file) {
            whole_runs.push_back({input.name, s, f});
        }
    }
    if (fonts != 0) {
        const std::string over = "over " + std::to_string(fonts) + " fonts:";
        std::printf("\n");
        print_row((over + " lowest").c_str(), "", lowest);
        print_row((over + " highest").c_str(), "", highest);
    }
    print_whole_runs(whole_runs);
    return status;
}

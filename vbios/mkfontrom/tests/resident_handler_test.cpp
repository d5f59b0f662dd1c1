// The resident font ROM run in an emulated PC (x86emu) with a stand-in video BIOS that logs
// every INT 10h call it gets (fake_video_bios.asm): the init entry takes its block and hooks
// INT 10h, and the handler reloads the font after exactly the calls that put a BIOS font of
// its height into a text mode of that height, answers AX=1130h for that height, and returns
// every register and flag as a program would get them from the BIOS alone. With base memory
// lowered by others the ROMs keep to their floors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "font_rom.h"
#include "pc_facts.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "x86_machine.h"

namespace {

// The BIOS data area's fields, where the ROMs find them.
constexpr unsigned bda_base_memory_kb = bios_data * 16 + base_memory_kb;
constexpr unsigned bda_video_mode = bios_data * 16 + video_mode;
constexpr unsigned bda_char_height = bios_data * 16 + char_height;

constexpr unsigned memory_bytes = 0x100000;
constexpr unsigned rom_at = 0xC8000;             // C800:0000
constexpr unsigned bios_at = 0xF0000;            // F000:0000, the stand-in's INT 10h
constexpr unsigned log_at = 0x60000;             // its log
constexpr unsigned caller_at = 0x7000;           // 0700:0000, the code that makes the call
constexpr std::uint16_t stack_segment = 0x2000;  // 128 KB, clear of the blocks the tests make
constexpr std::uint16_t stack_top = 0xFFF0;
constexpr unsigned base_kb = 639;

unsigned char memory[memory_bytes];
unsigned char before[memory_bytes];

unsigned word_at(unsigned at)
{
    return memory[at] | unsigned{memory[at + 1]} << 8;
}

void set_word(unsigned at, unsigned value)
{
    memory[at] = static_cast<unsigned char>(value & 0xFFU);
    memory[at + 1] = static_cast<unsigned char>(value >> 8);
}

struct registers {
    std::uint16_t ax, bx, cx, dx, si, di, bp, es, ds, flags;
};

constexpr std::uint16_t if_flag = 0x0200;
// The program's registers: a pattern each, interrupts on, carry and zero set.
constexpr registers program = {0x0000, 0x0000, 0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x1357, 0x2468, 0x3579, 0x0243};

struct machine_run {
    bool halted;  // at the HLT after the call, SP as before
    registers out;
};

// Runs the caller's code at 0700:0000 with the registers until it halts.
machine_run run(const std::string& code, const registers& in)
{
    std::copy(code.begin(), code.end(), memory + caller_at);
    const x86_registers machine_in = {.ax = in.ax,
                                      .bx = in.bx,
                                      .cx = in.cx,
                                      .dx = in.dx,
                                      .si = in.si,
                                      .di = in.di,
                                      .bp = in.bp,
                                      .sp = stack_top,
                                      .cs = caller_at >> 4,
                                      .ip = 0,
                                      .ds = in.ds,
                                      .es = in.es,
                                      .ss = stack_segment,
                                      .flags = in.flags};
    x86_run done = run_x86(memory, memory_bytes, machine_in, 2'000'000);
    const x86_registers& out = done.out;
    machine_run result{};
    result.halted = done.halted && out.sp == stack_top && out.cs == (caller_at >> 4) &&
                    out.ip == static_cast<unsigned>(code.size());
    result.out = {out.ax, out.bx, out.cx, out.dx, out.si, out.di, out.bp, out.es, out.ds, out.flags};
    return result;
}

struct logged_call {
    unsigned ax, bx, cx, dx, bp, es, flags;
    unsigned long es_bp() const { return es * 16UL + bp; }
};

std::vector<logged_call> bios_log()
{
    std::vector<logged_call> calls;
    for (unsigned i = 0; i < word_at(log_at); ++i) {
        unsigned at = log_at + 16 + i * 16;
        calls.push_back({word_at(at), word_at(at + 2), word_at(at + 4), word_at(at + 6), word_at(at + 8),
                         word_at(at + 10), word_at(at + 12)});
    }
    return calls;
}

// A PC after POST in text mode 3, with the stand-in BIOS and the resident ROM of the glyphs,
// and the base memory size (40:13h) as others left it.
void power_on(const std::string& glyphs, long height, unsigned memory_kb = base_kb,
              font_rom_kind kind = font_rom_kind::resident)
{
    // An all-heights ROM's glyphs: its three fonts, 8x16, 8x14, 8x8.
    std::memset(memory, 0, sizeof memory);
    set_word(0x10 * 4, 0x0000);
    set_word(0x10 * 4 + 2, bios_at >> 4);
    set_word(bda_base_memory_kb, memory_kb);
    memory[bda_video_mode] = 3;
    memory[bda_char_height] = 16;
    std::string bios = read_file(FAKE_VIDEO_BIOS_BIN);
    ASSERT_FALSE(bios.empty());
    std::copy(bios.begin(), bios.end(), memory + bios_at);
    const auto* bytes = reinterpret_cast<const unsigned char*>(glyphs.data());
    font_rom rom = kind == font_rom_kind::all_heights ? build_all_heights_rom(bytes, false)
                                                      : build_font_rom(bytes, height, kind, false);
    ASSERT_GT(rom.image_bytes, 0);
    std::memcpy(memory + rom_at, font_rom_image(), static_cast<std::size_t>(rom.image_bytes));
}

const std::string call_init = {'\x9A', '\x03', '\x00', '\x00', '\xC8', '\xF4'};  // CALL FAR C800:0003, HLT
const std::string call_int10 = {'\xCD', '\x10', '\xF4'};                         // INT 10h, HLT

// Runs the ROM's init entry; the address of the glyphs it loaded, 0 when it did not.
unsigned long init_rom(const std::string& glyphs, long height)
{
    power_on(glyphs, height);
    if (::testing::Test::HasFatalFailure()) {
        return 0;
    }
    std::memcpy(before, memory, sizeof memory);
    machine_run init = run(call_init, program);
    EXPECT_TRUE(init.halted);
    EXPECT_EQ(std::memcmp(&init.out, &program, sizeof program), 0) << "a register changed";
    std::vector<logged_call> calls = bios_log();
    if (calls.empty() || calls[0].ax != 0x1110) {
        ADD_FAILURE() << "the font was not loaded first";
        return 0;
    }
    return calls[0].es_bp();
}

std::string hex(unsigned value)
{
    char text[8];
    static_cast<void>(std::snprintf(text, sizeof text, "%04Xh", value));
    return text;
}

std::string memory_at(unsigned long at, std::size_t n)
{
    return {reinterpret_cast<const char*>(memory + at), n};
}

// Fails at the first byte that changed since the copy in before, unless the call may change it
// (allowed) or it belongs to the caller's code, the stand-in's log or the stack.
template <typename allowed_change>
void expect_unchanged_but(allowed_change allowed)
{
    for (unsigned at = 0; at < memory_bytes; ++at) {
        bool expected = allowed(at) || (at >= caller_at && at < caller_at + 16) ||
                        (at >= log_at && at < log_at + 0x10000) ||
                        (at >= stack_segment * 16U && at < stack_segment * 16U + 0x10000);
        if (!expected && memory[at] != before[at]) {
            ADD_FAILURE() << "byte " << std::hex << at << " changed";
            return;
        }
    }
}

TEST(ResidentHandler, InitTakesWholeKbLoadsTheFontAndHooksInt10h)
{
    // At a height of which the BIOS has no font the library makes the load-once ROM.
    for (long height : {1L, 8L, 14L, 16L, 32L}) {
        SCOPED_TRACE("8x" + std::to_string(height));
        std::string glyphs = random_bytes(static_cast<std::size_t>(256 * height), static_cast<std::uint32_t>(height));
        unsigned long font = init_rom(glyphs, height);
        ASSERT_NE(font, 0U);
        bool resident = rom_kind_for(font_rom_kind::resident, height) == font_rom_kind::resident;
        EXPECT_EQ(resident, height == 8 || height == 14 || height == 16);
        unsigned top_kb = word_at(bda_base_memory_kb);
        unsigned long handler = word_at(0x10 * 4 + 2) * 16UL + word_at(0x10 * 4);
        // The block: the previous vector, the handler, then the glyphs, in the least whole KB
        // below the old top. The load-once ROM's 8 KB are given back.
        unsigned long block_kb = resident ? static_cast<unsigned long>(resident_kb(height)) : 8;
        unsigned long block = (base_kb - block_kb) * 1024;
        if (resident) {
            EXPECT_EQ(top_kb, base_kb - block_kb);
            EXPECT_EQ(word_at(static_cast<unsigned>(block)), 0U);
            EXPECT_EQ(word_at(static_cast<unsigned>(block + 2)), bios_at >> 4) << "the previous vector first";
            EXPECT_GT(handler, block);
            EXPECT_LT(handler, font);
            EXPECT_GT(font + glyphs.size(), (base_kb - 1) * 1024UL);
        } else {
            EXPECT_EQ(top_kb, base_kb);
            EXPECT_EQ(handler, bios_at) << "INT 10h not hooked";
            EXPECT_GE(font, block);
        }
        EXPECT_LE(font + glyphs.size(), base_kb * 1024UL);
        EXPECT_EQ(memory_at(font, glyphs.size()), glyphs);

        std::vector<logged_call> calls = bios_log();
        EXPECT_EQ(calls[0].bx, static_cast<unsigned>(height) << 8);
        EXPECT_EQ(calls[0].cx, 256U);
        EXPECT_EQ(calls[0].dx, 0U);
        std::string line;
        for (std::size_t i = 1; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].ax >> 8, 0x0EU);
            line += static_cast<char>(calls[i].ax & 0xFFU);
        }
        std::string kept =
            resident ? ", resident in " + std::to_string(resident_kb(height)) + " KB of base memory" : "";
        EXPECT_EQ(line, "mkfontrom: 8x" + std::to_string(height) + " font loaded" + kept + "\r\n");
        // Nothing else changed but the stack and the stand-in's log.
        expect_unchanged_but([block](unsigned at) {
            return (at >= block && at < base_kb * 1024UL) || (at >= 0x40 && at < 0x44) || at == bda_base_memory_kb ||
                   at == bda_base_memory_kb + 1;
        });
    }
}

// The text the ROM wrote by teletype: the characters of the AH=0Eh calls in the log.
std::string teletype_text(const std::vector<logged_call>& calls)
{
    std::string text;
    for (const logged_call& call : calls) {
        if (call.ax >> 8 == 0x0E) {
            text += static_cast<char>(call.ax & 0xFFU);
        }
    }
    return text;
}

// With base memory already lowered by others, neither ROM uses anything below 32 KB (vectors,
// BIOS data, the BIOS's stack, the boot sector at 7C00h), and the resident ROM stays only with
// its block in the top 64 KB of conventional memory, from 576 KB: below that, it loads the
// font once from where the block would lie and says so. With less than 32 KB under the block,
// or under the load-once ROM's 8 KB, nothing is loaded.
TEST(ResidentHandler, WithLowBaseMemoryTheRomsKeepToTheirFloors)
{
    enum outcome { resident, once, none };
    struct memory_case {
        font_rom_kind kind;
        long height;
        unsigned memory_kb;  // 40:13h before the ROM
        outcome expected;
    };
    // An 8x16 font's block is 5 KB, an 8x8 font's 3 KB; the load-once ROM takes 8 KB.
    const font_rom_kind stays = font_rom_kind::resident;
    const memory_case cases[] = {
        {stays, 16, 639, resident},
        {stays, 16, 581, resident},
        {stays, 16, 580, once},
        {stays, 16, 100, once},
        {stays, 16, 37, once},
        {stays, 16, 36, none},
        {stays, 16, 33, none},
        {stays, 16, 6, none},
        {stays, 16, 5, none},
        {stays, 16, 4, none},
        {stays, 16, 0, none},
        {stays, 8, 579, resident},
        {stays, 8, 578, once},
        {stays, 8, 35, once},
        {stays, 8, 34, none},
        {font_rom_kind::once, 16, 639, once},
        {font_rom_kind::once, 16, 40, once},
        {font_rom_kind::once, 16, 39, none},
        {font_rom_kind::once, 16, 8, none},
        {font_rom_kind::once, 16, 7, none},
    };
    for (const memory_case& c : cases) {
        SCOPED_TRACE(std::string(c.kind == stays ? "resident" : "load-once") + " ROM, 8x" + std::to_string(c.height) +
                     " font, base memory " + std::to_string(c.memory_kb) + " KB");
        std::string glyphs = random_bytes(static_cast<std::size_t>(256 * c.height), c.memory_kb);
        power_on(glyphs, c.height, c.memory_kb, c.kind);
        ASSERT_FALSE(HasFatalFailure());
        std::memcpy(before, memory, sizeof memory);
        machine_run init = run(call_init, program);
        ASSERT_TRUE(init.halted);
        EXPECT_EQ(std::memcmp(&init.out, &program, sizeof program), 0) << "a register changed";
        std::vector<logged_call> calls = bios_log();
        if (c.expected == none) {
            EXPECT_TRUE(calls.empty()) << "no font, no line";
            expect_unchanged_but([](unsigned) { return false; });
            continue;
        }
        // Where the font goes: the block, or the load-once ROM's 8 KB, right under the top.
        unsigned long room_kb = c.kind == stays ? static_cast<unsigned long>(resident_kb(c.height)) : 8;
        unsigned long room = (c.memory_kb - room_kb) * 1024;
        unsigned long top = c.memory_kb * 1024UL;
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].ax, 0x1110U);
        EXPECT_GE(calls[0].es_bp(), room);
        EXPECT_LE(calls[0].es_bp() + glyphs.size(), top);
        EXPECT_EQ(memory_at(calls[0].es_bp(), glyphs.size()), glyphs);
        unsigned long handler = word_at(0x10 * 4 + 2) * 16UL + word_at(0x10 * 4);
        std::string line = "mkfontrom: 8x" + std::to_string(c.height) + " font loaded";
        if (c.expected == resident) {
            EXPECT_EQ(word_at(bda_base_memory_kb), c.memory_kb - room_kb);
            EXPECT_GE(handler, room);
            line += ", resident in " + std::to_string(room_kb) + " KB of base memory";
        } else {
            EXPECT_EQ(word_at(bda_base_memory_kb), c.memory_kb) << "the memory given back";
            EXPECT_EQ(handler, bios_at) << "INT 10h not hooked";
            line += c.kind == stays ? " once, only " + std::to_string(c.memory_kb) + " KB of base memory" : "";
        }
        EXPECT_EQ(teletype_text(calls), line + "\r\n");
        // Nothing changed but that room, the vector and 40:13h.
        expect_unchanged_but([room, top](unsigned at) {
            return (at >= room && at < top) || (at >= 0x40 && at < 0x44) || at == bda_base_memory_kb ||
                   at == bda_base_memory_kb + 1;
        });
    }
}

TEST(ResidentHandler, ReloadsAfterTheCallsThatLoadABiosFontOfItsHeight)
{
    struct call_case {
        long height;       // the ROM's font
        unsigned mode;     // the text mode before the call, 40:49h
        unsigned cells;    // its character height, 40:85h
        std::uint16_t ax;  // the call
        std::uint16_t bx;
        int reload_block;  // the block the font is loaded into after it; -1: none
    };
    const call_case cases[] = {
        {16, 3, 16, 0x0003, 0x0102, 0},
        {16, 3, 16, 0x0083, 0x0000, 0},  // mode 3, also without clearing
        {16, 7, 14, 0x0001, 0x0000, 0},
        {16, 3, 16, 0x1114, 0x0000, 0},  // mode 1; the BIOS's 8x16
        {16, 3, 16, 0x1104, 0x0002, 2},
        {16, 3, 16, 0x1111, 0x0000, -1},  // into block 2; an 8x14
        {16, 3, 16, 0x0013, 0x0000, -1},
        {16, 3, 16, 0x0012, 0x0000, -1},  // graphics modes
        {16, 3, 16, 0x1110, 0x1000, -1},
        {16, 3, 16, 0x1100, 0x1000, -1},  // the program's own font
        {16, 3, 16, 0x0E41, 0x0007, -1},
        {16, 3, 16, 0x1103, 0x0000, -1},  // teletype; block select
        {14, 3, 16, 0x0003, 0x0000, -1},
        {14, 3, 16, 0x1111, 0x0000, 0},  // 16-line mode 3; 8x14
        {14, 3, 16, 0x0007, 0x0000, 0},
        {14, 3, 16, 0x1101, 0x0001, -1},  // mode 7; 8x14 in 16 lines
        {14, 7, 14, 0x1101, 0x0001, 1},
        {14, 3, 16, 0x1112, 0x0000, -1},  // 8x14 in 14 lines; an 8x8
        {8, 3, 16, 0x1112, 0x0000, 0},
        {8, 3, 16, 0x1102, 0x0000, -1},  // 8x8, then in 16 lines
        {8, 3, 8, 0x1102, 0x0003, 3},
        {8, 0x13, 8, 0x1112, 0x0000, -1},  // in 8 lines; in mode 13h
        {8, 3, 16, 0x0003, 0x0000, -1},
        {16, 3, 16, 0x0007, 0x0000, -1},  // mode 7's cells are 14 lines high
        // VBE mode sets: BX is a mode, never a block; bit 15 keeps the memory, bit 14 asks for
        // the linear framebuffer. A VGA mode through VBE is a mode set like AH=00h.
        {16, 0xFF, 16, 0x4F02, 0x0003, 0},
        {16, 3, 16, 0x4F02, 0x8003, 0},  // back from VBE graphics
        {16, 3, 16, 0x4F02, 0x0101, -1},
        {16, 3, 16, 0x4F02, 0xC112, -1},  // graphics, keeping memory
        {16, 3, 16, 0x4F02, 0x0108, -1},
        {14, 3, 16, 0x4F02, 0x0003, -1},  // refused; 16-line mode 3
        {14, 0xFF, 16, 0x4F02, 0x0007, 0},
        {8, 3, 16, 0x4F02, 0x4013, -1},  // mode 7; mode 13h
        {16, 3, 16, 0x4F01, 0x0003, -1},
        {16, 3, 16, 0x4F05, 0x0000, -1},  // mode information; window
    };
    for (const call_case& c : cases) {
        SCOPED_TRACE("8x" + std::to_string(c.height) + " font, mode " + std::to_string(c.mode) + ", AX=" + hex(c.ax) +
                     " BX=" + hex(c.bx));
        std::string glyphs = near_repeats(static_cast<std::size_t>(256 * c.height), 7);
        unsigned long font = init_rom(glyphs, c.height);
        ASSERT_NE(font, 0U);
        memory[bda_video_mode] = static_cast<unsigned char>(c.mode);
        memory[bda_char_height] = static_cast<unsigned char>(c.cells);
        set_word(log_at, 0);
        registers in = program;
        in.ax = c.ax;
        in.bx = c.bx;
        std::memcpy(before, memory, sizeof memory);
        machine_run call = run(call_int10, in);
        ASSERT_TRUE(call.halted);

        // The BIOS got the call as made, then the font when it is due.
        std::vector<logged_call> calls = bios_log();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].ax, c.ax);
        EXPECT_EQ(calls[0].bx, c.bx);
        EXPECT_EQ(calls[0].cx, in.cx);
        EXPECT_EQ(calls[0].dx, in.dx);
        EXPECT_EQ(calls[0].bp, in.bp);
        EXPECT_EQ(calls[0].es, in.es);
        bool watched = (c.ax >> 8) == 0 || c.ax == 0x1101 || c.ax == 0x1102 || c.ax == 0x1104 || c.ax == 0x1111 ||
                       c.ax == 0x1112 || c.ax == 0x1114 || c.ax == 0x4F02;
        EXPECT_EQ((calls[0].flags & if_flag) != 0, watched) << "the handler enables interrupts for what it watches";
        if (c.reload_block < 0) {
            EXPECT_EQ(calls.size(), 1U);
        } else {
            ASSERT_EQ(calls.size(), 2U);
            EXPECT_EQ(calls[1].ax, 0x1100U);
            EXPECT_EQ(calls[1].bx, static_cast<unsigned>(c.height << 8 | c.reload_block));
            EXPECT_EQ(calls[1].cx, 256U);
            EXPECT_EQ(calls[1].dx, 0U);
            EXPECT_EQ(calls[1].es_bp(), font);
            EXPECT_NE(calls[1].flags & if_flag, 0U);
        }

        // The program gets what the BIOS answered its own call (the stand-in's marks for call 1
        // after AH=00h and 11h, and after AX=4F02h with its status in AX), and its flags.
        registers expected = in;
        const registers marks = {0xAA01, 0xBB01, 0xCC01, 0xDD01, 0x5101, 0xD101, 0xBE01, in.es, in.ds, in.flags};
        unsigned vbe_mode = c.bx & 0x1FFU;
        if ((c.ax >> 8) == 0x00 || (c.ax >> 8) == 0x11) {
            expected = marks;
        } else if (c.ax == 0x4F02 && (vbe_mode < 0x108 || vbe_mode > 0x10C)) {
            expected = marks;
            expected.ax = 0x004F;
        } else if (c.ax == 0x4F02) {
            expected.ax = 0x014F;
        }
        EXPECT_EQ(call.out.ax, expected.ax);
        EXPECT_EQ(call.out.bx, expected.bx);
        EXPECT_EQ(call.out.cx, expected.cx);
        EXPECT_EQ(call.out.dx, expected.dx);
        EXPECT_EQ(call.out.si, expected.si);
        EXPECT_EQ(call.out.di, expected.di);
        EXPECT_EQ(call.out.bp, expected.bp);
        EXPECT_EQ(call.out.es, expected.es);
        EXPECT_EQ(call.out.ds, expected.ds);
        EXPECT_EQ(call.out.flags, expected.flags);
        expect_unchanged_but([](unsigned at) { return at == bda_video_mode || at == bda_char_height; });
    }
}

TEST(ResidentHandler, AnswersFontInformationForItsHeight)
{
    struct info_case {
        long height;
        std::uint16_t bh;
        long offset;  // into the glyphs; -1: the BIOS's own answer
    };
    const info_case cases[] = {
        {16, 0x06, 0}, {16, 0x02, -1},  {16, 0x03, -1}, {14, 0x02, 0},  {14, 0x06, -1},
        {8, 0x03, 0},  {8, 0x04, 1024}, {8, 0x06, -1},  {16, 0x00, -1}, {16, 0x07, -1},
    };
    for (const info_case& c : cases) {
        SCOPED_TRACE("8x" + std::to_string(c.height) + " font, BH=" + hex(c.bh));
        std::string glyphs = random_bytes(static_cast<std::size_t>(256 * c.height), 9);
        unsigned long font = init_rom(glyphs, c.height);
        ASSERT_NE(font, 0U);
        set_word(log_at, 0);
        registers in = program;
        in.ax = 0x1130;
        in.bx = static_cast<std::uint16_t>(c.bh << 8);
        machine_run call = run(call_int10, in);
        ASSERT_TRUE(call.halted);
        ASSERT_EQ(bios_log().size(), 1U);
        unsigned long answer = call.out.es * 16UL + call.out.bp;
        EXPECT_EQ(answer, c.offset < 0 ? 0xF1000UL + c.bh * 0x100UL : font + static_cast<unsigned long>(c.offset));
        // CX and DX as the BIOS answers, the rest as they were.
        EXPECT_EQ(call.out.cx, 16U);
        EXPECT_EQ(call.out.dx, 0x0018U);
        EXPECT_EQ(call.out.ax, in.ax);
        EXPECT_EQ(call.out.bx, in.bx);
        EXPECT_EQ(call.out.si, in.si);
        EXPECT_EQ(call.out.di, in.di);
        EXPECT_EQ(call.out.ds, in.ds);
        EXPECT_EQ(call.out.flags, in.flags);
    }
}

// The ROM of all three heights: its block holds the handler, then the 8x16, 8x14 and 8x8
// tables; after its init the table of the mode's height is loaded and INT 43h and INT 1Fh
// point to its tables; with base memory lowered by others it keeps to the floors.
constexpr unsigned long all_heights_table[] = {0, 16 * 256, 30 * 256};  // 8x16, 8x14, 8x8 in the glyphs

unsigned long table_offset(long height)
{
    return height == 16 ? all_heights_table[0] : height == 14 ? all_heights_table[1] : all_heights_table[2];
}

unsigned long vector(unsigned number)
{
    return word_at(number * 4 + 2) * 16UL + word_at(number * 4);
}

TEST(AllHeightsHandler, InitTakesItsBlockLoadsTheModesFontAndPointsTheVectors)
{
    enum outcome { resident, once, none };
    struct memory_case {
        unsigned memory_kb;
        outcome expected;
    };
    const long kb = all_heights_kb();
    EXPECT_EQ(kb, 10);
    const memory_case cases[] = {
        {base_kb, resident},
        {576 + static_cast<unsigned>(kb), resident},
        {575 + static_cast<unsigned>(kb), once},
        {32 + static_cast<unsigned>(kb), once},
        {31 + static_cast<unsigned>(kb), none},
    };
    const std::string glyphs = random_bytes(static_cast<std::size_t>(all_heights_font_bytes), 21);
    for (const memory_case& c : cases) {
        SCOPED_TRACE("base memory " + std::to_string(c.memory_kb) + " KB");
        power_on(glyphs, 0, c.memory_kb, font_rom_kind::all_heights);
        ASSERT_FALSE(HasFatalFailure());
        std::memcpy(before, memory, sizeof memory);
        machine_run init = run(call_init, program);
        ASSERT_TRUE(init.halted);
        EXPECT_EQ(std::memcmp(&init.out, &program, sizeof program), 0) << "a register changed";
        std::vector<logged_call> calls = bios_log();
        if (c.expected == none) {
            EXPECT_TRUE(calls.empty()) << "no font, no line";
            expect_unchanged_but([](unsigned) { return false; });
            continue;
        }
        unsigned long block = (c.memory_kb - static_cast<unsigned long>(kb)) * 1024;
        unsigned long top = c.memory_kb * 1024UL;
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].ax, 0x1100U) << "mode 3's 8x16, as after a mode set";
        EXPECT_EQ(calls[0].bx, 0x1000U);
        EXPECT_EQ(calls[0].cx, 256U);
        unsigned long font = calls[0].es_bp();
        EXPECT_GE(font, block);
        EXPECT_LE(font + glyphs.size(), top);
        EXPECT_GT(font + glyphs.size(), top - 1024) << "a whole KB more than needed";
        EXPECT_EQ(memory_at(font, glyphs.size()), glyphs);
        std::string line = "mkfontrom: 8x8, 8x14, 8x16 loaded";
        if (c.expected == resident) {
            EXPECT_EQ(word_at(0x413), c.memory_kb - kb);
            EXPECT_GE(vector(0x10), block);
            EXPECT_LT(vector(0x10), font);
            EXPECT_EQ(vector(0x43), font) << "the 8x16 table";
            EXPECT_EQ(vector(0x1F), font + table_offset(8) + 128 * 8) << "the 8x8 table's upper half";
            line += ", resident in " + std::to_string(kb) + " KB of base memory";
        } else {
            EXPECT_EQ(word_at(0x413), c.memory_kb) << "the memory given back";
            EXPECT_EQ(vector(0x10), bios_at) << "INT 10h not hooked";
            EXPECT_EQ(vector(0x43), 0U) << "no vector into memory that is not kept";
            EXPECT_EQ(vector(0x1F), 0U);
            line += " once, only " + std::to_string(c.memory_kb) + " KB of base memory";
        }
        EXPECT_EQ(teletype_text(calls), line + "\r\n");
        expect_unchanged_but([block, top](unsigned at) {
            return (at >= block && at < top) || (at >= 0x40 && at < 0x44) || (at >= 0x43 * 4 && at < 0x44 * 4) ||
                   (at >= 0x1F * 4 && at < 0x20 * 4) || at == 0x413 || at == 0x414;
        });
    }
}

TEST(AllHeightsHandler, PutsItsTableOfTheHeightInPlaceAfterEveryCallThatLoadsTheBiosFont)
{
    struct call_case {
        unsigned mode;     // before the call, 40:49h
        unsigned cells;    // 40:85h
        std::uint16_t ax;  // the call
        std::uint16_t bx;
        long reload;  // the height loaded after it, into the call's block (0 after a mode set); 0: none
        long int43;   // the height of the table INT 43h points to after it; 0: unchanged
    };
    const call_case cases[] = {
        {3, 16, 0x0003, 0x0102, 16, 16},   {3, 16, 0x0083, 0x0000, 16, 16},  // mode 3, also without clearing
        {3, 16, 0x0007, 0x0000, 14, 14},   {3, 16, 0x0001, 0x0000, 16, 16},  // mode 7's 14 lines; mode 1
        {3, 16, 0x0010, 0x0000, 0, 14},    {3, 16, 0x0012, 0x0000, 0, 16},   // graphics modes: INT 43h only
        {3, 16, 0x0013, 0x0000, 0, 8},     {3, 16, 0x1111, 0x0000, 14, 0},   // the BIOS's 8x14, 8x8, 8x16
        {3, 16, 0x1112, 0x0001, 8, 0},     {3, 16, 0x1114, 0x0002, 16, 0},
        {3, 16, 0x1101, 0x0003, 14, 0},  // without the new rows: into the call's block
        {7, 14, 0x1102, 0x0000, 8, 0},     {3, 16, 0x1104, 0x0001, 16, 0},
        {0x12, 16, 0x1122, 0x0000, 0, 14},  // graphics modes' fonts
        {0x12, 16, 0x1123, 0x0000, 0, 8},  {0x10, 14, 0x1124, 0x0000, 0, 16},
        {0x12, 16, 0x1111, 0x0000, 0, 0},                                       // a text font call in a graphics mode
        {0x12, 16, 0x1121, 0x0000, 0, 0},                                       // the program's own table
        {3, 16, 0x1110, 0x1000, 0, 0},     {3, 16, 0x1100, 0x0E00, 0, 0},       // the program's own font
        {3, 16, 0x1103, 0x0000, 0, 0},     {3, 16, 0x1120, 0x0000, 0, 0},       // block select; INT 1Fh's table
        {3, 16, 0x1125, 0x0000, 0, 0},     {3, 16, 0x1132, 0x0000, 0, 0},       // past the watched calls
        {3, 16, 0x0E41, 0x0007, 0, 0},     {0xFF, 16, 0x4F02, 0x0003, 16, 16},  // VBE back to text
        {3, 16, 0x4F02, 0x0101, 0, 16},                                         // VBE graphics, in 16-line cells
        {3, 16, 0x4F02, 0x0108, 0, 0},                                          // refused
    };
    const std::string glyphs = near_repeats(static_cast<std::size_t>(all_heights_font_bytes), 5);
    for (const call_case& c : cases) {
        SCOPED_TRACE("mode " + hex(c.mode) + ", AX=" + hex(c.ax) + " BX=" + hex(c.bx));
        power_on(glyphs, 0, base_kb, font_rom_kind::all_heights);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(run(call_init, program).halted);
        unsigned long font = bios_log().at(0).es_bp();
        memory[0x449] = static_cast<unsigned char>(c.mode);
        memory[0x485] = static_cast<unsigned char>(c.cells);
        // Vectors as a BIOS left them, to tell a change.
        set_word(0x43 * 4, 0x1234);
        set_word(0x1F * 4, 0x5678);
        set_word(log_at, 0);
        registers in = program;
        in.ax = c.ax;
        in.bx = c.bx;
        std::memcpy(before, memory, sizeof memory);
        machine_run call = run(call_int10, in);
        ASSERT_TRUE(call.halted);

        std::vector<logged_call> calls = bios_log();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].ax, c.ax);
        EXPECT_EQ(calls[0].bx, c.bx);
        if (c.reload == 0) {
            EXPECT_EQ(calls.size(), 1U);
        } else {
            ASSERT_EQ(calls.size(), 2U);
            bool mode_set = (c.ax >> 8) != 0x11;
            // After 1111h..1114h the rows are set for the height again (1110h), else 1100h.
            EXPECT_EQ(calls[1].ax, !mode_set && (c.ax & 0x10U) != 0 ? 0x1110U : 0x1100U);
            EXPECT_EQ(calls[1].bx, static_cast<unsigned>(c.reload << 8 | (mode_set ? 0 : c.bx & 0xFF)));
            EXPECT_EQ(calls[1].cx, 256U);
            EXPECT_EQ(calls[1].dx, 0U);
            EXPECT_EQ(calls[1].es_bp(), font + table_offset(c.reload));
        }
        bool mode_set = (c.ax >> 8) == 0 || (c.ax == 0x4F02 && c.bx != 0x0108);
        EXPECT_EQ(vector(0x43), c.int43 == 0 ? vector(0x43) : font + table_offset(c.int43));
        if (c.int43 == 0) {
            EXPECT_EQ(word_at(0x43 * 4), 0x1234U);
        }
        if (mode_set) {
            EXPECT_EQ(vector(0x1F), font + table_offset(8) + 128 * 8);
        } else {
            EXPECT_EQ(word_at(0x1F * 4), 0x5678U);
        }
        // The program gets what the BIOS answered its own call, and its flags.
        const registers marks = {0xAA01, 0xBB01, 0xCC01, 0xDD01, 0x5101, 0xD101, 0xBE01, in.es, in.ds, in.flags};
        registers expected = (c.ax >> 8) == 0x00 || (c.ax >> 8) == 0x11 ? marks : in;
        if (c.ax == 0x4F02) {
            expected = c.bx == 0x0108 ? in : marks;
            expected.ax = c.bx == 0x0108 ? 0x014F : 0x004F;
        }
        EXPECT_EQ(std::memcmp(&call.out, &expected, sizeof expected), 0)
            << "AX=" << hex(call.out.ax) << " BX=" << hex(call.out.bx) << " BP=" << hex(call.out.bp);
        expect_unchanged_but([](unsigned at) {
            return at == 0x449 || at == 0x485 || (at >= 0x43 * 4 && at < 0x44 * 4) || (at >= 0x1F * 4 && at < 0x20 * 4);
        });
    }
}

TEST(AllHeightsHandler, AnswersFontInformationWithItsTablesAndNoAlternates)
{
    const std::string glyphs = random_bytes(static_cast<std::size_t>(all_heights_font_bytes), 23);
    struct info_case {
        std::uint16_t bh;
        long offset;  // into the glyphs; -1: the BIOS's own answer; -2: an empty 9-dot list
    };
    const auto at = [](long height) { return static_cast<long>(table_offset(height)); };
    const info_case cases[] = {{0x00, -1}, {0x01, -1}, {0x02, at(14)}, {0x03, at(8)}, {0x04, at(8) + 1024},
                               {0x05, -2}, {0x06, 0},  {0x07, -2},     {0x08, -1}};
    for (const info_case& c : cases) {
        SCOPED_TRACE("BH=" + hex(c.bh));
        power_on(glyphs, 0, base_kb, font_rom_kind::all_heights);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(run(call_init, program).halted);
        unsigned long font = bios_log().at(0).es_bp();
        set_word(log_at, 0);
        registers in = program;
        in.ax = 0x1130;
        in.bx = static_cast<std::uint16_t>(c.bh << 8);
        machine_run call = run(call_int10, in);
        ASSERT_TRUE(call.halted);
        ASSERT_EQ(bios_log().size(), 1U);
        unsigned long answer = call.out.es * 16UL + call.out.bp;
        if (c.offset == -1) {
            EXPECT_EQ(answer, 0xF1000UL + c.bh * 0x100UL);
        } else if (c.offset == -2) {
            EXPECT_LT(answer, font);
            EXPECT_GT(answer, vector(0x10));
            EXPECT_EQ(memory[answer], 0) << "a list of no entries";
        } else {
            EXPECT_EQ(answer, font + static_cast<unsigned long>(c.offset));
        }
        EXPECT_EQ(call.out.cx, 16U);
        EXPECT_EQ(call.out.dx, 0x0018U);
        EXPECT_EQ(call.out.ax, in.ax);
        EXPECT_EQ(call.out.bx, in.bx);
        EXPECT_EQ(call.out.si, in.si);
        EXPECT_EQ(call.out.di, in.di);
        EXPECT_EQ(call.out.ds, in.ds);
        EXPECT_EQ(call.out.flags, in.flags);
    }
}

}  // namespace

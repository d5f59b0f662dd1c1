// The packed image's init code run in an emulated PC (x86emu) as the system BIOS runs it: a
// far call to offset 3 of the shadow copy at C000h, with memory that holds junk everywhere.
// When the code enters the original init at offset 3 the run stops, and then the image must be
// the original byte for byte, every register, the flags and SS:SP as the BIOS passed them,
// the base memory size as before, the bytes the image took in the borrowed memory zero, and
// nothing else changed but the stack below SP: what a boot cannot see.
#include <gtest/gtest.h>
#include <x86emu.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "option_rom.h"
#include "run_program.h"
#include "seabios_images.h"
#include "vbios_pack.h"

namespace {

constexpr unsigned memory_bytes = 0x100000;
constexpr unsigned rom_at = 0xC0000;
constexpr std::uint16_t rom_segment = rom_at >> 4;
constexpr unsigned base_memory_size_at = 0x413;
constexpr unsigned long long instruction_cap = 20'000'000;
// Below SP, where the code leaves bytes: the saved registers and IRET frame, the tail, its far
// address, and the unpacker's call.
constexpr unsigned stack_used_bytes = 64;

unsigned char memory[memory_bytes];
unsigned char before[memory_bytes];
unsigned char packed[2 * max_rom_bytes];

struct entry_state {
    const char* what;
    std::uint16_t ax, bx, cx, dx, si, di, bp, ds, es, ss, sp, flags;
    unsigned base_kb;
};

constexpr std::uint16_t reserved_flag = 0x0002;
constexpr std::uint16_t interrupt_flag = 0x0200;
constexpr std::uint16_t direction_flag = 0x0400;
constexpr std::uint16_t status_flags = 0x08D5;  // OF, SF, ZF, AF, PF, CF

// SeaBIOS's call: the PCI bus/device/function in AX, FFFFh in BX and DX, ES:DI on its PnP
// installation check structure, interrupts on, the rest 0, its stack low in memory.
constexpr entry_state seabios_call = {"as SeaBIOS calls",
                                      0x0010,
                                      0xFFFF,
                                      0,
                                      0xFFFF,
                                      0,
                                      0xA5B0,
                                      0,
                                      0,
                                      0xF000,
                                      0,
                                      0x6F2C,
                                      reserved_flag | interrupt_flag,
                                      639};

const entry_state other_calls[] = {
    {"junk everywhere, direction down, every status flag set, interrupts off", 0x1357, 0x2468, 0x9ABC, 0xDEF0, 0x0FED,
     0xCBA9, 0x8765, 0x4321, 0x5678, 0x2000, 0xFFF0, reserved_flag | direction_flag | status_flags, 639},
    {"less base memory, an odd stack pointer", 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0x0040, 0x0000, 0x0050, 0x0401,
     reserved_flag | interrupt_flag | 0x0001, 256},
};

unsigned linear(std::uint16_t segment, std::uint16_t offset)
{
    return (unsigned{segment} << 4) + offset;
}

int stop_at_the_original_init(x86emu_t* emu)
{
    // The first instruction at C000:0003 is the packed image's; the next time there is the
    // original's.
    return emu->x86.R_CS == rom_segment && emu->x86.R_IP == rom_init_offset && emu->x86.R_TSC > 0 ? 1 : 0;
}

struct init_run {
    bool entered;  // reached the original init within the cap
    entry_state out;
    unsigned long long instructions;
};

// Runs the init code of the packed image (bytes at rom_at) from a far call with the state.
init_run run_init(const entry_state& in)
{
    x86emu_t* emu = x86emu_new(X86EMU_PERM_RWX, X86EMU_PERM_RW);
    for (unsigned page = 0; page < memory_bytes / X86EMU_PAGE_SIZE; ++page) {
        x86emu_set_page(emu, page * X86EMU_PAGE_SIZE, memory + page * X86EMU_PAGE_SIZE);
    }
    x86emu_set_seg_register(emu, emu->x86.R_CS_SEL, rom_segment);
    x86emu_set_seg_register(emu, emu->x86.R_DS_SEL, in.ds);
    x86emu_set_seg_register(emu, emu->x86.R_ES_SEL, in.es);
    x86emu_set_seg_register(emu, emu->x86.R_SS_SEL, in.ss);
    emu->x86.R_IP = rom_init_offset;
    emu->x86.R_SP = in.sp;
    emu->x86.R_AX = in.ax;
    emu->x86.R_BX = in.bx;
    emu->x86.R_CX = in.cx;
    emu->x86.R_DX = in.dx;
    emu->x86.R_SI = in.si;
    emu->x86.R_DI = in.di;
    emu->x86.R_BP = in.bp;
    emu->x86.R_FLG = in.flags;
    emu->max_instr = instruction_cap;
    emu->timeout = 20;  // seconds
    x86emu_set_code_handler(emu, stop_at_the_original_init);
    x86emu_run(emu, X86EMU_RUN_LOOP | X86EMU_RUN_MAX_INSTR | X86EMU_RUN_TIMEOUT);
    init_run run{};
    run.entered = emu->x86.R_CS == rom_segment && emu->x86.R_IP == rom_init_offset && emu->x86.R_TSC > 0;
    run.out = {in.what,
               static_cast<std::uint16_t>(emu->x86.R_AX),
               static_cast<std::uint16_t>(emu->x86.R_BX),
               static_cast<std::uint16_t>(emu->x86.R_CX),
               static_cast<std::uint16_t>(emu->x86.R_DX),
               static_cast<std::uint16_t>(emu->x86.R_SI),
               static_cast<std::uint16_t>(emu->x86.R_DI),
               static_cast<std::uint16_t>(emu->x86.R_BP),
               static_cast<std::uint16_t>(emu->x86.R_DS),
               static_cast<std::uint16_t>(emu->x86.R_ES),
               static_cast<std::uint16_t>(emu->x86.R_SS),
               static_cast<std::uint16_t>(emu->x86.R_SP),
               static_cast<std::uint16_t>(emu->x86.R_FLG),
               unsigned{memory[base_memory_size_at]} | unsigned{memory[base_memory_size_at + 1]} << 8};
    run.instructions = emu->x86.R_TSC;
    x86emu_done(emu);
    return run;
}

// Junk in all memory, the base memory size in the BIOS data area, the packed image in the
// shadow of the option ROM area as the BIOS copied it (junk after it).
void set_up_memory(const unsigned char* image, long image_bytes, unsigned base_kb)
{
    std::uint32_t state = 0x2545F491U;
    for (unsigned char& byte : memory) {
        state = state * 1664525U + 1013904223U;
        byte = static_cast<unsigned char>(state >> 24);
    }
    memory[base_memory_size_at] = static_cast<unsigned char>(base_kb & 0xFFU);
    memory[base_memory_size_at + 1] = static_cast<unsigned char>(base_kb >> 8);
    std::memcpy(memory + rom_at, image, static_cast<std::size_t>(image_bytes));
    std::memcpy(before, memory, memory_bytes);
}

void expect_registers(const entry_state& out, const entry_state& in)
{
    EXPECT_EQ(out.ax, in.ax);
    EXPECT_EQ(out.bx, in.bx);
    EXPECT_EQ(out.cx, in.cx);
    EXPECT_EQ(out.dx, in.dx);
    EXPECT_EQ(out.si, in.si);
    EXPECT_EQ(out.di, in.di);
    EXPECT_EQ(out.bp, in.bp);
    EXPECT_EQ(out.ds, in.ds);
    EXPECT_EQ(out.es, in.es);
    EXPECT_EQ(out.ss, in.ss);
    EXPECT_EQ(out.sp, in.sp);
    EXPECT_EQ(out.flags, in.flags);
    EXPECT_EQ(out.base_kb, in.base_kb);
}

// Packs the image, runs the init code from the state, and checks everything; the instructions.
unsigned long long check_init(const std::string& original, bool fast, const entry_state& in)
{
    vbios_pack_result packing = pack_vbios(reinterpret_cast<const unsigned char*>(original.data()),
                                           static_cast<long>(original.size()), fast, packed, sizeof packed);
    EXPECT_EQ(packing.status, vbios_pack_status::ok) << vbios_pack_status_text(packing.status);
    if (packing.status != vbios_pack_status::ok) {
        return 0;
    }
    set_up_memory(packed, packing.packed_blocks * rom_block_bytes, in.base_kb);
    init_run run = run_init(in);
    EXPECT_TRUE(run.entered) << "the original init was not entered within " << instruction_cap << " instructions";
    expect_registers(run.out, in);

    const unsigned image_bytes = static_cast<unsigned>(original.size());
    EXPECT_EQ(std::memcmp(memory + rom_at, original.data(), image_bytes), 0) << "the image is not the original";
    // The borrowed memory: the whole KB below the base memory size that the image takes, the
    // image at their start.
    const unsigned borrowed_at = in.base_kb * 1024 - (image_bytes + 1023) / 1024 * 1024;
    unsigned left_in_borrowed = 0;
    unsigned changed_elsewhere = 0;
    unsigned first_changed = 0;
    const unsigned stack_at = linear(in.ss, in.sp);
    for (unsigned i = 0; i < memory_bytes; ++i) {
        if (i >= rom_at && i < rom_at + image_bytes) {
            continue;
        }
        if (i >= borrowed_at && i < borrowed_at + image_bytes) {
            left_in_borrowed += memory[i] != 0 ? 1 : 0;
            continue;
        }
        if (i < stack_at && i + stack_used_bytes >= stack_at) {
            continue;
        }
        if (memory[i] != before[i] && changed_elsewhere++ == 0) {
            first_changed = i;
        }
    }
    EXPECT_EQ(left_in_borrowed, 0U) << "bytes left non-zero in the borrowed memory";
    EXPECT_EQ(changed_elsewhere, 0U) << "bytes changed elsewhere, the first at " << std::hex << first_changed << "h";
    return run.instructions;
}

TEST(PackedInit, EverySeabiosImageComesBackWhole)
{
    for (const seabios_image& s : seabios_images()) {
        std::string original = read_file(s.path);
        ASSERT_FALSE(original.empty()) << s.path;
        for (bool fast : {false, true}) {
            SCOPED_TRACE(s.name + (fast ? " with unpack_fast" : " with unpack_small"));
            unsigned long long instructions = check_init(original, fast, seabios_call);
            std::printf("%-14s %s: %llu instructions to the original init\n", s.name.c_str(), fast ? "fast " : "small",
                        instructions);
        }
    }
}

TEST(PackedInit, EveryRegisterAndFlagAsTheBiosPassedThem)
{
    // stdvga, a whole number of KB, and cirrus, half a KB less: the last 512 bytes of the
    // borrowed memory hold no part of the image and stay as they were.
    for (const char* name : {"stdvga", "cirrus"}) {
        std::string original = read_file("/usr/share/seabios/vgabios-" + std::string(name) + ".bin");
        ASSERT_FALSE(original.empty()) << name;
        for (const entry_state& in : other_calls) {
            for (bool fast : {false, true}) {
                SCOPED_TRACE(std::string(name) + ", " + in.what + (fast ? ", unpack_fast" : ", unpack_small"));
                check_init(original, fast, in);
            }
        }
    }
}

}  // namespace

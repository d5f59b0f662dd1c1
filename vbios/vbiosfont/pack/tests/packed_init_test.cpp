// The packed image's init code run in an emulated PC (x86emu) as the system BIOS runs it: a
// far call to offset 3 of the shadow copy at C000h, with memory that holds junk everywhere.
// The image packed has a HLT as its init entry, so the run stops where the code enters the
// original init: then the image must be the original byte for byte, every register, the flags
// and SS:SP as the BIOS passed them, the base memory size as before, the bytes the image took
// in the borrowed memory zero, and nothing else changed but the stack below SP: what a boot
// cannot see.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "option_rom.h"
#include "pc_facts.h"
#include "rom_images.h"
#include "run_program.h"
#include "seabios_images.h"
#include "vbios_pack.h"
#include "x86_machine.h"

namespace {

constexpr unsigned memory_bytes = 0x100000;
constexpr unsigned rom_at = 0xC0000;
constexpr std::uint16_t rom_segment = rom_at >> 4;
constexpr unsigned base_memory_size_at = bios_data * 16 + base_memory_kb;
constexpr unsigned long long instruction_limit = 20'000'000;
// Below SP, where the code leaves bytes: the saved registers and IRET frame, the tail, its far
// address, and the unpacker's call.
constexpr unsigned stack_used_bytes = 64;
constexpr unsigned char hlt = 0xF4;

unsigned char memory[memory_bytes];
unsigned char before[memory_bytes];
unsigned char packed[2 * max_rom_bytes];

struct entry_state {
    const char* what;
    x86_registers registers;  // CS:IP is the ROM's init entry
    unsigned base_kb;
};

constexpr std::uint16_t reserved_flag = 0x0002;
constexpr std::uint16_t interrupt_flag = 0x0200;
constexpr std::uint16_t direction_flag = 0x0400;
constexpr std::uint16_t status_flags = 0x08D5;  // OF, SF, ZF, AF, PF, CF

// SeaBIOS's call: the PCI bus/device/function in AX, FFFFh in BX and DX, ES:DI on its PnP
// installation check structure, interrupts on, the rest 0, its stack low in memory.
constexpr entry_state seabios_call = {"as SeaBIOS calls",
                                      {0x0010, 0xFFFF, 0, 0xFFFF, 0, 0xA5B0, 0, 0x6F2C, rom_segment, rom_init_offset, 0,
                                       0xF000, 0, reserved_flag | interrupt_flag},
                                      639};

const entry_state other_calls[] = {
    {"junk everywhere, direction down, every status flag set, interrupts off",
     {0x1357, 0x2468, 0x9ABC, 0xDEF0, 0x0FED, 0xCBA9, 0x8765, 0xFFF0, rom_segment, rom_init_offset, 0x4321, 0x5678,
      0x2000, reserved_flag | direction_flag | status_flags},
     639},
    {"less base memory, an odd stack pointer",
     {0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0x0401, rom_segment, rom_init_offset, 0x0040, 0x0000, 0x0050,
      reserved_flag | interrupt_flag | 0x0001},
     256},
};

unsigned linear(std::uint16_t segment, std::uint16_t offset)
{
    return (unsigned{segment} << 4) + offset;
}

// The image with a HLT as its init entry, summing to 0 again.
std::string halting_at_init(std::string image)
{
    image[rom_init_offset] = static_cast<char>(hlt);
    put_rom_correction_byte(image);
    return image;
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

void expect_registers(const x86_registers& out, const x86_registers& in)
{
    EXPECT_EQ(out.ax, in.ax);
    EXPECT_EQ(out.bx, in.bx);
    EXPECT_EQ(out.cx, in.cx);
    EXPECT_EQ(out.dx, in.dx);
    EXPECT_EQ(out.si, in.si);
    EXPECT_EQ(out.di, in.di);
    EXPECT_EQ(out.bp, in.bp);
    EXPECT_EQ(out.sp, in.sp);
    EXPECT_EQ(out.ds, in.ds);
    EXPECT_EQ(out.es, in.es);
    EXPECT_EQ(out.ss, in.ss);
    EXPECT_EQ(out.flags, in.flags);
}

// Packs the image, runs the init code from the state, and checks everything; the instructions.
unsigned long long check_init(const std::string& image, bool fast, const entry_state& in)
{
    const std::string original = halting_at_init(image);
    vbios_pack_result packing = pack_vbios(reinterpret_cast<const unsigned char*>(original.data()),
                                           static_cast<long>(original.size()), fast, packed, sizeof packed);
    EXPECT_EQ(packing.status, vbios_pack_status::ok) << vbios_pack_status_text(packing.status);
    if (packing.status != vbios_pack_status::ok) {
        return 0;
    }
    set_up_memory(packed, packing.packed_blocks * rom_block_bytes, in.base_kb);
    x86_run run = run_x86(memory, memory_bytes, in.registers, instruction_limit);
    EXPECT_TRUE(run.halted && run.out.cs == rom_segment && run.out.ip == rom_init_offset + 1)
        << "the original init was not entered within " << instruction_limit << " instructions";
    expect_registers(run.out, in.registers);
    const unsigned base_kb = unsigned{memory[base_memory_size_at]} | unsigned{memory[base_memory_size_at + 1]} << 8;
    EXPECT_EQ(base_kb, in.base_kb);

    const unsigned image_bytes = static_cast<unsigned>(original.size());
    EXPECT_EQ(std::memcmp(memory + rom_at, original.data(), image_bytes), 0) << "the image is not the original";
    // The borrowed memory: the whole KB below the base memory size that the image takes, the
    // image at their start.
    const unsigned borrowed_at = in.base_kb * 1024 - (image_bytes + 1023) / 1024 * 1024;
    unsigned left_in_borrowed = 0;
    unsigned changed_elsewhere = 0;
    unsigned first_changed = 0;
    const unsigned stack_at = linear(in.registers.ss, in.registers.sp);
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
    return run.instructions - 1;  // the HLT is the original's
}

TEST(PackedInit, EverySeabiosImageComesBackWhole)
{
    for (const seabios_image& s : seabios_images()) {
        std::string image = read_file(seabios_path(s));
        ASSERT_FALSE(image.empty()) << seabios_path(s);
        for (bool fast : {false, true}) {
            SCOPED_TRACE(s.name + (fast ? " with unpack_fast" : " with unpack_small"));
            unsigned long long instructions = check_init(image, fast, seabios_call);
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
        std::string image = read_file("/usr/share/seabios/vgabios-" + std::string(name) + ".bin");
        ASSERT_FALSE(image.empty()) << name;
        for (const entry_state& in : other_calls) {
            for (bool fast : {false, true}) {
                SCOPED_TRACE(std::string(name) + ", " + in.what + (fast ? ", unpack_fast" : ", unpack_small"));
                check_init(image, fast, in);
            }
        }
    }
}

}  // namespace

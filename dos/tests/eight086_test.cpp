// Every instruction of the three .COM files is one the 8086 and 8088 have. The NASM sources
// say `cpu 8086`, so NASM refuses anything later; what bcc and its library make is
// disassembled here (ndisasm, resynchronised at every function that the linker's map names,
// so that padding between functions cannot hide one) and each opcode is checked against the
// ones that came with the 80186 and later.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"

namespace {

constexpr long com_origin = 0x100;

// First opcode bytes that the 8086 does not have (0Fh: the two-byte opcodes of the 80286 on;
// 60h..6Fh: PUSHA, POPA, BOUND, ARPL, FS:, GS:, the operand- and address-size prefixes, PUSH
// and IMUL with immediates, INS and OUTS; C0h, C1h: shifts by an immediate; C8h, C9h: ENTER
// and LEAVE).
bool is_later_opcode(unsigned byte)
{
    return byte == 0x0F || (byte >= 0x60 && byte <= 0x6F) || byte == 0xC0 || byte == 0xC1 || byte == 0xC8 ||
           byte == 0xC9;
}

bool is_prefix(unsigned byte)
{
    return byte == 0xF0 || byte == 0xF2 || byte == 0xF3 || byte == 0x26 || byte == 0x2E || byte == 0x36 || byte == 0x3E;
}

struct scan_result {
    long instructions = 0;
    std::vector<std::string> later;  // ndisasm's lines of the instructions found
};

scan_result scan(const std::string& code, const std::vector<long>& function_starts)
{
    temp_dir folder;
    write_file(folder.file("code.bin"), code);
    std::vector<std::string> argv = {"ndisasm", "-b16", "-o", std::to_string(com_origin)};
    for (long start : function_starts) {
        argv.insert(argv.end(), {"-s", std::to_string(start)});
    }
    argv.push_back(folder.file("code.bin"));
    program_run ndisasm = run_program(argv);
    EXPECT_EQ(ndisasm.exit_status, 0) << ndisasm.err;
    scan_result result;
    std::istringstream lines(ndisasm.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address;
        std::string hex;
        fields >> address >> hex;
        if (hex.size() < 2) {
            continue;
        }
        ++result.instructions;
        std::size_t at = 0;
        unsigned byte = static_cast<unsigned>(std::stoul(hex.substr(0, 2), nullptr, 16));
        while (is_prefix(byte) && at + 4 <= hex.size()) {
            at += 2;
            byte = static_cast<unsigned>(std::stoul(hex.substr(at, 2), nullptr, 16));
        }
        if (is_later_opcode(byte)) {
            result.later.push_back(line);
        }
    }
    return result;
}

// The code of a .COM: from its start to the data segment, whose paragraph its start
// (dos_start.asm) sets: MOV DX,CS; ADD DX,paragraphs.
std::string code_part(const std::string& com)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(com.at(i)); };
    std::size_t at = com.find("\x8C\xCA\x81\xC2");
    if (at == std::string::npos || at + 6 > com.size()) {
        return {};
    }
    std::size_t code_bytes = static_cast<std::size_t>(byte(at + 4) | byte(at + 5) << 8) * 16 - com_origin;
    return com.substr(0, code_bytes);
}

// The addresses of the code symbols in ld86's map: "module symbol segment address flags".
std::vector<long> function_starts(const std::string& map, std::size_t code_bytes)
{
    std::vector<long> starts;
    std::istringstream lines(map);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string module, symbol, segment, address, flags;
        if (fields >> module >> symbol >> segment >> address >> flags && segment == "0" &&
            (flags == "R" || flags == "r")) {
            long a = std::strtol(address.c_str(), nullptr, 16);
            if (a >= com_origin && a < com_origin + static_cast<long>(code_bytes)) {
                starts.push_back(a);
            }
        }
    }
    return starts;
}

TEST(dos_programs, hold_only_8086_instructions)
{
    const struct {
        const char* com;
        const char* map;
    } programs[] = {{GLYZ_COM, GLYZ_MAP}, {ROMDUMP_COM, ROMDUMP_MAP}, {DULP_COM, DULP_MAP}};
    for (const auto& program : programs) {
        SCOPED_TRACE(program.com);
        std::string code = code_part(read_file(program.com));
        ASSERT_GT(code.size(), 1000U) << "no start code found";
        std::vector<long> starts = function_starts(read_file(program.map), code.size());
        EXPECT_GT(starts.size(), 20U) << "the map names too few functions";
        scan_result result = scan(code, starts);
        EXPECT_GT(result.instructions, 1000);
        for (const std::string& line : result.later) {
            ADD_FAILURE() << "not an 8086 instruction: " << line;
        }
    }
}

TEST(dos_programs, the_scan_finds_later_instructions)
{
    // SHL AX,5; PUSHA; MOV AX,BX; CS: SHL word [BX],3; LEAVE
    std::string code = std::string("\xC1\xE0\x05\x60\x89\xD8\x2E\xC1\x27\x03\xC9", 11);
    EXPECT_EQ(scan(code, {}).later.size(), 4U);
}

}  // namespace

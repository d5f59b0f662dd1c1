// What a chip dump holds, over dumps laid out as a programmer reads them (padded, repeated, at
// an offset, multi-image, one half of a pair, cut short, a system BIOS) and over the real dumps
// in ../shared/vbios-samples, against the list of headers that comes with them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chip_dump.h"
#include "rom_images.h"
#include "run_program.h"
#include "sample_inputs.h"

namespace {

const unsigned char* bytes_of(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string hex(long value)
{
    char text[24];
    static_cast<void>(std::snprintf(text, sizeof text, "%lXh", value));
    return text;
}

// The dump in one line: each part, then what is said of the whole file.
std::string described(const chip_dump& dump)
{
    std::string line;
    for (int p = 0; p < dump.part_count; ++p) {
        const dump_part& part = dump.parts[p];
        line += p == 0 ? "" : ", ";
        switch (part.kind) {
        case dump_part_kind::image:
            line += "image " + hex(part.offset) + " " + std::to_string(part.image_bytes / 512) + " blocks";
            if (part.cut_short) {
                line += " cut to " + std::to_string(part.bytes);
            }
            if (part.sum != 0) {
                line += " sum " + hex(part.sum);
            }
            if (part.pci.present) {
                char pci[48];
                static_cast<void>(std::snprintf(pci, sizeof pci, " PCI %04X:%04X type %u%s", part.pci.vendor,
                                                part.pci.device, part.pci.code_type,
                                                part.pci.last_image ? " last" : ""));
                line += pci;
            }
            if (part.copy_of >= 0) {
                line += " copy of " + hex(dump.parts[part.copy_of].offset);
            }
            break;
        case dump_part_kind::padding:
            line += "padding " + hex(part.fill) + " " + hex(part.offset) + "+" + hex(part.bytes);
            break;
        case dump_part_kind::data: line += "data " + hex(part.offset) + "+" + hex(part.bytes); break;
        }
    }
    if (dump.parts_left_out) {
        line += " (more)";
    }
    if (dump.repeat_bytes != 0) {
        line += " | repeats " + hex(dump.repeat_bytes);
    }
    if (dump.half != dump_half::none) {
        line += dump.half == dump_half::even ? " | even half" : " | odd half";
    }
    if (dump.system_bios) {
        line += " | system BIOS";
    }
    return line;
}

chip_dump dump_of(const std::string& file)
{
    static chip_dump dump;
    read_chip_dump(bytes_of(file), static_cast<long>(file.size()), dump);
    return dump;
}

std::string filled(std::size_t bytes, char fill = '\xFF')
{
    return std::string(bytes, fill);
}

// The even or odd bytes of a file.
std::string half(const std::string& file, std::size_t first)
{
    std::string out;
    for (std::size_t i = first; i < file.size(); i += 2) {
        out += file[i];
    }
    return out;
}

// A system BIOS's last 16 bytes: JMP FAR F000:E05B, then its date.
std::string reset_entry()
{
    return std::string("\xEA\x5B\xE0\x00\xF0", 5) + "01/04/27" + std::string("\x00\xFC\x00", 3);
}

struct dump_case {
    const char* what;
    std::string file;
    std::string expected;
};

TEST(ChipDump, PartsAndWhatTheFileIs)
{
    const std::string vga = sound_rom_image(48, 1);        // 24 KB
    const std::string half_chip = sound_rom_image(64, 2);  // 32 KB
    const std::string small = sound_rom_image(32, 3);      // 16 KB
    const std::string pci = pci_rom_image(60, 0x1234, 0x1111, 0, false, 4, 60);
    // An EFI image whose size does not fit in byte 2: 256 blocks there read as 0.
    const std::string efi = pci_rom_image(256, 0x1234, 0x1111, 3, true, 5, 0);
    const std::string cut = sound_rom_image(64, 6).substr(0, 29040);
    std::string garbage = random_bytes(8192, 7);
    garbage[0] = '\x00';
    const dump_case cases[] = {
        {"an image alone", vga, "image 0h 48 blocks"},
        {"padded with FFh to a 27C256", vga + filled(8192), "image 0h 48 blocks, padding FFh 6000h+2000h"},
        {"padded with zeros", vga + filled(8192, '\0'), "image 0h 48 blocks, padding 0h 6000h+2000h"},
        {"written twice in a 27C512", half_chip + half_chip,
         "image 0h 64 blocks, image 8000h 64 blocks copy of 0h | repeats 8000h"},
        {"four copies", small + small + small + small,
         "image 0h 32 blocks, image 4000h 32 blocks copy of 0h, image 8000h 32 blocks copy of 0h, "
         "image C000h 32 blocks copy of 0h | repeats 4000h"},
        {"padded, then the chip's half repeated", vga + filled(8192) + vga + filled(8192),
         "image 0h 48 blocks, padding FFh 6000h+2000h, image 8000h 48 blocks copy of 0h, padding FFh E000h+2000h"
         " | repeats 8000h"},
        {"two different images", small + sound_rom_image(32, 11), "image 0h 32 blocks, image 4000h 32 blocks"},
        {"at an offset, FFh before it", filled(8192) + small + filled(8192),
         "padding FFh 0h+2000h, image 2000h 32 blocks, padding FFh 6000h+2000h"},
        {"at an offset, code before it", garbage + small, "data 0h+2000h, image 2000h 32 blocks"},
        {"data, then padding", small + garbage + filled(4096),
         "image 0h 32 blocks, data 4000h+2000h, padding FFh 6000h+1000h"},
        {"a few equal bytes after data are data", small + garbage + filled(8, '\0'),
         "image 0h 32 blocks, data 4000h+2008h"},
        {"a PCI image, then an EFI image", pci + efi + filled(2048),
         "image 0h 60 blocks PCI 1234:1111 type 0, image 7800h 256 blocks PCI 1234:1111 type 3 last, "
         "padding FFh 27800h+800h"},
        {"cut short by the file's end", cut, "image 0h 64 blocks cut to 29040 sum " + hex(rom_byte_sum(cut))},
        {"the even half", half(vga + filled(8192), 0), "data 0h+3000h, padding FFh 3000h+1000h | even half"},
        {"the odd half", half(vga + filled(8192), 1), "data 0h+3000h, padding FFh 3000h+1000h | odd half"},
        {"a system BIOS", garbage + random_bytes(65536 - 8192 - 16, 8) + reset_entry(), "data 0h+10000h | system BIOS"},
        {"an erased chip", filled(32768), "padding FFh 0h+8000h"},
        {"nothing", "", ""},
        {"AA 55 is no header", std::string("\xAA\x55\x40", 3) + filled(509, '\0'), "data 0h+3h, padding 0h 3h+1FDh"},
        {"55 AA 00 and no PCI data", std::string("\x55\xAA\x00", 3) + filled(509, '\0'),
         "data 0h+2h, padding 0h 2h+1FEh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(described(dump_of(c.file)), c.expected);
    }
}

TEST(ChipDump, AFileOfMoreImagesThanPartsEndsInOneDataPart)
{
    std::string file;
    for (unsigned i = 0; i < 100; ++i) {
        file += sound_rom_image(1, 100 + i);
    }
    chip_dump dump = dump_of(file);
    EXPECT_EQ(dump.part_count, max_dump_parts);
    EXPECT_TRUE(dump.parts_left_out);
    EXPECT_EQ(dump.image_count, max_dump_parts - 1);
    const dump_part& last = dump.parts[max_dump_parts - 1];
    EXPECT_EQ(last.kind, dump_part_kind::data);
    EXPECT_EQ(last.offset + last.bytes, static_cast<long>(file.size()));
}

TEST(ChipDump, AnImageAtAnyOffset)
{
    const std::string image = sound_rom_image(2, 9);
    const std::string file = filled(0x123) + image + "tail";
    dump_part part;
    ASSERT_TRUE(read_dump_image(bytes_of(file), static_cast<long>(file.size()), 0x123, part));
    EXPECT_EQ(part.offset, 0x123);
    EXPECT_EQ(part.image_bytes, 1024);
    EXPECT_EQ(part.bytes, 1024);
    EXPECT_EQ(part.sum, 0);
    EXPECT_FALSE(part.cut_short);
    for (long offset : {0L, 0x124L, -1L, static_cast<long>(file.size()), static_cast<long>(file.size()) - 2}) {
        SCOPED_TRACE(offset);
        EXPECT_FALSE(read_dump_image(bytes_of(file), static_cast<long>(file.size()), offset, part));
    }
    EXPECT_EQ(first_dump_image(dump_of(file)), -1) << "not at a 512-byte boundary";
    EXPECT_EQ(first_dump_image(dump_of(filled(512) + image)), 1);
}

TEST(ChipDump, HalvesSplitJoinAndTellTheirOrder)
{
    const std::string file = sound_rom_image(4, 10);
    std::string even(file.size() / 2, '\0');
    std::string odd(file.size() / 2, '\0');
    split_halves(bytes_of(file), static_cast<long>(file.size()), reinterpret_cast<unsigned char*>(even.data()),
                 reinterpret_cast<unsigned char*>(odd.data()));
    EXPECT_EQ(even, half(file, 0));
    EXPECT_EQ(odd, half(file, 1));
    std::string joined(file.size(), '\0');
    join_halves(bytes_of(even), bytes_of(odd), static_cast<long>(even.size()),
                reinterpret_cast<unsigned char*>(joined.data()));
    EXPECT_EQ(joined, file);

    auto order = [](const std::string& a, const std::string& b) {
        return order_of_halves(bytes_of(a), bytes_of(b), static_cast<long>(a.size()));
    };
    EXPECT_EQ(order(even, odd), pair_order::in_order);
    EXPECT_EQ(order(odd, even), pair_order::swapped);
    EXPECT_EQ(order(even, even), pair_order::unknown);
    EXPECT_EQ(order(filled(16), filled(16)), pair_order::unknown);
    EXPECT_EQ(order("", ""), pair_order::unknown);
}

// index.md: "| file | bytes | 55 AA at (blocks) | PCI | text |", one line a dump.
struct indexed_dump {
    std::string headers;  // "0h (64)", "0h (32), 4000h (32)" or "none"
    std::string pci;      // "1002:5B60" or ""
};

std::map<std::string, indexed_dump> read_index(const std::string& path)
{
    std::map<std::string, indexed_dump> index;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, '|')) {
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        if (cells.size() >= 5 && cells[2] != "bytes" && cells[2].find('-') == std::string::npos) {
            index[cells[1]] = {cells[3], cells[4]};
        }
    }
    return index;
}

// The real dumps: the parts cover each file exactly, and the images are where the index of the
// collection saw headers, with the PCI IDs it read.
TEST(ChipDump, RealDumpsAgreeWithTheirIndex)
{
    const std::string folder = std::string(PROJECT_SOURCE_DIR) + "/../shared/vbios-samples";
    std::map<std::string, indexed_dump> index = read_index(folder + "/index.md");
    if (index.empty()) {
        GTEST_SKIP() << "skipped: no " << folder;
    }
    for (const auto& [name, entry] : index) {
        SCOPED_TRACE(name);
        std::string file = read_file(std::string(folder).append("/").append(name));
        ASSERT_FALSE(file.empty());
        chip_dump dump = dump_of(file);
        long next = 0;
        std::string headers;
        std::string pci;
        for (int p = 0; p < dump.part_count; ++p) {
            const dump_part& part = dump.parts[p];
            EXPECT_EQ(part.offset, next);
            next = part.offset + part.bytes;
            if (part.kind == dump_part_kind::image) {
                headers += (headers.empty() ? "" : ", ") + hex(part.offset) + " (" +
                           std::to_string(part.image_bytes / 512) + ")";
                if (pci.empty() && part.pci.present) {
                    char ids[16];
                    static_cast<void>(std::snprintf(ids, sizeof ids, "%04X:%04X", part.pci.vendor, part.pci.device));
                    pci = ids;
                }
            }
        }
        EXPECT_EQ(next, static_cast<long>(file.size()));
        EXPECT_EQ(headers.empty() ? "none" : headers, entry.headers);
        EXPECT_EQ(pci, entry.pci);
    }
}

}  // namespace

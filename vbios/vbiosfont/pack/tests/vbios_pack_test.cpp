// The packed video BIOS image: what the system BIOS reads of it before init (the header, the
// sum, the PCI data structure, the PnP header), the stream behind the init code and its check
// by the library's reader, the images after the first one, and what is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "option_rom.h"
#include "packed_stream.h"
#include "rom_images.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "seabios_images.h"
#include "vbios_pack.h"

namespace {

unsigned char out[2 * max_rom_bytes];

const unsigned char* bytes_of(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

long word_of(const unsigned char* bytes, long at)
{
    return bytes[at] | static_cast<long>(bytes[at + 1]) << 8;
}

vbios_pack_result pack(const std::string& image, bool fast = false, long room = sizeof out)
{
    return pack_vbios(bytes_of(image), static_cast<long>(image.size()), fast, out, room);
}

// An option ROM of blocks blocks: the header, then the filler repeated, summing to 0.
std::string rom_of(long blocks, const std::string& filler)
{
    std::string leading = rom_header(static_cast<unsigned>(blocks));
    while (leading.size() < static_cast<std::size_t>(blocks * rom_block_bytes)) {
        leading += filler;
    }
    std::string image = rom_image(static_cast<std::size_t>(blocks),
                                  leading.substr(0, static_cast<std::size_t>(blocks * rom_block_bytes)));
    put_rom_correction_byte(image);
    return image;
}

void put_word_at(std::string& image, long at, long value)
{
    image[static_cast<std::size_t>(at)] = static_cast<char>(value & 0xFF);
    image[static_cast<std::size_t>(at + 1)] = static_cast<char>(value >> 8);
}

const std::string text_filler = "The quick brown fox jumps over the lazy dog. ";

TEST(PackVbios, EverySeabiosImageBecomesASmallerImageTheBiosReadsAsTheSameDevice)
{
    for (const seabios_image& s : seabios_images()) {
        std::string image = read_file(s.path);
        ASSERT_FALSE(image.empty()) << s.path << " (Debian's seabios package installed?)";
        const long original_bytes = static_cast<long>(image.size());
        const pci_data original_pci = find_pci_data(bytes_of(image), original_bytes);
        for (bool fast : {false, true}) {
            SCOPED_TRACE(s.name + (fast ? " with unpack_fast" : " with unpack_small"));
            vbios_pack_result r = pack(image, fast);
            ASSERT_EQ(r.status, vbios_pack_status::ok) << vbios_pack_status_text(r.status);
            const long packed_bytes = r.packed_blocks * rom_block_bytes;
            EXPECT_EQ(r.original_blocks * rom_block_bytes, original_bytes);
            EXPECT_LT(r.packed_blocks, r.original_blocks);
            EXPECT_EQ(r.output_bytes, packed_bytes);
            EXPECT_TRUE(is_option_rom_header(decode_rom_header(out, 3)));
            EXPECT_EQ(out[2], r.packed_blocks);
            EXPECT_EQ(byte_sum(out, packed_bytes), 0);
            // The stream follows the code and reads back as the whole image.
            EXPECT_GT(r.code_bytes, 0x1C);
            EXPECT_LE(r.code_bytes + r.stream_bytes, packed_bytes - 1);
            EXPECT_TRUE(stream_restores(out + r.code_bytes, r.stream_bytes, bytes_of(image), original_bytes));

            // The PCI data structure as the original's, but for the image length.
            const pci_data pci = find_pci_data(out, packed_bytes);
            ASSERT_EQ(pci.present, original_pci.present);
            EXPECT_EQ(word_of(out, 0x1A), 0);  // none of them has a PnP header
            if (!pci.present) {
                EXPECT_EQ(word_of(out, pci_data_pointer_offset), 0);
                continue;
            }
            EXPECT_EQ(pci.offset % 4, 0);
            EXPECT_GE(pci.offset, r.code_bytes + r.stream_bytes);
            EXPECT_EQ(pci.image_blocks, r.packed_blocks);
            std::string kept(reinterpret_cast<const char*>(out + pci.offset), 0x18);
            std::string was = image.substr(static_cast<std::size_t>(original_pci.offset), 0x18);
            put_word_at(was, pci_image_length_field, r.packed_blocks);
            EXPECT_EQ(kept, was);
        }
    }
}

TEST(PackVbios, TheImagesAfterTheFirstFollowThePackedImageAsTheyWere)
{
    // A PCI ROM of two images: the VGA BIOS (no longer the last) and a 3-block image after it.
    std::string first = read_file(seabios_images().front().path);
    ASSERT_FALSE(first.empty());
    const pci_data pci = find_pci_data(bytes_of(first), static_cast<long>(first.size()));
    ASSERT_TRUE(pci.present);
    first[static_cast<std::size_t>(pci.offset + 0x15)] = 0;
    put_rom_correction_byte(first);
    std::string second = rom_of(3, random_bytes(700, 22));
    vbios_pack_result r = pack(first + second);
    ASSERT_EQ(r.status, vbios_pack_status::ok) << vbios_pack_status_text(r.status);
    const long packed_bytes = r.packed_blocks * rom_block_bytes;
    ASSERT_EQ(r.output_bytes, packed_bytes + static_cast<long>(second.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out + packed_bytes), second.size()), second);
    // A BIOS that walks the images by their PCI image lengths finds the second one.
    const pci_data kept = find_pci_data(out, packed_bytes);
    ASSERT_TRUE(kept.present);
    EXPECT_FALSE(kept.last_image);
    EXPECT_EQ(kept.image_blocks * rom_block_bytes, packed_bytes);
    EXPECT_EQ(byte_sum(out, packed_bytes), 0);
}

TEST(PackVbios, APnpHeaderIsKeptAsItWas)
{
    std::string image = rom_of(16, text_filler);
    const long pnp = 0x40;
    std::string header = "$PnP\x01\x02";
    header.resize(32, '\x11');
    image.replace(static_cast<std::size_t>(pnp), header.size(), header);
    put_word_at(image, 0x1A, pnp);
    put_rom_correction_byte(image);
    vbios_pack_result r = pack(image);
    ASSERT_EQ(r.status, vbios_pack_status::ok) << vbios_pack_status_text(r.status);
    const long at = word_of(out, 0x1A);
    EXPECT_EQ(at % 16, 0);
    EXPECT_GE(at, r.code_bytes + r.stream_bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out + at), header.size()), header);
    EXPECT_EQ(word_of(out, pci_data_pointer_offset), 0);
}

TEST(PackVbios, TheStreamCheckTakesOnlyAStreamThatReadsBackAsTheImage)
{
    std::string image = rom_of(8, text_filler);
    vbios_pack_result r = pack(image);
    ASSERT_EQ(r.status, vbios_pack_status::ok) << vbios_pack_status_text(r.status);
    const std::string stream(reinterpret_cast<const char*>(out + r.code_bytes),
                             static_cast<std::size_t>(r.stream_bytes));
    std::string changed_image = image;
    changed_image[100] = static_cast<char>(changed_image[100] ^ 1);
    struct check_case {
        const char* what;
        std::string stream;
        std::string image;
        bool restores;
    };
    const check_case cases[] = {
        {"the stream of the image", stream, image, true},
        {"another image", stream, changed_image, false},
        {"the image one block longer", stream, image + std::string(512, '\0'), false},
        {"the image one byte shorter", stream, image.substr(0, image.size() - 1), false},
        {"the stream cut short", stream.substr(0, stream.size() - 1), image, false},
        {"a byte after the end marker", stream + '\0', image, false},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(stream_restores(bytes_of(c.stream), static_cast<long>(c.stream.size()), bytes_of(c.image),
                                  static_cast<long>(c.image.size())),
                  c.restores);
    }
}

TEST(PackVbios, TheLargestImageIsPackedAndOneBlockMoreIsRefused)
{
    vbios_pack_result largest = pack(rom_of(max_packed_blocks, text_filler));
    EXPECT_EQ(largest.status, vbios_pack_status::ok) << vbios_pack_status_text(largest.status);
    EXPECT_EQ(largest.original_blocks, 127);
    vbios_pack_result over = pack(rom_of(max_packed_blocks + 1, text_filler));
    EXPECT_EQ(over.status, vbios_pack_status::too_large);
    EXPECT_EQ(over.output_bytes, 0);
}

TEST(PackVbios, RefusedImages)
{
    std::string stdvga = read_file(seabios_images().front().path);
    ASSERT_FALSE(stdvga.empty());
    std::string changed = stdvga;
    changed[0x100] = static_cast<char>(changed[0x100] + 1);
    std::string pci_longer = stdvga;
    const pci_data pci = find_pci_data(bytes_of(stdvga), static_cast<long>(stdvga.size()));
    ASSERT_TRUE(pci.present);
    put_word_at(pci_longer, pci.offset + pci_image_length_field, pci.image_blocks + 1);
    put_rom_correction_byte(pci_longer);
    std::string signature_swapped = rom_of(4, text_filler);
    std::swap(signature_swapped[0], signature_swapped[1]);

    struct refusal {
        const char* what;
        std::string image;
        vbios_pack_status status;
        long room;
    };
    const refusal cases[] = {
        {"an empty file", "", vbios_pack_status::not_option_rom, sizeof out},
        {"the signature alone", "\x55\xAA", vbios_pack_status::not_option_rom, sizeof out},
        {"block count 0", std::string("\x55\xAA\x00", 3) + std::string(509, '\0'), vbios_pack_status::not_option_rom,
         sizeof out},
        {"the signature bytes swapped", signature_swapped, vbios_pack_status::not_option_rom, sizeof out},
        {"a text file", text_filler + text_filler, vbios_pack_status::not_option_rom, sizeof out},
        {"a VGA BIOS cut short", stdvga.substr(0, stdvga.size() - 512), vbios_pack_status::not_option_rom, sizeof out},
        {"a byte changed", changed, vbios_pack_status::bad_sum, sizeof out},
        {"over 127 blocks", rom_of(128, text_filler), vbios_pack_status::too_large, sizeof out},
        {"a PCI image length one block more", pci_longer, vbios_pack_status::pci_length_differs, sizeof out},
        {"random bytes, which do not pack", rom_of(8, random_bytes(4096, 7)), vbios_pack_status::not_smaller,
         sizeof out},
        {"one block, whose packed form cannot be smaller", rom_of(1, text_filler), vbios_pack_status::not_smaller,
         sizeof out},
        {"room for less than the image", stdvga, vbios_pack_status::no_room, static_cast<long>(stdvga.size()) - 1},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool fast : {false, true}) {
            vbios_pack_result r = pack(c.image, fast, c.room);
            EXPECT_EQ(r.status, c.status) << vbios_pack_status_text(r.status);
            EXPECT_EQ(r.output_bytes, 0);
            EXPECT_STRNE(vbios_pack_status_text(r.status), vbios_pack_status_text(vbios_pack_status::ok));
        }
    }
}

}  // namespace

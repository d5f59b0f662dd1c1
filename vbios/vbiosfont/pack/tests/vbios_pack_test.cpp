// The packed video BIOS image: what the system BIOS reads of it before init (the header, the
// sum, the PCI data structure, the PnP header), the stream behind the init code and its check
// by the library's reader, the images after the first one, and what is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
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
        std::string image = read_file(seabios_path(s));
        ASSERT_FALSE(image.empty()) << seabios_path(s) << " (Debian's seabios package installed?)";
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
    std::string first = read_file(stdvga_path());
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
    std::string stdvga = read_file(stdvga_path());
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
    // A PCI image of another code type than x86 (EFI is 3), and PCI 3.0 structures the packed
    // image cannot carry.
    auto with_pci = [&](std::initializer_list<std::pair<long, int>> bytes) {
        std::string image = stdvga;
        for (const auto& [at, value] : bytes) {
            image[static_cast<std::size_t>(pci.offset + at)] = static_cast<char>(value);
        }
        put_rom_correction_byte(image);
        return image;
    };
    const std::string efi = with_pci({{0x14, 3}});
    const std::string open_firmware = with_pci({{0x14, 1}});
    // stdvga's structure is 18h bytes: 1Ch makes room for the two pointers into the code.
    const std::string config_utility = with_pci({{0x0A, 0x1C}, {0x0C, 3}, {0x18, 0x03}});
    const std::string clp_entry = with_pci({{0x0A, 0x1C}, {0x0C, 3}, {0x1B, 0x01}});
    // A device list that runs to the image's end: the last word is no 0000h, as the sum's
    // byte is not 0 there.
    const long from_end = static_cast<long>(stdvga.size()) - 64 - pci.offset;
    std::string open_list =
        with_pci({{0x08, static_cast<int>(from_end & 0xFF)}, {0x09, static_cast<int>(from_end >> 8)}, {0x0C, 3}});
    open_list.replace(open_list.size() - 64, 63, std::string(63, '\x11'));
    put_rom_correction_byte(open_list);
    ASSERT_NE(open_list.back(), '\0');
    ASSERT_EQ(pack(stdvga).status, vbios_pack_status::ok);
    const std::string packed(reinterpret_cast<const char*>(out), static_cast<std::size_t>(pack(stdvga).output_bytes));

    const refusal cases[] = {
        {"an empty file", "", vbios_pack_status::not_option_rom, sizeof out},
        {"an EFI image", efi, vbios_pack_status::not_x86, sizeof out},
        {"an image of code type 1", open_firmware, vbios_pack_status::not_x86, sizeof out},
        {"a PCI 3.0 configuration utility", config_utility, vbios_pack_status::code_pointers, sizeof out},
        {"a PCI 3.0 CLP entry", clp_entry, vbios_pack_status::code_pointers, sizeof out},
        {"a PCI 3.0 device list without its end", open_list, vbios_pack_status::device_list_open, sizeof out},
        {"an image packed already", packed, vbios_pack_status::already_packed, sizeof out},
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

// PCI 3.0: the device list the structure points to (device IDs up to 0000h) comes along, and
// the pointer, an offset from the structure's start, finds it in the packed image.
TEST(PackVbios, APci3DeviceListIsKeptBesideTheStructure)
{
    std::string image = read_file(stdvga_path());
    ASSERT_FALSE(image.empty());
    const pci_data pci = find_pci_data(bytes_of(image), static_cast<long>(image.size()));
    ASSERT_TRUE(pci.present);
    const std::string list("\x11\x11\x22\x22\x33\x33\x00\x00", 8);
    const long list_at = 0x9B00;  // zeros before the image's end
    ASSERT_EQ(image.substr(list_at, list.size()), std::string(list.size(), '\0'));
    image.replace(list_at, list.size(), list);
    put_word_at(image, pci.offset + 0x08, list_at - pci.offset);
    image[static_cast<std::size_t>(pci.offset + 0x0C)] = 3;
    put_rom_correction_byte(image);
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "unpack_fast" : "unpack_small");
        vbios_pack_result r = pack(image, fast);
        ASSERT_EQ(r.status, vbios_pack_status::ok) << vbios_pack_status_text(r.status);
        const pci_data kept = find_pci_data(out, r.output_bytes);
        ASSERT_TRUE(kept.present);
        const long at = kept.offset + word_of(out, kept.offset + 0x08);
        EXPECT_GE(at, kept.offset + 0x18);
        EXPECT_EQ(at % 2, 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out + at), list.size()), list);
        EXPECT_EQ(out[kept.offset + 0x0C], 3);
    }
}

unsigned char back[2 * max_rom_bytes];

// The user's way back: unpack gives the very file packed, later images too, for put and pack
// again.
TEST(UnpackVbios, EverySeabiosImageComesBackByteForByte)
{
    const std::string later = rom_of(3, random_bytes(700, 23));
    for (const seabios_image& s : seabios_images()) {
        std::string image = read_file(seabios_path(s));
        ASSERT_FALSE(image.empty()) << seabios_path(s);
        for (const std::string& file : {image, image + later}) {
            for (bool fast : {false, true}) {
                SCOPED_TRACE(s.name + (fast ? " with unpack_fast" : " with unpack_small") +
                             (file.size() > image.size() ? ", an image after it" : ""));
                vbios_pack_result r = pack(file, fast);
                ASSERT_EQ(r.status, vbios_pack_status::ok) << vbios_pack_status_text(r.status);
                packed_vbios found = find_packed_vbios(out, r.output_bytes);
                EXPECT_TRUE(found.packed);
                EXPECT_EQ(found.fast, fast);
                EXPECT_EQ(found.packed_bytes, r.packed_blocks * rom_block_bytes);
                EXPECT_EQ(found.original_bytes, static_cast<long>(image.size()));
                vbios_unpack_result u = unpack_vbios(out, r.output_bytes, back, sizeof back);
                ASSERT_EQ(u.status, vbios_unpack_status::ok) << vbios_unpack_status_text(u.status);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(back), static_cast<std::size_t>(u.output_bytes)),
                          file);
            }
        }
        EXPECT_FALSE(find_packed_vbios(bytes_of(image), static_cast<long>(image.size())).packed);
    }
}

TEST(UnpackVbios, RefusesWhatPackDidNotMakeOrWhatDoesNotReadBack)
{
    const std::string stdvga = read_file(stdvga_path());
    ASSERT_FALSE(stdvga.empty());
    vbios_pack_result r = pack(stdvga);
    ASSERT_EQ(r.status, vbios_pack_status::ok);
    const std::string packed(reinterpret_cast<const char*>(out), static_cast<std::size_t>(r.output_bytes));
    auto changed = [&packed](long at) {
        std::string image = packed;
        image[static_cast<std::size_t>(at)] = static_cast<char>(image[static_cast<std::size_t>(at)] ^ 0x40);
        return image;
    };
    struct unpack_case {
        const char* what;
        std::string image;
        vbios_unpack_status status;
        long room;
    } cases[] = {
        {"the image as it was", stdvga, vbios_unpack_status::not_packed, sizeof back},
        {"an empty file", "", vbios_unpack_status::not_packed, sizeof back},
        {"a byte of the init code changed", changed(0x05), vbios_unpack_status::not_packed, sizeof back},
        {"cut before the packed image's end", packed.substr(0, packed.size() - 512), vbios_unpack_status::not_packed,
         sizeof back},
        {"a byte of the stream changed", changed(r.code_bytes + 40), vbios_unpack_status::damaged, sizeof back},
        {"the stream's last bytes gone",
         packed.substr(0, static_cast<std::size_t>(r.code_bytes + r.stream_bytes - 8)) +
             std::string(packed.size() - static_cast<std::size_t>(r.code_bytes + r.stream_bytes - 8), '\0'),
         vbios_unpack_status::damaged, sizeof back},
        {"room for less than the image", packed, vbios_unpack_status::no_room, static_cast<long>(stdvga.size()) - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vbios_unpack_result u = unpack_vbios(bytes_of(c.image), static_cast<long>(c.image.size()), back, c.room);
        EXPECT_EQ(u.status, c.status) << vbios_unpack_status_text(u.status);
        EXPECT_EQ(u.output_bytes, 0);
    }
}

}  // namespace

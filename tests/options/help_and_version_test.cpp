// --help and --version as the only argument, for every program: the bytes printed, the
// status, and no file touched. With anything else beside them the words are file names (or,
// for romdump, ignored) as they always were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_helpers.h"
#include "expected_texts.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

std::string english_help(const std::string& usage, const std::string& what, const std::string& name)
{
    return "Usage: " + usage + "\n" + what + "\n  --help     show this help\n  --version  show the version\n" +
           "See the manual page: man " + name + "\n";
}

const std::string glyz_help =
    cp866(expected::help(expected::glyz.banner, "GLYZ", "Упаковывает <infile> (от 1 до 65520 байт) в <outfile>."));
const std::string glyzopt_help = cp866(expected::help(
    expected::glyzopt.banner, "GLYZOPT", "Упаковывает <infile> (от 1 до 65520 байт) в <outfile> как можно короче."));
const std::string unglyz_help = cp866(expected::help(
    expected::unglyz.banner, "UNGLYZ", "Распаковывает <infile> с проверкой потока и пишет данные в <outfile>."));
const std::string dulp_help =
    english_help("dulp file.rom",
                 "Fixes the checksum byte of the option ROM image in file.rom in place: the last\n"
                 "byte is set so that all bytes sum to 0 modulo 256.",
                 "dulp");
const std::string romdump_help =
    english_help("romdump",
                 "Copies the video BIOS ROM at C000:0000 into tqb.bin in the current folder, as\n"
                 "long as its header says. Reads /dev/mem, or the file named by ROMDUMP_MEM.",
                 "romdump");

const std::string vbiosfont_usage =
    "Usage: vbiosfont find [--at 8xH=0xOFF]... <image>\n"
    "       vbiosfont show [--at 8xH=0xOFF]... <image> <picture.png>\n"
    "       vbiosfont get [--at 8xH=0xOFF]... [--codepage CP] [--raw | --png] <image> <H> <font.psf>\n"
    "       vbiosfont put [--at 8xH=0xOFF]... [--codepage CP] [--font-codepage CP] [--size N] [--fill-from FONT] "
    "[--missing] <image> <out> <font>...\n"
    "       vbiosfont pack [--fast] <image> <out>\n"
    "       vbiosfont unpack <packed> <out>\n";
const std::string vbiosfont_help = vbiosfont_usage +
                                   "Finds the screen font tables (8x8, 8x14, 8x16) in a video BIOS image, draws\n"
                                   "them into a PNG picture, writes one out as a console font (<H> is its height),\n"
                                   "or puts fonts in their place and corrects the checksum. The image is the\n"
                                   "vendor's file, or the ROM as read from the card's chip, not a copy taken from\n"
                                   "memory after the BIOS ran. Fonts, of 8-pixel-wide glyphs, gzip-compressed or\n"
                                   "not: raw glyphs, PSF1 or PSF2 console fonts, BDF, PCF, Windows FNT or FON fonts,\n"
                                   "TrueType or OpenType fonts of bitmaps (OTB, TTF) or of outlines on a pixel grid,\n"
                                   "PNG sheets as show and get --png draw them, DOS code page files (CPI); a file of\n"
                                   "several heights (a code page file, a sheet of several tables, an OTB) fills each\n"
                                   "table of a height it holds unless --size names one. pack makes the image carry\n"
                                   "itself packed: 8086 init code unpacks it over its own copy at boot; unpack gives\n"
                                   "the image back as it was, to put fonts into and pack again.\n"
                                   "  --at 8xH=0xOFF     a table the search does not find or is not sure of, by\n"
                                   "                     hand; 9x14=0xOFF or 9x16=0xOFF a list of 9-dot glyphs\n"
                                   "  --codepage CP      put: lays out the glyphs of a font with a Unicode table\n"
                                   "                     for the code page CP: 437 (the default), 737, 775, 808,\n"
                                   "                     850, 852, 855, 857, 858, 860, 861, 862, 863, 864, 865,\n"
                                   "                     866, 869, 874, 1125, koi8-r, koi8-u, mik, mazovia,\n"
                                   "                     kamenicky, or font (its own order); get: the code page of\n"
                                   "                     the Unicode table\n"
                                   "  --font-codepage CP the code page that a font without a Unicode table (raw\n"
                                   "                     glyphs, a PNG sheet, a Windows FNT) is laid out in, so\n"
                                   "                     that --codepage can lay it out for another\n"
                                   "  --size N           of a bitmap font that holds several (BDF, PCF, OTB, TTF,\n"
                                   "                     FON) or a code page file: the bitmaps N pixels high; of an\n"
                                   "                     outline font drawn on a pixel grid: its size in pixels\n"
                                   "  --fill-from FONT   takes each character the font lacks from this font of its\n"
                                   "                     height\n"
                                   "  --missing          lists every character of the code page that the font lacks\n"
                                   "  --raw              get: writes the glyphs raw (256 x H bytes, as .F16 files\n"
                                   "                     and emulators take them)\n"
                                   "  --png              get: writes the table as a PNG sheet, as show draws it,\n"
                                   "                     that put and mkfontrom read back\n"
                                   "  --fast             pack: unpack with unpack_fast, faster and longer\n"
                                   "  --help             show this help\n"
                                   "  --version          show the version\n"
                                   "See the manual page: man vbiosfont\n";
const std::string mkfontrom_help = "Usage: mkfontrom [--resident | --once] [--show] [--codepage CP]\n"
                                   "                 [--font-codepage CP] [--size N] [--fill-from FONT] [--missing]\n"
                                   "                 [--all-heights] [--pci VVVV:DDDD] [--class CCCCCC]\n"
                                   "                 <font> [<font> <font>] <outfile>\n"
                                   "Makes an option ROM that loads the font as the text-mode font when the BIOS runs\n"
                                   "it at boot. The font, gzip-compressed or not, of glyphs 8 pixels wide and 1 to\n"
                                   "32 high: raw glyphs (256 glyphs of 1 to 32 bytes each), a PSF1 or PSF2 console\n"
                                   "font, a BDF, PCF, Windows FNT or FON font, a TrueType or OpenType font of bitmaps\n"
                                   "(OTB, TTF) or of outlines drawn on a pixel grid (at a --size they lie on), a\n"
                                   "PNG sheet as vbiosfont show draws it, or a DOS code page file (CPI: --codepage\n"
                                   "picks its page, --size its height, 16 by default). Three fonts, one of each\n"
                                   "height 8, 14 and 16 (or one with --all-heights), make one resident ROM that\n"
                                   "keeps all three: for a video card that lacks some of its BIOS fonts.\n"
                                   "  --resident         the default: the ROM keeps the font in the top KB of base\n"
                                   "                     memory and loads it again after every mode set (INT 10h);\n"
                                   "                     a font 8 pixels wide and 8, 14 or 16 high\n"
                                   "  --once             the ROM loads the font once and keeps no memory\n"
                                   "  --show             the ROM also shows every character and waits for a key\n"
                                   "  --codepage CP      lays out the glyphs of a font with a Unicode table for the\n"
                                   "                     code page CP: 437 (the default), 737, 775, 808, 850, 852,\n"
                                   "                     855, 857, 858, 860, 861, 862, 863, 864, 865, 866, 869,\n"
                                   "                     874, 1125, koi8-r, koi8-u, mik, mazovia, kamenicky, or\n"
                                   "                     font (its own order)\n"
                                   "  --font-codepage CP the code page that a font without a Unicode table (raw\n"
                                   "                     glyphs, a PNG sheet, a Windows FNT) is laid out in, so\n"
                                   "                     that --codepage can lay it out for another\n"
                                   "  --size N           of a bitmap font that holds several (BDF, PCF, OTB, TTF,\n"
                                   "                     FON) or a code page file: the bitmaps N pixels high; of an\n"
                                   "                     outline font drawn on a pixel grid: its size in pixels\n"
                                   "  --fill-from FONT   takes each character the font lacks from this font of its\n"
                                   "                     height\n"
                                   "  --missing          lists every character of the code page that the font lacks\n"
                                   "  --all-heights      of a font that holds bitmaps 8, 14 and 16 high (a code\n"
                                   "                     page file, a BDF or TrueType font of several sizes): the\n"
                                   "                     ROM of all three heights from it, as from three fonts\n"
                                   "  --pci VVVV:DDDD    gives the ROM a PCI data structure for the card of that\n"
                                   "                     vendor and device ID (hex), so that the BIOS runs it from\n"
                                   "                     the card's expansion ROM socket, such as a network card's\n"
                                   "                     boot ROM\n"
                                   "  --class CCCCCC     with --pci, the card's class code (hex); 020000, a network\n"
                                   "                     card, unless given\n"
                                   "  --help             show this help\n"
                                   "  --version          show the version\n"
                                   "See the manual page: man mkfontrom\n";
const std::string romchip_help =
    "Usage: romchip info <file>\n"
    "       romchip extract [--at OFFSET] <dump> <out.rom>\n"
    "       romchip fill [--chip NAME | --size BYTES] [--copies] [--list] <in.rom> <out.bin>\n"
    "       romchip split <in> <even.bin> <odd.bin>\n"
    "       romchip join <even.bin> <odd.bin> <out>\n"
    "Puts an option ROM image into the file that a ROM chip's programmer writes, and\n"
    "reads such a file back: info tells what the file holds (each image, where it\n"
    "begins, its length, sum and PCI data; padding; copies; one half of an even/odd\n"
    "pair), extract writes out the image inside a chip dump, fill pads an image with\n"
    "FFh to a chip's size or repeats it, split writes the even and the odd bytes for\n"
    "a 16-bit card's two EPROMs, join puts two halves together again.\n"
    "  --at OFFSET    extract: the image at OFFSET (8192, 0x2000), not the first\n"
    "  --chip NAME    fill: to the size of the chip NAME (27C256, ...; --list lists\n"
    "                 them)\n"
    "  --size BYTES   fill: to BYTES (32768, 0x8000, 32K)\n"
    "  --copies       fill: the image again and again, each copy in the smallest\n"
    "                 power of two that holds it\n"
    "  --list         fill: lists the chips and their sizes\n"
    "  --help         show this help\n"
    "  --version      show the version\n"
    "See the manual page: man romchip\n";

TEST(HelpAndVersion, AnswerOnlyAsTheWholeCommandLine)
{
    const std::string glyz_banner = cp866(expected::glyz.banner);
    const std::string unglyz_banner = cp866(expected::unglyz.banner);
    struct option_case {
        const char* program;
        std::vector<std::string> args;
        std::string out;
        int status;
    } cases[] = {
        {GLYZ_PROGRAM, {"--help"}, glyz_help, 0},
        {GLYZ_PROGRAM, {"--version"}, "GLYZ 1.00\n", 0},
        {GLYZOPT_PROGRAM, {"--help"}, glyzopt_help, 0},
        {GLYZOPT_PROGRAM, {"--version"}, "GLYZOPT 1.00\n", 0},
        {UNGLYZ_PROGRAM, {"--help"}, unglyz_help, 0},
        {UNGLYZ_PROGRAM, {"--version"}, "UNGLYZ 1.00\n", 0},
        {DULP_PROGRAM, {"--help"}, dulp_help, 0},
        {DULP_PROGRAM, {"--version"}, "dulp 1.00\n", 0},
        {ROMDUMP_PROGRAM, {"--help"}, romdump_help, 0},
        {ROMDUMP_PROGRAM, {"--version"}, "romdump 1.00\n", 0},
        {VBIOSFONT_PROGRAM, {"--help"}, vbiosfont_help, 0},
        {VBIOSFONT_PROGRAM, {"--version"}, "vbiosfont 1.00\n", 0},
        {MKFONTROM_PROGRAM, {"--help"}, mkfontrom_help, 0},
        {MKFONTROM_PROGRAM, {"--version"}, "mkfontrom 1.00\n", 0},
        {ROMCHIP_PROGRAM, {"--help"}, romchip_help, 0},
        {ROMCHIP_PROGRAM, {"--version"}, "romchip 1.00\n", 0},
        {ROMCHIP_PROGRAM, {"-h"}, romchip_help, 0},
        {ROMCHIP_PROGRAM, {"info", "--", "--help"}, "Cannot read --help: No such file or directory\n", 2},
        // The others: not alone, or not exactly the word, the command line means what it always meant.
        {GLYZ_PROGRAM, {"--help", "--version", "out"}, glyz_banner + cp866(expected::glyz.usage), 1},
        {GLYZ_PROGRAM, {"-h"}, glyz_banner + cp866(expected::glyz.usage), 1},
        {GLYZ_PROGRAM, {"--version", "out"}, glyz_banner + cp866(expected::input_error), 2},
        {UNGLYZ_PROGRAM, {"--help", "out"}, unglyz_banner + cp866(expected::input_error), 2},
        {DULP_PROGRAM, {"--help", "x"}, "\nSyntax: dulp file.rom!\n", 255},
        {DULP_PROGRAM, {"--Version"}, "\nCannot open --Version!\n", 253},
        {ROMDUMP_PROGRAM,
         {"--help", "--version"},
         "Cannot read the video BIOS from missing.img: No such file or directory\n",
         1},
        {ROMDUMP_PROGRAM, {"-h"}, "Cannot read the video BIOS from missing.img: No such file or directory\n", 1},
        // mkfontrom and vbiosfont read their command lines as Linux commands do: -h is --help, and
        // either answers wherever it stands before "--"; after it, it is a name.
        {MKFONTROM_PROGRAM, {"-h"}, mkfontrom_help, 0},
        {MKFONTROM_PROGRAM, {"--version", "font.rom"}, "mkfontrom 1.00\n", 0},
        {MKFONTROM_PROGRAM, {"font.bin", "--help", "--version"}, mkfontrom_help, 0},
        {MKFONTROM_PROGRAM,
         {"--", "--help", "font.rom"},
         "--help: cannot open the font file: No such file or directory\n",
         2},
        {VBIOSFONT_PROGRAM, {"-h"}, vbiosfont_help, 0},
        {VBIOSFONT_PROGRAM, {"--help", "find"}, vbiosfont_help, 0},
        {VBIOSFONT_PROGRAM, {"find", "--version"}, "vbiosfont 1.00\n", 0},
        {VBIOSFONT_PROGRAM, {"find", "--", "--version"}, "Cannot read --version: No such file or directory\n", 2},
    };
    for (const auto& c : cases) {
        temp_dir dir;
        std::vector<std::string> argv{c.program};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string command;
        for (const auto& word : argv) {
            command += word + " ";
        }
        SCOPED_TRACE(command);
        program_options options;
        options.working_dir = dir.path();
        // Should romdump grab, it reads a source that is not there and says so.
        options.set_env = {"ROMDUMP_MEM=missing.img"};
        program_run run = run_program(argv, options);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_TRUE(folder_entries(dir.path()).empty());
    }
}

// Every option that --help names is one the parser takes: given alone (and its value, if it
// has one, left out), it is refused for what it lacks, never as an option that does not exist.
TEST(HelpAndVersion, EveryOptionInTheHelpIsOneTheParserKnows)
{
    struct program_help {
        const char* program;
        std::string help;
    } programs[] = {
        {MKFONTROM_PROGRAM, mkfontrom_help}, {VBIOSFONT_PROGRAM, vbiosfont_help}, {ROMCHIP_PROGRAM, romchip_help}};
    for (const auto& p : programs) {
        std::vector<std::string> options;
        for (std::size_t at = p.help.find("\n  --"); at != std::string::npos; at = p.help.find("\n  --", at + 1)) {
            std::size_t begin = at + 3;
            options.push_back(p.help.substr(begin, p.help.find_first_of(" \n", begin) - begin));
        }
        EXPECT_GE(options.size(), 5U);
        for (const auto& option : options) {
            SCOPED_TRACE(std::string(p.program) + " " + option);
            temp_dir dir;
            program_options run_options;
            run_options.working_dir = dir.path();
            program_run run = run_program({p.program, option}, run_options);
            EXPECT_EQ(run.out.find("is not an option"), std::string::npos) << run.out;
            EXPECT_TRUE(folder_entries(dir.path()).empty());
        }
    }
    // And one that it does not name is refused so.
    program_run run = run_program({MKFONTROM_PROGRAM, "--compress"});
    EXPECT_EQ(run.out.rfind("mkfontrom: --compress is not an option\nUsage: ", 0), 0U) << run.out;
}

}  // namespace

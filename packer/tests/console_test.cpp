// The console layer on its own: the formatter against the C library's snprintf, the CP866
// transcoder against the system's iconv, and prints longer than any buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "console.h"
#include "console_helpers.h"
#include "cp866.h"

namespace {

// What console_print prints, taken from a file, in UTF-8 (texts pass unchanged).
class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        sink = std::tmpfile();
        ASSERT_NE(sink, nullptr);
        console_use(sink, console_charset::utf8);
    }
    void TearDown() override
    {
        console_use(stdout, console_charset::cp866);
        EXPECT_EQ(std::fclose(sink), 0);
    }
    std::string printed()
    {
        std::string text = read_all(sink);
        std::rewind(sink);
        EXPECT_EQ(ftruncate(fileno(sink), 0), 0);
        return text;
    }
    std::FILE* sink = nullptr;
};

// Every conversion the message tables use, at the edges of its width and sign.
TEST_F(Console, FormatsAsSnprintfDoes)
{
    const struct {
        const char* format;
        long a;
        long b;
    } numbers[] = {
        {"%ld", 0, 0},
        {"%ld", -1, 0},
        {"%ld", LONG_MIN, 0},
        {"%ld", LONG_MAX, 0},
        {"%3ld.%02ld%%", 0, 0},
        {"%3ld.%02ld%%", 5, 7},
        {"%3ld.%02ld%%", 99, 99},
        {"%3ld.%02ld%%", 100, 0},
        {"%3ld.%02ld%%", 1234, 5},
        {"%02ld", -5, 0},
        {"%5ld", -42, 0},
        {"x%ldy%ldz", 65520, 73504},
        {"%%%ld%%", 42, 0},
        {"%31ld|%32ld", -5, 7},  // padding around the width of the number's own field
        {"%040ld|%33ld", 12345, -123456},
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.format);
        char expected[128];
        int n = std::snprintf(expected, sizeof expected, c.format, c.a, c.b);
        ASSERT_GT(n, 0);
        console_print(c.format, c.a, c.b);
        EXPECT_EQ(printed(), std::string(expected, static_cast<std::size_t>(n)));
    }
    const unsigned hex_values[] = {0, 9, 0x0A, 0xAB, 0xFF, 0x100};
    for (unsigned v : hex_values) {
        char expected[32];
        int n = std::snprintf(expected, sizeof expected, "= 0x%02Xh", v);
        console_print("= 0x%02Xh", v);
        EXPECT_EQ(printed(), std::string(expected, static_cast<std::size_t>(n)));
    }
    const char* texts[] = {"", "a", "шрифт", "%d stays as it is"};
    for (const char* t : texts) {
        char expected[64];
        int n = std::snprintf(expected, sizeof expected, "[%s]", t);
        console_print("[%s]", t);
        EXPECT_EQ(printed(), std::string(expected, static_cast<std::size_t>(n)));
    }
}

TEST_F(Console, APrintLongerThanAnyBufferComesOutWhole)
{
    std::string name(100000, 'n');
    console_print("WARN: Файл %s сжать не удалось.\n", name.c_str());
    EXPECT_EQ(printed(), "WARN: Файл " + name + " сжать не удалось.\n");
}

// A print goes after whatever the stream itself still holds, and reaches a stream that has
// no file as well.
TEST_F(Console, PrintsFollowTheStreamsOwnBytes)
{
    ASSERT_GE(std::fputs("held ", sink), 0);
    console_print("%ld", 42L);
    EXPECT_EQ(printed(), "held 42");

    char memory[64] = {};
    std::FILE* no_file = fmemopen(memory, sizeof memory, "w");
    ASSERT_NE(no_file, nullptr);
    ASSERT_LT(fileno(no_file), 0);
    console_use(no_file, console_charset::cp866);
    console_print("%s %3ld.%02ld%%", "Обработано", 7L, 5L);
    EXPECT_EQ(std::string(memory), cp866("Обработано") + "   7.05%");
    EXPECT_EQ(std::fclose(no_file), 0);
}

// After a write that failed nothing more goes out, though the stream could take it again.
TEST_F(Console, AFailedWriteEndsTheConsole)
{
    char memory[8] = {};
    std::FILE* small = fmemopen(memory, sizeof memory, "w");
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(std::setvbuf(small, nullptr, _IONBF, 0), 0);
    console_use(small, console_charset::utf8);
    console_write("more than eight bytes");
    std::rewind(small);
    console_write("later");
    EXPECT_EQ(std::string(memory, 5), "more ");
    EXPECT_EQ(std::fclose(small), 0);
}

TEST_F(Console, ArgumentsGoOutInTheConsolesCharacterSet)
{
    console_use(sink, console_charset::cp866);
    console_print("%s|%s|%s", "шрифт", "\xFF", "名");
    EXPECT_EQ(printed(), cp866("шрифт") + "|\xFF|名");
}

// A locale named in the environment but not installed is judged by its name: the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty.
TEST(ConsoleLocale, TheFirstNameSetTellsUtf8)
{
    const struct {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    } cases[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", true},
        {nullptr, nullptr, "en_US.utf8", true},
        {nullptr, nullptr, "de_DE.Utf-8@euro", true},
        {nullptr, nullptr, "ru_RU.UTF8", true},
        {nullptr, nullptr, "ru_RU.KOI8-R", false},
        {nullptr, nullptr, "ru_RU.UTF", false},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, nullptr, false},
        {"ru_RU.KOI8-R", "ru_RU.UTF-8", "ru_RU.UTF-8", false},  // LC_ALL first
        {"ru_RU.UTF-8", "C", "C", true},
        {nullptr, "ru_RU.CP866", "ru_RU.UTF-8", false},  // then LC_CTYPE
        {"", "", "en_US.UTF-8", true},                   // empty counts as not set
        {"", "POSIX", "en_US.UTF-8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lc_all != nullptr ? c.lc_all : "-") + " " +
                     (c.lc_ctype != nullptr ? c.lc_ctype : "-") + " " + (c.lang != nullptr ? c.lang : "-"));
        EXPECT_EQ(locale_names_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
    }
}

TEST(Cp866, MessageTextsAreCp866)
{
    EXPECT_EQ(to_hex(cp866("Обработано ёЁ")), "8E A1 E0 A0 A1 AE E2 A0 AD AE 20 F1 F0");
    EXPECT_EQ(to_hex(cp866("АЯапря")), "80 9F A0 AF E0 EF");
    EXPECT_EQ(cp866("€ and \xFF"), "? and ?");  // what the tables must never hold
}

// The converter against the system's own table: every byte of CP866's upper half.
TEST(Cp866, AgreesWithIconv)
{
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::string utf8 = cp866_to_utf8(std::string(1, static_cast<char>(b)));
        SCOPED_TRACE(b);
        std::size_t length = 0;
        EXPECT_EQ(cp866_character(utf8.c_str(), &length), b);
        EXPECT_EQ(length, utf8.size());
    }
    // Not in CP866, or not UTF-8: an overlong NUL, a surrogate, a stray continuation byte, a
    // cut sequence.
    const char* not_cp866[] = {"\xE2\x82\xAC", "\xC3\xA9", "\xC0\x80", "\xED\xA0\x80", "\x80", "\xD0"};
    for (const char* text : not_cp866) {
        std::size_t length = 0;
        EXPECT_EQ(cp866_character(text, &length), 0);
    }
}

}  // namespace

// GLYZ.COM in DOSBox against the Linux GLYZ: for every input, the same packed stream (or
// none), the same exit status, and the same console text, in code page 866 with every line
// ended by CR LF as DOS's text mode writes it. One DOSBox run packs all the inputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dos_text.h"
#include "dosbox.h"
#include "run_program.h"
#include "sample_inputs.h"
#include "temp_dir.h"

namespace {

struct glyz_input {
    std::string what;
    std::string bytes;
};

std::string run_of(std::size_t n)
{
    return std::string(n, 'a');
}

// The same random bytes with a copy of 16 of them from `distance` bytes back.
std::string repeat_at(std::size_t distance)
{
    std::string bytes = random_bytes(20000, 5);
    bytes.replace(10000, 16, bytes.substr(10000 - distance, 16));
    return bytes;
}

std::vector<glyz_input> glyz_inputs()
{
    std::vector<glyz_input> inputs = {
        {"the sample font", read_file(SAMPLE_FONT)},
        // the benchmark's inputs
        {"65520 random bytes", random_bytes(65520, 1)},
        {"65520 bytes of one value", std::string(65520, 'A')},
        {"every other byte the same", every_other_same(65520, 2)},
        {"runs of 254 zeros", zero_runs(65520)},
        {"65520 bytes of two values", random_bytes(65520, 7, 2)},
        {"pieces from near and far", near_repeats(65520, 4)},
        {"random runs", random_runs(65520, 6, 300)},
        // the streams worked out by hand
        {"aaaa", "aaaa"},
        {"abcabcabc", "abcabcabc"},
        {"ababab", "ababab"},
        {"abcdefghijklmn", "abcdefghijklmn"},
        {"abcdefghijklmno", "abcdefghijklmno"},
        {"a match across two control words", "abcdefghijklmnoabcdefghij"},
        {"a run of 3", run_of(3)},
        {"a run of 6", run_of(6)},
        {"a run of 7", run_of(7)},
        {"a run of 10", run_of(10)},
        {"a run of 11", run_of(11)},
        {"a run of 257", run_of(257)},
        {"a run of 258", run_of(258)},
        {"a run of 259", run_of(259)},
        {"555 bytes: progress at the first token", random_bytes(555, 8)},
        {"556 bytes: none there", random_bytes(556, 8)},
        {"60000 bytes of one value", std::string(60000, 'x')},
        {"a repetition at distance 8192", repeat_at(8192)},
        {"a repetition at distance 8193", repeat_at(8193)},
        // the edge sizes
        {"empty", ""},
        {"one byte", "Z"},
        {"16384 bytes", random_bytes(16384, 9)},
        {"16385 bytes", random_bytes(16385, 9)},
        {"16386 bytes: a slide after the last token", random_bytes(16386, 9)},
        {"65521 bytes", random_bytes(65521, 10)},
        {"65536 bytes", std::string(65536, 'B')},
        {"a period of 8192", periodic(65520, 8192, 3)},
    };
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_CORPUS)) {
        inputs.push_back({"fuzz corpus " + entry.path().filename().string(), read_file(entry.path().string())});
    }
    return inputs;
}

// A command line given to both programs, in folders that hold the same files; where DOS
// names a thing otherwise, the Linux program gets a command line of the same meaning.
struct glyz_call {
    std::string what;
    std::string arguments;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::string linux_arguments = arguments;
};

const std::vector<glyz_call>& glyz_calls()
{
    static const std::vector<glyz_call> calls = {
        {"no argument", "", {}},
        {"one argument", "IN.BIN", {{"IN.BIN", "aaaa"}}},
        {"three arguments", "IN.BIN OUT.GLZ MORE", {{"IN.BIN", "aaaa"}}},
        {"a missing input", "MISSING.BIN OUT.GLZ", {}},
        {"the input as the output", "SAME.BIN SAME.BIN", {{"SAME.BIN", "abcabcabc"}}},
        {"an output that exists is emptied first",
         "IN.BIN OLD.GLZ",
         {{"IN.BIN", "aaaaaaaa"}, {"OLD.GLZ", std::string(500, 'o')}}},
        {"an output in a missing folder", "IN.BIN NODIR\\OUT.GLZ", {{"IN.BIN", "aaaa"}}, "IN.BIN NODIR/OUT.GLZ"},
        {"a device as the input", "NUL OUT.GLZ", {}, "MISSING.BIN OUT.GLZ"},
        {"the console as the output", "IN.BIN CON", {{"IN.BIN", "aaaa"}}, "IN.BIN NODIR/OUT.GLZ"},
        {"the input as the output, named in another case",
         "SAME.BIN same.bin",
         {{"SAME.BIN", "abcabcabc"}},
         "SAME.BIN SAME.BIN"},
        {"names apart by several spaces", "IN.BIN    OUT.GLZ", {{"IN.BIN", "aaaaaaaa"}}, "IN.BIN OUT.GLZ"},
        {"--help", "--help", {}},
        {"--version", "--version", {}},
    };
    return calls;
}

std::string path_in(const std::string& folder, const std::string& name)
{
    std::string path = folder;
    path += '/';
    path += name;
    return path;
}

// The command line "<name>.BIN <name>.GLZ".
std::string pack_arguments(const std::string& name)
{
    std::string arguments = name;
    arguments += ".BIN ";
    arguments += name;
    arguments += ".GLZ";
    return arguments;
}

std::string index_name(std::size_t i)
{
    char name[8];
    static_cast<void>(std::snprintf(name, sizeof name, "I%02zu", i));
    return name;
}

program_run linux_glyz(const std::string& folder, const std::string& arguments)
{
    program_options options;
    options.working_dir = folder;
    options.set_env = {"LC_ALL=C"};  // CP866, as the DOS console has it
    return run_program(linux_call(GLYZ_PATH, arguments), options);
}

// One DOSBox run for a whole test: GLYZ.COM in C:, and the batch's commands.
struct dosbox_session {
    temp_dir machine;
    std::string c = machine.file("c");
    bool completed = false;
    std::string output;

    dosbox_session() { std::filesystem::create_directory(c); }

    void run(const std::vector<std::string>& commands)
    {
        std::filesystem::copy_file(GLYZ_COM, c + "/GLYZ.COM");
        completed = run_dosbox({.folder = c, .commands = commands}, output);
    }
};

TEST(glyz_in_dosbox, packs_every_input_as_the_linux_program_does)
{
    dosbox_session dosbox;
    std::vector<glyz_input> inputs = glyz_inputs();
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::string name = index_name(i);
        write_file(path_in(dosbox.c, name + ".BIN"), inputs[i].bytes);
        std::string command = "GLYZ.COM " + pack_arguments(name);
        command += " > ";
        command += name;
        command += ".TXT";
        commands.push_back(command);
        commands.push_back(status_line(name + ".ST"));
    }
    dosbox.run(commands);
    ASSERT_TRUE(dosbox.completed) << dosbox.output;
    auto c_file = [&](const std::string& name) { return path_in(dosbox.c, name); };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const glyz_input& input = inputs[i];
        SCOPED_TRACE(input.what);
        std::string name = index_name(i);
        temp_dir linux_folder;
        write_file(linux_folder.file(name + ".BIN"), input.bytes);
        program_run expected = linux_glyz(linux_folder.path(), pack_arguments(name));
        EXPECT_EQ(read_status(c_file(name + ".ST")), expected.exit_status);
        EXPECT_EQ(read_file(c_file(name + ".TXT")), dos_console(expected.out));
        EXPECT_EQ(file_exists(c_file(name + ".GLZ")), file_exists(linux_folder.file(name + ".GLZ")));
        EXPECT_TRUE(read_file(c_file(name + ".GLZ")) == read_file(linux_folder.file(name + ".GLZ")))
            << "the packed streams differ";
    }
}

TEST(glyz_in_dosbox, ends_every_call_as_the_linux_program_does)
{
    dosbox_session dosbox;
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < glyz_calls().size(); ++i) {
        const glyz_call& call = glyz_calls()[i];
        std::string folder = dosbox.c + "/C" + std::to_string(i);
        std::filesystem::create_directory(folder);
        for (const auto& [name, bytes] : call.files) {
            write_file(path_in(folder, name), bytes);
        }
        commands.push_back("cd C" + std::to_string(i));
        commands.push_back("..\\GLYZ.COM " + call.arguments + " > OUT.TXT");
        commands.push_back(status_line("ST.TXT", "..\\"));
        commands.push_back("cd ..");
    }
    dosbox.run(commands);
    ASSERT_TRUE(dosbox.completed) << dosbox.output;
    for (std::size_t i = 0; i < glyz_calls().size(); ++i) {
        const glyz_call& call = glyz_calls()[i];
        SCOPED_TRACE(call.what);
        std::string folder = dosbox.c + "/C" + std::to_string(i);
        temp_dir linux_folder;
        for (const auto& [name, bytes] : call.files) {
            write_file(linux_folder.file(name), bytes);
        }
        program_run expected = linux_glyz(linux_folder.path(), call.linux_arguments);
        EXPECT_EQ(read_status(folder + "/ST.TXT"), expected.exit_status);
        EXPECT_EQ(read_file(folder + "/OUT.TXT"), dos_console(expected.out));
        for (const auto& [name, bytes] : call.files) {
            EXPECT_EQ(read_file(path_in(folder, name)), read_file(linux_folder.file(name))) << name;
        }
    }
}

}  // namespace

// The 8086 unpack routines on arbitrary input: up to 65520 bytes packed by each packer, and
// every stream that fits in a segment unpacked by both routines in the emulator: the input
// again, SI one past the end marker, nothing written outside the output.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "match_finder.h"
#include "optimal_parser.h"
#include "packed_stream.h"
#include "x86_machine.h"

using namespace glyz;

namespace {

using pack_function = long (*)(const unsigned char* input, long length, const byte_sink& output,
                               progress_sink progress);
constexpr pack_function packers[] = {compress, compress_optimal};
constexpr std::uint16_t stream_si = 0x0010;

std::string routines[2];

void check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

std::string pack_bytes(pack_function pack, const std::uint8_t* data, std::size_t size)
{
    static unsigned char packed[packed_bound(max_input_bytes)];  // the longest stream of max_input_bytes
    const long packed_length = pack(data, static_cast<long>(size), memory_sink(packed, sizeof packed), {});
    check(packed_length >= 0);
    return {reinterpret_cast<const char*>(packed), static_cast<std::size_t>(packed_length)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    routines[0] = read_routine(GLYZ_UNPACK_SMALL_BIN);
    routines[1] = read_routine(GLYZ_UNPACK_FAST_BIN);
    check(!routines[0].empty() && !routines[1].empty());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(max_input_bytes)) {
        return -1;  // no packer takes more
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The output ends at FFFFh, the last byte a routine may write.
    const auto di = static_cast<std::uint16_t>(0x10000 - size);
    for (pack_function pack : packers) {
        const std::string stream = pack_bytes(pack, data, size);
        if (stream.size() > 0x10000 - stream_si) {
            continue;  // a stream this long cannot lie in one segment
        }
        for (const std::string& code : routines) {
            const routine_run run = run_routine(code, stream, stream_si, di);
            check(run.returned && run.direction_clear && run.only_output_written);
            check(run.si == static_cast<std::uint16_t>(stream_si + stream.size()));
            check(run.output == input);
        }
    }
    return 0;
}

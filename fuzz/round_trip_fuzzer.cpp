// A round trip: up to 65520 arbitrary bytes packed by each packer through streams over
// memory, then read back: the same bytes, from a stream exactly as long as the packer said.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "match_finder.h"
#include "optimal_parser.h"
#include "pack_command.h"
#include "packed_stream.h"

namespace {

// Every packer whose streams are checked; each packs as compress does, the greedy one first.
constexpr pack_function packers[] = {compress, compress_optimal};

unsigned char input_bytes[max_input_bytes];
unsigned char unpacked[max_input_bytes];

void check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

// Packs, unpacks and compares; the packed length.
long round_trip(pack_function pack, std::size_t size)
{
    std::FILE* input = fmemopen(input_bytes, size, "rb");
    char* stream = nullptr;
    std::size_t stream_size = 0;
    std::FILE* output = open_memstream(&stream, &stream_size);
    check(input != nullptr && output != nullptr);
    long packed_length = pack(input, output);
    check(std::fclose(output) == 0 && std::fclose(input) == 0);
    check(packed_length == total() && packed_length == static_cast<long>(stream_size));

    // The reader gets exactly the stream's bytes, so a read past its end is seen.
    auto* exact = static_cast<unsigned char*>(std::malloc(stream_size));
    check(exact != nullptr);
    std::memcpy(exact, stream, stream_size);
    std::free(stream);
    unpack_result r = unpack(exact, packed_length, unpacked);
    std::free(exact);
    check(r.fault == unpack_fault::none);
    check(r.unpacked_bytes == static_cast<long>(size));
    check(std::memcmp(unpacked, input_bytes, size) == 0);
    return packed_length;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // The packers' progress lines go nowhere.
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    check(nowhere != nullptr);
    console_use(nowhere, console_charset::cp866);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(max_input_bytes)) {
        return -1;  // no packer takes more
    }
    if (size > 0) {
        std::memcpy(input_bytes, data, size);
    }
    long greedy = round_trip(packers[0], size);
    for (pack_function pack : packers) {
        // The shortest parse is never longer than the greedy one, which is among its candidates.
        check(round_trip(pack, size) <= greedy);
    }
    return 0;
}

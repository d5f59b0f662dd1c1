#include "physical_memory.h"
#include "rom_grabber.h"

// Besides --help and --version the arguments are ignored: the grabber always copies the ROM
// at C000:0000 into tqb.bin.
int main(int argc, char** argv)
{
    if (show_information(argc, argv)) {
        return romdump_ok;
    }
    return grab_video_rom(memory_source_path());
}

#include "physical_memory.h"
#include "rom_grabber.h"

// Arguments are ignored: the grabber always copies the ROM at C000:0000 into tqb.bin.
int main()
{
    return grab_video_rom(memory_source_path());
}

// The VGA BIOS images of Debian's seabios package and the QEMU display each one belongs to.
#pragma once

#include <string>
#include <vector>

struct seabios_image {
    std::string name;    // stdvga, cirrus, ...
    std::string path;    // /usr/share/seabios/vgabios-<name>.bin
    std::string device;  // QEMU's -device, with romfile=<file> appended where folder_name is empty
    // The name under which the device loads its ROM from the folder given with -L; empty for
    // a device that takes romfile=.
    std::string folder_name;
};

inline std::vector<seabios_image> seabios_images()
{
    auto image = [](const std::string& name, const std::string& device, const std::string& folder_name = "") {
        return seabios_image{name, "/usr/share/seabios/vgabios-" + name + ".bin", device, folder_name};
    };
    return {
        image("stdvga", "VGA"),
        image("virtio", "virtio-vga"),
        image("qxl", "qxl-vga"),
        image("vmware", "vmware-svga"),
        image("ati", "ati-vga,model=rv100"),
        image("cirrus", "cirrus-vga"),
        image("isavga", "isa-vga", "vgabios.bin"),
        image("bochs-display", "bochs-display"),
        image("ramfb", "ramfb", "vgabios-ramfb.bin"),
    };
}

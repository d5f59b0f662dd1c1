// The VGA BIOS images of Debian's seabios package, where their font tables are (as INT 10h
// AX=1130h answers in a boot: BH=03h 8x8, 02h 8x14, 06h 8x16, 05h and 07h the 9-dot lists),
// and how QEMU takes each as its display's ROM: one fixture for the search's, vbiosfont's and
// the packed image's tests.
#pragma once

#include <string>
#include <vector>

struct seabios_image {
    std::string name;  // /usr/share/seabios/vgabios-<name>.bin
    long table_8;
    long table_14;
    long table_16;
    long alternate_14;
    long alternate_16;
    long init_flag;         // the dword that says the init has run
    bool framebuffer_only;  // text drawn into a framebuffer, from the 8x16 table only
};

inline const std::vector<seabios_image>& seabios_images()
{
    static const std::vector<seabios_image> images = {
        {"stdvga", 0x91C0, 0x83C0, 0x73C0, 0x73B1, 0x73B0, 0x99D0, false},
        {"virtio", 0x91C0, 0x83C0, 0x73C0, 0x73B1, 0x73B0, 0x99D0, false},
        {"qxl", 0x91C0, 0x83C0, 0x73C0, 0x73B1, 0x73B0, 0x99D0, false},
        {"vmware", 0x91C0, 0x83C0, 0x73C0, 0x73B1, 0x73B0, 0x99D0, false},
        {"ati", 0x91C0, 0x83C0, 0x73C0, 0x73B1, 0x73B0, 0x99D0, false},
        {"cirrus", 0x9080, 0x8280, 0x7280, 0x7271, 0x7270, 0x9890, false},
        {"isavga", 0x9020, 0x8220, 0x7220, 0x7211, 0x7210, 0x9830, false},
        {"bochs-display", 0x6700, 0x5900, 0x4900, 0x48F1, 0x48F0, 0x6F10, true},
        {"ramfb", 0x67A0, 0x59A0, 0x49A0, 0x4991, 0x4990, 0x6FB0, true},
    };
    return images;
}

inline std::string seabios_path(const seabios_image& image)
{
    return "/usr/share/seabios/vgabios-" + image.name + ".bin";
}

// The first image, stdvga's, QEMU's standard VGA.
inline std::string stdvga_path()
{
    return seabios_path(seabios_images().front());
}

// QEMU's arguments for a display whose ROM is the file at rom. isa-vga and ramfb take no
// romfile: they load vgabios.bin and vgabios-ramfb.bin from a folder given with -L, which the
// caller names (the file is copied there under that name).
inline std::vector<std::string> display_arguments(const seabios_image& image, const std::string& rom,
                                                  const std::string& folder)
{
    if (image.name == "isavga") {
        return {"-vga", "none", "-device", "isa-vga", "-L", folder};
    }
    if (image.name == "ramfb") {
        return {"-vga", "none", "-device", "ramfb", "-L", folder};
    }
    std::string device = image.name == "stdvga"   ? "VGA"
                         : image.name == "virtio" ? "virtio-vga"
                         : image.name == "qxl"    ? "qxl-vga"
                         : image.name == "vmware" ? "vmware-svga"
                         : image.name == "ati"    ? "ati-vga,model=rv100"
                         : image.name == "cirrus" ? "cirrus-vga"
                                                  : "bochs-display";
    return {"-vga", "none", "-device", device + ",romfile=" + rom};
}

// The name under which -L's folder must hold the ROM; empty where romfile names it.
inline std::string folder_rom_name(const seabios_image& image)
{
    return image.name == "isavga" ? "vgabios.bin" : image.name == "ramfb" ? "vgabios-ramfb.bin" : "";
}

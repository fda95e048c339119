#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosttest {

// A screenshot as `xwd -root` writes it (a ZPixmap of 24 or 32 bits per pixel), read into RGB.
struct XwdImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row

    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    // How many pixels are exactly `colour`.
    size_t Count(uint32_t colour) const;
};

// False (with `problem`) for a file that is not such a picture.
bool ReadXwd(const std::string& path, XwdImage& image, std::string& problem);

}  // namespace hosttest

/*
 * Reads an XWD screenshot into one 0xRRGGBB number per pixel, so that tests can look up and count
 * colours. The whole file is loaded first, then the header is decoded and checked, and the pixels
 * are found behind the header and the colour table. Each pixel is put together in the file's byte
 * order and split by the colour masks that the header gives. On failure `problem` says why, and
 * the image is not to be used.
 */
#include "xwd_image.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>

namespace hosttest {
namespace {

// The header's fields, in file order; each is a 32-bit big-endian number.
enum Field {
    kHeaderSize,
    kFileVersion,
    kPixmapFormat,
    kPixmapDepth,
    kPixmapWidth,
    kPixmapHeight,
    kXOffset,
    kByteOrder,
    kBitmapUnit,
    kBitmapBitOrder,
    kBitmapPad,
    kBitsPerPixel,
    kBytesPerLine,
    kVisualClass,
    kRedMask,
    kGreenMask,
    kBlueMask,
    kBitsPerRgb,
    kColormapEntries,
    kColourCount,
    // The header has 25 fields, 100 bytes; the last five are read but not needed, so they have no
    // names here.
    kFieldCount = 25,
};
constexpr uint32_t kZPixmap = 2;
constexpr size_t kColourEntryBytes = 12;

uint32_t BigEndian(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Example: pixel 0x123456 with mask 0x00FF00 leaves 0x3400, shifted by 8 to 0x34. A zero mask is
// caught first, as it would mean a shift by 32, which is undefined.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
    return mask == 0 ? 0 : ((pixel & mask) >> std::countr_zero(mask)) & 0xFF;
}

}  // namespace

size_t XwdImage::Count(uint32_t colour) const {
    return static_cast<size_t>(std::count(rgb.begin(), rgb.end(), colour));
}

bool ReadXwd(const std::string& path, XwdImage& image, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives no bytes and so fails as too short.
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    if (bytes.size() < kFieldCount * 4) {
        problem = "too short for a header";
        return false;
    }
    uint32_t field[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i)
        field[i] = BigEndian(&bytes[static_cast<size_t>(i) * 4]);
    const uint32_t bitsPerPixel = field[kBitsPerPixel];
    if (field[kFileVersion] != 7 || field[kPixmapFormat] != kZPixmap ||
        (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        problem = "not a 24- or 32-bit ZPixmap of version 7";
        return false;
    }
    image.width = static_cast<int>(field[kPixmapWidth]);
    image.height = static_cast<int>(field[kPixmapHeight]);
    const size_t bytesPerLine = field[kBytesPerLine];
    const size_t start = field[kHeaderSize] + field[kColourCount] * kColourEntryBytes;
    if (start + bytesPerLine * static_cast<size_t>(image.height) > bytes.size()) {
        problem = "shorter than its pixels";
        return false;
    }
    const bool mostSignificantFirst = field[kByteOrder] != 0;
    const size_t pixelBytes = bitsPerPixel / 8;
    image.rgb.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        // Rows are stepped by the header's line length, because a row may end in padding.
        const unsigned char* row = &bytes[start + bytesPerLine * static_cast<size_t>(y)];
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = row + pixelBytes * static_cast<size_t>(x);
            uint32_t pixel = 0;
            for (size_t b = 0; b < pixelBytes; ++b) {
                // For four bytes the shifts run 24, 16, 8, 0 or, least significant first, 0, 8,
                // 16, 24.
                const size_t shift = 8 * (mostSignificantFirst ? pixelBytes - 1 - b : b);
                pixel |= uint32_t{p[b]} << shift;
            }
            image.rgb[static_cast<size_t>(y) * image.width + x] =
                Channel(pixel, field[kRedMask]) << 16 | Channel(pixel, field[kGreenMask]) << 8 |
                Channel(pixel, field[kBlueMask]);
        }
    }
    return true;
}

}  // namespace hosttest

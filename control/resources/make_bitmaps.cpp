// Draws the control module's bitmaps from their description (bitmaps.txt) and writes them as
// PNG files: make_warblex_bitmaps DESCRIPTION OUTPUT_FOLDER. The files are committed; the
// resource test draws them again and compares the pixels, so a changed description and stale
// files cannot go unnoticed.
#include <cstdio>

#include "control/resources/bitmap_description.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_warblex_bitmaps DESCRIPTION OUTPUT_FOLDER\n");
        return 2;
    }
    std::string error;
    const std::vector<warblex::control::DrawnBitmap> bitmaps =
        warblex::control::DrawBitmapDescription(argv[1], &error);
    if (!error.empty()) {
        std::fprintf(stderr, "make_warblex_bitmaps: %s\n", error.c_str());
        return 1;
    }
    for (const warblex::control::DrawnBitmap& bitmap : bitmaps) {
        const std::string path = std::string(argv[2]) + "/" + bitmap.fileName;
        if (!bitmap.image.save(QString::fromStdString(path), "PNG")) {
            std::fprintf(stderr, "make_warblex_bitmaps: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s %dx%d\n", path.c_str(), bitmap.image.width(), bitmap.image.height());
    }
    return 0;
}

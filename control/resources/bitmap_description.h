#pragma once

#include <QImage>
#include <string>
#include <vector>

namespace warblex::control {

struct DrawnBitmap {
    int id;
    std::string fileName;
    QImage image;  // ARGB32
};

// Draws every picture of a bitmap description file (the format is described at the top of
// control/resources/bitmaps.txt). On a malformed line: nothing, with the line and the problem
// in *error.
std::vector<DrawnBitmap> DrawBitmapDescription(const std::string& path, std::string* error);

}  // namespace warblex::control

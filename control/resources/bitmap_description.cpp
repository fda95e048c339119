/*
 * Turns a text file of drawing commands, one to a line, into a list of images. An image command
 * starts a new transparent picture and each later command paints on the picture started last, so
 * the order of lines is the order of painting. The first bad line stops the work and drops the
 * pictures already drawn.
 */
#include "control/resources/bitmap_description.h"

#include <QColor>
#include <QPainter>
#include <QPolygon>
#include <fstream>
#include <sstream>

namespace warblex::control {
namespace {

// Takes one word, so a colour must not contain spaces. False means either that the word is missing
// or that Qt does not know the colour.
bool ReadColor(std::istream& in, QColor& color) {
    std::string text;
    if (!(in >> text))
        return false;
    color = QColor(QString::fromStdString(text));
    return color.isValid();
}

// On failure the values before the bad one are already overwritten, so use the array only after
// true.
bool ReadInts(std::istream& in, int* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!(in >> values[i]))
            return false;
    }
    return true;
}

}  // namespace

std::vector<DrawnBitmap> DrawBitmapDescription(const std::string& path, std::string* error) {
    std::ifstream file(path);
    // *error is written only on failure. An empty list alone is ambiguous, since a file without
    // images gives one too, so pass in an empty string and test that.
    if (!file) {
        *error = "cannot read " + path;
        return {};
    }
    std::vector<DrawnBitmap> bitmaps;
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& problem) {
        *error = path + ":" + std::to_string(lineNumber) + ": " + problem;
        return std::vector<DrawnBitmap>{};
    };
    while (std::getline(file, line)) {
        ++lineNumber;
        std::istringstream in(line);
        std::string command;
        // Skips blank lines and comments. Only the first word is tested, so a colour such as
        // #ff0000 later in the line does no harm.
        if (!(in >> command) || command[0] == '#')
            continue;
        if (command == "image") {
            DrawnBitmap bitmap;
            int size[2];
            if (!(in >> bitmap.id) || !ReadInts(in, size, 2) || !(in >> bitmap.fileName) ||
                size[0] <= 0 || size[1] <= 0)
                return fail("image needs ID WIDTH HEIGHT FILE");
            bitmap.image = QImage(size[0], size[1], QImage::Format_ARGB32);
            bitmap.image.fill(Qt::transparent);
            bitmaps.push_back(std::move(bitmap));
            continue;
        }
        if (bitmaps.empty())
            return fail("drawing before the first image");
        // A new painter for each command keeps pen, brush and composition mode from carrying over.
        // It also ends with the loop pass, before a later push_back can move the image it paints
        // on.
        QPainter painter(&bitmaps.back().image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QColor color;
        int v[4];
        if (command == "fill") {
            if (!ReadColor(in, color))
                return fail("fill needs COLOR");
            // Source mode replaces the pixels together with their alpha; the default mode would
            // blend a translucent colour with what is there.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(bitmaps.back().image.rect(), color);
        } else if (command == "box" || command == "frame" || command == "ellipse") {
            if (!ReadInts(in, v, 4) || !ReadColor(in, color))
                return fail(command + " needs X Y W H COLOR");
            if (command == "box") {
                painter.fillRect(v[0], v[1], v[2], v[3], color);
            } else if (command == "frame") {
                painter.setPen(color);
                // A one-pixel pen makes drawRect cover one pixel more than the size it is given.
                // For 0 0 10 5 the call gets 9 and 4 and covers columns 0 to 9 and rows 0 to 4,
                // the same area as a box.
                painter.drawRect(v[0], v[1], v[2] - 1, v[3] - 1);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawEllipse(v[0], v[1], v[2], v[3]);
            }
        } else if (command == "line") {
            if (!ReadInts(in, v, 4) || !ReadColor(in, color))
                return fail("line needs X1 Y1 X2 Y2 COLOR");
            painter.setPen(color);
            painter.drawLine(v[0], v[1], v[2], v[3]);
        } else if (command == "polygon") {
            if (!ReadColor(in, color))
                return fail("polygon needs COLOR X1 Y1 ...");
            QPolygon polygon;
            int x = 0;
            int y = 0;
            // Stops at the first pair that cannot be read in full: five numbers give two points,
            // which the check below rejects.
            while (in >> x >> y)
                polygon << QPoint(x, y);
            if (polygon.size() < 3)
                return fail("a polygon needs three points");
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawPolygon(polygon);
        } else {
            return fail("unknown command " + command);
        }
    }
    return bitmaps;
}

}  // namespace warblex::control

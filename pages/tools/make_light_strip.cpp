// Writes the strip of indicator lights, drawn from its description, as a PNG file: the panel's
// resource pages/resources/light_strip.png is this program's output.
//
//   make_light_strip OUTPUT.png
#include <QImage>
#include <cstdio>

#include "pages/light_strip.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_light_strip OUTPUT.png\n");
        return 2;
    }
    if (!warblex::pages::DrawLightStrip().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_light_strip: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

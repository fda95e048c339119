#pragma once

#include <QColor>
#include <QFont>
#include <cstdint>
#include <string_view>

class QPainter;

namespace warblex::display {

// Draws short status texts in one font: lines broken at CR LF (or LF), left- or right-aligned
// in a rectangle, clipped to it.
class GlyphText {
  public:
    explicit GlyphText(const QFont& font);

    void Draw(QPainter& painter, std::string_view text, const QColor& color, int32_t left,
              int32_t top, int32_t right, int32_t bottom, uint32_t alignment);
    int32_t lineHeight() const { return lineHeight_; }

  private:
    QFont font_;
    int32_t lineHeight_ = 0;
};

}  // namespace warblex::display

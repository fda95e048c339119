// The module's resources: the committed bitmaps are what their description draws, at the sizes
// the code relies on, and the strings the registration and the pages ask for.
#include <gtest/gtest.h>

#include <QImage>

#include "control/resources.h"
#include "control/resources/bitmap_description.h"
#include "control_fixture.h"

namespace warblex::testing {
namespace {

// Compares the images built into the module with fresh drawings of their description, and the
// numbered strings with the expected texts. Decoded reads a resource's PNG bytes; a missing or
// unreadable resource gives a null image of size 0 x 0, which then fails the size check instead of
// stopping the test with a crash.
QImage Decoded(const platform::BinaryResource* resource) {
    QImage image;
    if (resource != nullptr)
        image.loadFromData(resource->bytes.data(), static_cast<int>(resource->bytes.size()), "PNG");
    return image;
}

TEST(ResourcesTest, CommittedBitmapsAreWhatTheDescriptionDraws) {
    std::string error;
    const std::vector<control::DrawnBitmap> drawn =
        control::DrawBitmapDescription(WARBLEX_BITMAP_DESCRIPTION, &error);
    ASSERT_TRUE(error.empty()) << error;
    struct Row {
        uint32_t id;
        bool icon;
        int width;
        int height;
    };
    // In the order in which the description draws them. Number 1 occurs twice, once as a bitmap
    // and once as an icon, because the two kinds are numbered separately.
    const Row table[] = {
        {1, false, 72, 33}, {2, false, 67, 33}, {207, false, 32, 32}, {1, true, 32, 32}};
    // Fatal, since the loop uses one index for both lists.
    ASSERT_EQ(drawn.size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(drawn[i].fileName);
        const Row& row = table[i];
        const platform::ModuleResources& resources = control::WarblexResources();
        const QImage committed =
            Decoded(row.icon ? resources.Icon(row.id) : resources.Bitmap(row.id));
        EXPECT_EQ(committed.size(), QSize(row.width, row.height));
        EXPECT_TRUE(SamePixels(committed, drawn[i].image));
    }
    // An unused number gives null, not an empty resource.
    EXPECT_EQ(control::WarblexResources().Bitmap(3), nullptr);
}

TEST(ResourcesTest, StringsByNumber) {
    struct Row {
        uint32_t id;
        const char* text;
    };
    // The last row is an unused number: its text is empty but not null, which EXPECT_STREQ would
    // tell apart.
    const Row table[] = {{1, "wbBird Control"},
                         {2, "wbBird Property Page"},
                         {3, "wbBirdEngine Control"},
                         {4, "wbBirdEngine Property Page"},
                         {200, "General"},
                         {201, "General"},
                         {5, ""}};
    for (const Row& row : table)
        EXPECT_STREQ(control::ResourceString(row.id), row.text) << row.id;
}

}  // namespace
}  // namespace warblex::testing

#include <gtest/gtest.h>

#include <vector>

#include "display/column_envelope.h"
#include "display/sweep_trace.h"

namespace warblex::display {
namespace {

TEST(ColumnEnvelopeTest, ColumnOfMostNegativeSamplesKeepsItsMaximumAtMinus32767) {
    ColumnEnvelope envelope;
    envelope.Resize(10, 100);
    envelope.SetSamplesPerColumn(4);
    const std::vector<int16_t> samples(4, -32768);
    envelope.Accumulate(samples);
    ASSERT_EQ(envelope.count(), 1);
    EXPECT_EQ(envelope.column(0), (ColumnEnvelope::Column{0, ColumnEnvelope::RowOf(-32767, 100)}));
}

}  // namespace
}  // namespace warblex::display

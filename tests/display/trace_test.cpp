#include <gtest/gtest.h>

#include <vector>

#include "display/byte_ring.h"
#include "display/column_envelope.h"
#include "display/sweep_trace.h"

namespace warblex::display {
namespace {

using Column = ColumnEnvelope::Column;

TEST(ColumnEnvelopeTest, RowsFollowTheThirtyTwoBitMapping) {
    struct Case {
        int32_t value, height, row;
    };
    // (v + 32768) * height / 65536, truncated: positive values in the lower half.
    const Case cases[] = {{-32768, 100, 0},  {32767, 100, 99},      {0, 100, 50},   {-1, 100, 49},
                          {16384, 200, 150}, {32767, 32767, 32766}, {-32768, 1, 0}, {32767, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ColumnEnvelope::RowOf(c.value, c.height), c.row) << c.value << " " << c.height;
}

TEST(ColumnEnvelopeTest, EachColumnSpansItsSamplesAndStartsAfresh) {
    struct Case {
        const char* name;
        std::vector<std::vector<int16_t>> calls;
        std::vector<Column> columns;
    };
    const Case cases[] = {
        // A column of -32768 keeps its maximum at the starting -32767: both rows 0 here.
        {"most negative", {{-32768, -32768}}, {{0, 0}}},
        {"one column", {{-32768, 32767}}, {{0, 99}}},
        // The second column starts from 32767 / -32767, not from the first one's extremes.
        {"two columns", {{-32768, 32767, 0, 0}}, {{0, 99}, {50, 50}}},
        // A partial column carries over to the next block.
        {"carried", {{0, 0, 32767}, {-32768}}, {{50, 50}, {0, 99}}},
        {"partial only", {{0}}, {}},
    };
    for (const Case& c : cases) {
        ColumnEnvelope envelope;
        envelope.Resize(10, 100);
        envelope.SetSamplesPerColumn(2);
        for (const std::vector<int16_t>& call : c.calls)
            envelope.Accumulate(call);
        std::vector<Column> columns;
        for (int32_t i = 0; i < envelope.count(); ++i)
            columns.push_back(envelope.column(i));
        EXPECT_EQ(columns, c.columns) << c.name;
    }
}

TEST(ColumnEnvelopeTest, AFullWindowDropsItsOldestColumn) {
    ColumnEnvelope envelope;
    envelope.Resize(3, 65535 / 2);
    envelope.SetSamplesPerColumn(1);
    const std::vector<int16_t> samples = {-30000, -20000, -10000, 0, 10000};
    envelope.Accumulate(samples);
    ASSERT_EQ(envelope.count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t row = ColumnEnvelope::RowOf(samples[static_cast<size_t>(i) + 2], 65535 / 2);
        EXPECT_EQ(envelope.column(i), (Column{row, row})) << i;
    }
    // A resize empties the window; a view with no width keeps no columns.
    envelope.Resize(0, 10);
    envelope.Accumulate(samples);
    EXPECT_EQ(envelope.count(), 0);
}

TEST(ByteRingTest, KeepsOrderAcrossTheWrapAndRefusesWhatDoesNotFit) {
    ByteRing ring;
    ring.Resize(4);
    const uint8_t first[] = {1, 2, 3};
    EXPECT_EQ(ring.Put(first, 3), 3u);
    uint8_t out[8] = {};
    EXPECT_EQ(ring.Take(out, 2), 2u);
    const uint8_t second[] = {4, 5, 6, 7};
    EXPECT_EQ(ring.Put(second, 4), 3u);  // room for three
    EXPECT_EQ(ring.Take(out, 8), 4u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{3, 4, 5, 6}));
    EXPECT_EQ(ring.size(), 0u);
}

// The row of plot value v: trunc((v + 32767) / (65535 / height)).
int32_t PlotRow(int32_t value, int32_t height) {
    return static_cast<int32_t>(static_cast<float>(value + 32767) /
                                static_cast<float>(65535 / height));
}

std::vector<int32_t> Rows(const SweepTrace& trace) {
    return {trace.drawnRows().begin(), trace.drawnRows().end()};
}

TEST(SweepTraceTest, PointsAreAveragedOrTakenAsTheyAre) {
    struct Case {
        const char* name;
        int32_t samplesPerPoint;
        std::vector<int16_t> samples;
        std::vector<int32_t> values;  // values of the first points, in order
    };
    const Case cases[] = {
        {"one per point", 1, {100, -200, 32767}, {100, -200, 32767}},
        // average := trunc((s + average) / 2), restarting from the sample that closed a point:
        // (100+0)/2=50, (300+50)/2=175 -> point 175; (50+300)/2=175, (-50+175)/2=62 -> 62.
        {"two per point", 2, {100, 300, 50, -50}, {175, 62}},
        {"most negative", 1, {-32768}, {-32768}},
    };
    for (const Case& c : cases) {
        SweepTrace trace;
        trace.Resize(8, 100);
        trace.SetSamplesPerPoint(c.samplesPerPoint);
        ASSERT_TRUE(trace.Add(c.samples)) << c.name;
        std::vector<int32_t> expected(8, 50);  // untouched points stay at half height
        for (size_t i = 0; i < c.values.size(); ++i)
            expected[i] = PlotRow(c.values[i], 100);
        EXPECT_EQ(Rows(trace), expected) << c.name;
        EXPECT_EQ(trace.writeIndex(), static_cast<int32_t>(c.values.size())) << c.name;
    }
}

TEST(SweepTraceTest, ABlockDrawsAtMostOneWidthAndTheSweepWraps) {
    SweepTrace trace;
    trace.Resize(4, 100);
    trace.SetSamplesPerPoint(1);
    // Six samples on a 4-point trace: the last two are not drawn and the sweep is back at 0.
    ASSERT_TRUE(trace.Add(std::vector<int16_t>{1000, 2000, 3000, 4000, 5000, 6000}));
    EXPECT_EQ(trace.writeIndex(), 0);
    ASSERT_TRUE(trace.Add(std::vector<int16_t>{-1000}));
    EXPECT_EQ(Rows(trace), (std::vector<int32_t>{PlotRow(-1000, 100), PlotRow(2000, 100),
                                                 PlotRow(3000, 100), PlotRow(4000, 100)}));
    EXPECT_EQ(trace.writeIndex(), 1);
}

TEST(SweepTraceTest, ABlockWithoutAPointLeavesTheLastTrace) {
    SweepTrace trace;
    trace.Resize(4, 100);
    EXPECT_TRUE(Rows(trace).empty());  // nothing to draw before the first point
    trace.SetSamplesPerPoint(3);
    EXPECT_FALSE(trace.Add(std::vector<int16_t>{32767, 32767}));
    EXPECT_TRUE(Rows(trace).empty());
    ASSERT_TRUE(trace.Add(std::vector<int16_t>{32767}));
    const std::vector<int32_t> drawn = Rows(trace);
    EXPECT_EQ(drawn.size(), 4u);
    EXPECT_FALSE(trace.Add(std::vector<int16_t>{-32768}));
    EXPECT_EQ(Rows(trace), drawn);
}

TEST(SweepTraceTest, SizesAtTheEdges) {
    struct Case {
        int32_t width, height, samplesPerPoint;
        size_t drawn;
    };
    const Case cases[] = {
        {3000, 100, 1, 2500},  // a trace holds 2500 points however wide the view
        {2500, 100, 1, 2500}, {0, 100, 1, 0},
        {10, 0, 1, 0},        {10, 100, 0, 0},  // no samples per point: nothing is built
        {10, 100, -5, 0},
    };
    for (const Case& c : cases) {
        SweepTrace trace;
        trace.Resize(c.width, c.height);
        trace.SetSamplesPerPoint(c.samplesPerPoint);
        trace.Add(std::vector<int16_t>(3000, 0));
        EXPECT_EQ(trace.drawnRows().size(), c.drawn) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace warblex::display

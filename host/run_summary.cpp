#include "host/run_summary.h"

#include <algorithm>
#include <cstdio>

#include "host/console_text.h"
#include "host/host_bird.h"
#include "host/json_text.h"
#include "recording/audio_format.h"

namespace warblex::host {
namespace {

double SecondsOfBytes(uint64_t bytes) {
    return static_cast<double>(bytes) / static_cast<double>(kBytesPerSecond);
}

}  // namespace

std::vector<BirdSummary> SummariseBirds(const std::vector<std::unique_ptr<HostBird>>& birds) {
    std::vector<BirdSummary> summaries;
    for (const auto& bird : birds) {
        const BirdStatistics& statistics = bird->Get().Statistics();
        BirdSummary summary;
        summary.name = bird->Name();
        summary.secondsProcessed =
            SecondsOfBytes(statistics.bytesProcessed.load(std::memory_order_relaxed));
        summary.filesKept = statistics.filesKept.load(std::memory_order_relaxed);
        summary.filesDiscarded = statistics.filesDiscarded.load(std::memory_order_relaxed);
        summary.secondsRecorded =
            SecondsOfBytes(statistics.bytesKept.load(std::memory_order_relaxed));
        summary.writeFailures = statistics.writeFailures.load(std::memory_order_relaxed);
        summary.filesLeftInTemp = statistics.filesLeftInTemp.load(std::memory_order_relaxed);
        summary.inputFailed = bird->InputFailed();
        summaries.push_back(summary);
    }
    return summaries;
}

void WriteSummaryJson(std::ostream& out, const std::vector<BirdSummary>& birds) {
    out << "{\"birds\": [";
    for (size_t i = 0; i < birds.size(); ++i) {
        const BirdSummary& b = birds[i];
        out << (i == 0 ? "\n  " : ",\n  ") << "{\"name\": " << JsonString(b.name)
            << ", \"seconds_processed\": " << JsonSeconds(b.secondsProcessed)
            << ", \"files_kept\": " << b.filesKept << ", \"files_discarded\": " << b.filesDiscarded
            << ", \"seconds_recorded\": " << JsonSeconds(b.secondsRecorded)
            << ", \"write_failures\": " << b.writeFailures
            << ", \"files_left_in_temp\": " << b.filesLeftInTemp
            << ", \"input_failed\": " << (b.inputFailed ? "true" : "false") << "}";
    }
    out << (birds.empty() ? "]}\n" : "\n]}\n");
}

void PrintSummaryTable(std::ostream& out, const std::vector<BirdSummary>& birds) {
    size_t nameWidth = 4;
    for (const BirdSummary& b : birds)
        nameWidth = std::max(nameWidth, ConsoleText(b.name).size());
    char line[256];
    std::snprintf(line, sizeof line, "%-*s  %12s  %10s  %15s  %12s  %14s\n",
                  static_cast<int>(nameWidth), "bird", "processed s", "files kept",
                  "files discarded", "recorded s", "write failures");
    out << line;
    for (const BirdSummary& b : birds) {
        std::snprintf(line, sizeof line, "  %12.3f  %10u  %15u  %12.3f  %14u%s\n",
                      b.secondsProcessed, b.filesKept, b.filesDiscarded, b.secondsRecorded,
                      b.writeFailures, b.inputFailed ? "  INPUT DID NOT START" : "");
        const std::string name = ConsoleText(b.name);
        out << name << std::string(nameWidth - name.size(), ' ') << line;
    }
}

}  // namespace warblex::host

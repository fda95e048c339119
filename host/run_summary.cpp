/*
 * Gathers what the birds and input devices counted during a run and presents it as JSON or as
 * console tables. SummariseBirds copies each bird's own counters into a plain row, and
 * AddDeviceCounts then fills in the losses known only per device, so it has to come between
 * gathering and writing. The writers only read these rows and work out no totals. Text from
 * outside passes through JsonString or ConsoleText according to where it goes.
 */
#include "host/run_summary.h"

#include <algorithm>
#include <cstdio>

#include "host/console_text.h"
#include "host/host_bird.h"
#include "host/json_text.h"
#include "recording/audio_format.h"

namespace warblex::host {
namespace {

// The byte rate is that of the birds' fixed audio format, so a byte count is enough to give a
// duration.
double SecondsOfBytes(uint64_t bytes) {
    return static_cast<double>(bytes) / static_cast<double>(kBytesPerSecond);
}

}  // namespace

// Fills only what the bird itself can tell. The device losses, the time held back and the active
// hours keep their defaults, 0 and empty, until a later step sets them.
std::vector<BirdSummary> SummariseBirds(const std::vector<std::unique_ptr<HostBird>>& birds) {
    std::vector<BirdSummary> summaries;
    for (const auto& bird : birds) {
        // Each counter is loaded atomically but without ordering against the others. While a bird
        // is still counting, a row may therefore mix slightly different moments; once counting has
        // ended and the threads are joined, the figures agree.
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
        summary.blocksLost = statistics.blocksLost.load(std::memory_order_relaxed);
        summary.logLinesWritten = statistics.logLinesWritten.load(std::memory_order_relaxed);
        summary.logWriteFailures = statistics.logWriteFailures.load(std::memory_order_relaxed);
        summaries.push_back(summary);
    }
    return summaries;
}

// Matches by exact name, so the names in the device's list must be spelled as in the summaries. A
// bird that no device lists keeps its counts as they are.
void AddDeviceCounts(std::vector<BirdSummary>& birds, const std::vector<DeviceSummary>& devices) {
    for (BirdSummary& bird : birds) {
        for (const DeviceSummary& device : devices) {
            if (std::find(device.birds.begin(), device.birds.end(), bird.name) ==
                device.birds.end())
                continue;
            // Set rather than added, so a second call with the same devices changes nothing. Two
            // birds on a device with 3 overruns both show 3, which is why adding up the birds'
            // rows would count a device's losses twice.
            bird.readsFailed = device.readsFailed;
            bird.overruns = device.overruns;
            bird.blocksDroppedAtGate = device.blocksDroppedAtGate;
        }
    }
}

namespace {

// Starts with a comma, so it must follow another member of an object that is still open, and it
// leaves that object open.
void WriteLossJson(std::ostream& out, const BirdSummary& b) {
    out << ", \"blocks_lost\": " << b.blocksLost << ", \"reads_failed\": " << b.readsFailed
        << ", \"overruns\": " << b.overruns
        << ", \"blocks_dropped_at_gate\": " << b.blocksDroppedAtGate
        << ", \"seconds_held_back\": " << JsonSeconds(b.secondsHeldBack)
        << ", \"log_lines\": " << b.logLinesWritten
        << ", \"log_write_failures\": " << b.logWriteFailures;
}

// Also continues an open object: the comma follows the birds array, and the caller writes the
// closing brace.
void WriteDevicesJson(std::ostream& out, const std::vector<DeviceSummary>& devices) {
    out << ", \"devices\": [";
    for (size_t i = 0; i < devices.size(); ++i) {
        const DeviceSummary& d = devices[i];
        out << (i == 0 ? "\n  " : ",\n  ") << "{\"name\": " << JsonString(d.name)
            << ", \"birds\": [";
        for (size_t j = 0; j < d.birds.size(); ++j)
            out << (j == 0 ? "" : ", ") << JsonString(d.birds[j]);
        out << "], \"blocks_received\": " << d.blocksReceived
            << ", \"reads_failed\": " << d.readsFailed << ", \"overruns\": " << d.overruns
            << ", \"blocks_dropped_at_gate\": " << d.blocksDroppedAtGate << "}";
    }
    out << (devices.empty() ? "]" : "\n]");
}

}  // namespace

void WriteSummaryJson(std::ostream& out, const std::vector<BirdSummary>& birds,
                      const std::vector<DeviceSummary>& devices) {
    out << "{\"birds\": [";
    for (size_t i = 0; i < birds.size(); ++i) {
        const BirdSummary& b = birds[i];
        out << (i == 0 ? "\n  " : ",\n  ") << "{\"name\": " << JsonString(b.name)
            << ", \"seconds_processed\": " << JsonSeconds(b.secondsProcessed)
            << ", \"files_kept\": " << b.filesKept << ", \"files_discarded\": " << b.filesDiscarded
            << ", \"seconds_recorded\": " << JsonSeconds(b.secondsRecorded)
            << ", \"write_failures\": " << b.writeFailures
            << ", \"files_left_in_temp\": " << b.filesLeftInTemp
            << ", \"input_failed\": " << (b.inputFailed ? "true" : "false");
        WriteLossJson(out, b);
        // A bird without active hours gets null rather than an empty string, so a reader can tell
        // that no hours were set.
        out << ", \"active_hours\": "
            << (b.activeHours.empty() ? "null" : JsonString(b.activeHours))
            << ", \"seconds_outside_active_hours\": " << JsonSeconds(b.secondsOutsideActiveHours)
            << "}";
    }
    out << (birds.empty() ? "]" : "\n]");
    WriteDevicesJson(out, devices);
    out << "}\n";
}

void PrintSummaryTable(std::ostream& out, const std::vector<BirdSummary>& birds) {
    // The least width is that of the heading "bird". The names are measured as ConsoleText gives
    // them, since that is the text printed.
    size_t nameWidth = 4;
    for (const BirdSummary& b : birds)
        nameWidth = std::max(nameWidth, ConsoleText(b.name).size());
    char line[256];
    std::snprintf(line, sizeof line, "%-*s  %12s  %10s  %15s  %12s  %14s  %11s  %11s\n",
                  static_cast<int>(nameWidth), "bird", "processed s", "files kept",
                  "files discarded", "recorded s", "write failures", "blocks lost", "held back s");
    out << line;
    for (const BirdSummary& b : birds) {
        // The widths repeat those of the heading and have to change together with them. The name
        // is left out of the buffer, so a long one cannot push the figures out of it.
        std::snprintf(line, sizeof line, "  %12.3f  %10u  %15u  %12.3f  %14u  %11u  %11.3f%s\n",
                      b.secondsProcessed, b.filesKept, b.filesDiscarded, b.secondsRecorded,
                      b.writeFailures, b.blocksLost, b.secondsHeldBack,
                      b.inputFailed ? "  INPUT DID NOT START" : "");
        const std::string name = ConsoleText(b.name);
        // The width is at least the size of every name, so this unsigned subtraction cannot wrap.
        // With "Anna" and "Blackbird" the width is 9, and "Anna" is followed by 5 spaces.
        out << name << std::string(nameWidth - name.size(), ' ') << line;
    }
    for (const BirdSummary& b : birds) {
        if (b.activeHours.empty())
            continue;
        std::snprintf(line, sizeof line, "%.3f", b.secondsOutsideActiveHours);
        out << ConsoleText(b.name) << ": outside its active hours (" << ConsoleText(b.activeHours)
            << ") for " << line << " s\n";
    }
}

void PrintDeviceTable(std::ostream& out, const std::vector<DeviceSummary>& devices) {
    // Here the least width is that of the heading "device".
    size_t nameWidth = 6;
    for (const DeviceSummary& d : devices)
        nameWidth = std::max(nameWidth, ConsoleText(d.name).size());
    char line[256];
    std::snprintf(line, sizeof line, "%-*s  %14s  %12s  %9s  %15s\n", static_cast<int>(nameWidth),
                  "device", "blocks", "reads failed", "overruns", "dropped at gate");
    out << line;
    for (const DeviceSummary& d : devices) {
        // The casts match %llu on every platform, as uint64_t is unsigned long on some and
        // unsigned long long on others.
        std::snprintf(line, sizeof line, "  %14llu  %12llu  %9llu  %15llu\n",
                      static_cast<unsigned long long>(d.blocksReceived),
                      static_cast<unsigned long long>(d.readsFailed),
                      static_cast<unsigned long long>(d.overruns),
                      static_cast<unsigned long long>(d.blocksDroppedAtGate));
        const std::string name = ConsoleText(d.name);
        out << name << std::string(nameWidth - name.size(), ' ') << line;
    }
}

}  // namespace warblex::host

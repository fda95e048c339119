/*
 * Turns the finished result of a replay into text for a reader and JSON for a program. Both
 * writers walk the birds and their recordings in the order the result holds them and add up the
 * kept count and kept samples themselves, so neither needs the other to have run. Positions stay
 * whole samples until they are printed, when they become seconds or clock text. Neither writer
 * changes the result, and both leave the state of the stream for the caller to check.
 */
#include "host/replay_report.h"

#include <algorithm>
#include <cstdio>

#include "host/console_text.h"
#include "host/json_text.h"
#include "recording/audio_format.h"

namespace warblex::host {
namespace {

double Seconds(int64_t samples) {
    return static_cast<double>(samples) / kSampleRate;
}

// "1:02:03.456" for a place in a file.
std::string ClockText(int64_t samples) {
    // Adding half a sample rate before the division rounds to the nearest millisecond: at 44100
    // Hz, 22 samples give 0 ms and 23 give 1 ms. A start before the file shows as 0:00:00.000.
    const int64_t ms = (std::max<int64_t>(samples, 0) * 1000 + kSampleRate / 2) / kSampleRate;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

}  // namespace

void PrintReplayReport(std::ostream& out, const ReplayResult& result) {
    for (const ReplayedBird& bird : result.birds) {
        // The source must be set for every bird, since it is followed without a check, and the
        // channel it points to must still exist.
        const ReplayChannel& source = *bird.source;
        out << "\n"
            << ConsoleText(bird.name) << ": " << ConsoleText(source.file) << ", channel "
            << source.fileChannel << " (" << ConsoleText(bird.how) << ")\n";
        size_t kept = 0;
        int64_t keptSamples = 0;
        for (const ReplayedRecording& r : bird.recordings) {
            char line[160];
            // The start is shown as no earlier than 0, but the length counts the part before the
            // file too. At 44100 Hz a start of -4410 and an end of 44100 print as 0.000 s to 1.000
            // s with a length of 1.100 s.
            std::snprintf(line, sizeof line, "  %-9s  %12.3f s to %12.3f s  %s  %8.3f s",
                          r.kept ? "kept" : "discarded", Seconds(std::max<int64_t>(r.start, 0)),
                          Seconds(r.end), ClockText(r.start).c_str(), Seconds(r.end - r.start));
            out << line;
            if (!r.keptAs.empty())
                out << "  " << ConsoleText(r.keptAs);
            out << "\n";
            if (r.kept) {
                ++kept;
                keptSamples += r.end - r.start;
            }
        }
        char totals[128];
        std::snprintf(totals, sizeof totals, "  %zu kept (%.3f s), %zu discarded\n", kept,
                      Seconds(keptSamples), bird.recordings.size() - kept);
        out << totals;
    }
    for (const std::string& note : result.leftOut)
        out << ConsoleText(note) << "\n";
}

void WriteReplayJson(std::ostream& out, const ReplayResult& result) {
    out << "{\"complete\": " << (result.complete ? "true" : "false") << ", \"files\": [";
    std::vector<std::string> listed;
    for (const ReplayChannel& channel : result.channels) {
        // There is one entry per channel, so a stereo file comes up twice; it is listed once, by
        // its absolute path, under the name of its first mention.
        if (std::find(listed.begin(), listed.end(), channel.path) != listed.end())
            continue;
        out << (listed.empty() ? "\n  " : ",\n  ") << "{\"path\": " << JsonString(channel.file)
            << ", \"channels\": " << channel.format.channels
            << ", \"seconds\": " << JsonSeconds(Seconds(channel.frames)) << "}";
        listed.push_back(channel.path);
    }
    out << "],\n\"birds\": [";
    for (size_t i = 0; i < result.birds.size(); ++i) {
        const ReplayedBird& bird = result.birds[i];
        size_t kept = 0;
        int64_t keptSamples = 0;
        for (const ReplayedRecording& r : bird.recordings) {
            kept += r.kept ? 1 : 0;
            keptSamples += r.kept ? r.end - r.start : 0;
        }
        out << (i == 0 ? "\n  " : ",\n  ") << "{\"name\": " << JsonString(bird.name)
            << ", \"file\": " << JsonString(bird.source->file)
            << ", \"channel\": " << bird.source->fileChannel << ", \"files_kept\": " << kept
            << ", \"files_discarded\": " << bird.recordings.size() - kept
            << ", \"seconds_kept\": " << JsonSeconds(Seconds(keptSamples)) << ", \"recordings\": [";
        for (size_t j = 0; j < bird.recordings.size(); ++j) {
            const ReplayedRecording& r = bird.recordings[j];
            // The start is held at 0 here as well, so end minus start can be less than what the
            // recording added to seconds_kept.
            out << (j == 0 ? "" : ", ") << "{\"kept\": " << (r.kept ? "true" : "false")
                << ", \"start\": " << JsonSeconds(Seconds(std::max<int64_t>(r.start, 0)))
                << ", \"end\": " << JsonSeconds(Seconds(r.end))
                << ", \"file\": " << (r.keptAs.empty() ? "null" : JsonString(r.keptAs)) << "}";
        }
        out << "]}";
    }
    out << (result.birds.empty() ? "]}\n" : "\n]}\n");
}

}  // namespace warblex::host

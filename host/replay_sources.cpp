/*
 * Prepares the recordings of a replay and cuts pieces out of them again. ReadReplayFiles checks
 * the files and flattens them into a list of channels, whose order is what ties a channel to its
 * place in the task. WriteReplayStore takes that list and describes it as a simulated input task,
 * and WriteExcerpt later copies a stretch of one channel into a WAV file of its own. Each answers
 * false with a problem text at the first failure, and what was already done by then, such as links
 * or list entries, is not undone by the first two.
 */
#include "host/replay_sources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/read_only_file.h"
#include "recording/audio_format.h"
#include "recording/wav_file_writer.h"

namespace warblex::host {
namespace {

namespace fs = std::filesystem;

// Frames read from a file at a time while an excerpt is written.
constexpr int64_t kExcerptChunkFrames = 65536;

std::string SourceName(size_t index) {
    return "source-" + std::to_string(index) + ".wav";
}

}  // namespace

bool ReadReplayFiles(const std::vector<std::string>& files, std::vector<ReplayChannel>& channels,
                     std::string& problem) {
    channels.clear();
    for (const std::string& file : files) {
        std::error_code error;
        // The path is made absolute because it becomes the target of a link in another folder, and
        // a relative target would be looked up from the link's folder.
        const fs::path path = fs::absolute(file, error).lexically_normal();
        WavFileFormat format;
        if (error || !ReadWavFileFormat(path.string(), format)) {
            problem = file + ": not a WAV file that can be read";
            return false;
        }
        // The block size must be exactly two bytes per channel, as WriteExcerpt reads whole frames
        // into 16-bit values and steps through them by the channel count.
        if (format.formatTag != 1 || format.bitsPerSample != 16 || format.channels == 0 ||
            format.blockAlign != 2 * format.channels) {
            problem = file + ": not 16-bit PCM; the birds hear 16-bit PCM at 44100 Hz";
            return false;
        }
        if (format.sampleRate != kSampleRate) {
            problem = file + ": " + std::to_string(format.sampleRate) +
                      " samples a second; the birds hear 44100, so its times would be wrong";
            return false;
        }
        // Whole frames only: 10 data bytes of a stereo file, at 4 bytes a frame, count as 2
        // frames. A file with less than one frame is turned down below.
        const int64_t frames = format.dataBytes / format.blockAlign;
        if (frames == 0) {
            problem = file + ": holds no sound";
            return false;
        }
        for (uint16_t c = 0; c < format.channels; ++c)
            channels.push_back({file, path.string(), format, c, frames});
    }
    return true;
}

bool WriteReplayStore(const std::string& folder, const std::vector<ReplayChannel>& channels,
                      int64_t leadIn, int64_t fastSamples, std::string& storePath,
                      std::string& problem) {
    // The lead-in lies before position 0, so that 0 is the first sample of the files: a leadIn of
    // 44100 and fastSamples of 441000 give offset = -44100 and fast_span = [0, 441000].
    std::string text = "[[device]]\nname = \"Replay\"\nsimulated = true\n\n[[task]]\nname = \"" +
                       std::string(kReplayTask) + "\"\ndirection = \"input\"\noffset = -" +
                       std::to_string(leadIn) + "\nfast_span = [0, " + std::to_string(fastSamples) +
                       "]\nchannels = [";
    for (size_t i = 0; i < channels.size(); ++i)
        text += (i == 0 ? "\"Replay_ai" : ", \"Replay_ai") + std::to_string(i) + "\"";
    text += "]\n";
    std::vector<std::string> linked;  // one link per file
    for (const ReplayChannel& channel : channels) {
        auto known = std::find(linked.begin(), linked.end(), channel.path);
        // For a file not linked yet this is the size of the list, which is the next free number.
        // Channels from files a, a and b get 0, 0 and 1. It is worked out before the push_back
        // below, which may invalidate the iterator.
        const size_t index = static_cast<size_t>(known - linked.begin());
        if (known == linked.end()) {
            std::error_code error;
            // This fails when the name exists already, so the folder must not hold links from an
            // earlier call.
            fs::create_symlink(channel.path, fs::path(folder) / SourceName(index), error);
            if (error) {
                problem =
                    "cannot link " + channel.file + " into " + folder + ": " + error.message();
                return false;
            }
            linked.push_back(channel.path);
        }
        // One source per channel, in the same order as the channel names above, because the
        // position alone pairs them.
        text += "  [[task.source]]\n  kind = \"wav\"\n  path = \"" + SourceName(index) +
                "\"\n  file_channel = " + std::to_string(channel.fileChannel) + "\n";
    }
    storePath = (fs::path(folder) / "store.toml").string();
    std::ofstream store(storePath, std::ios::binary | std::ios::trunc);
    store << text;
    // Closing flushes the buffered text, so the check after it also catches a write that fails
    // only then, such as on a full disk.
    store.close();
    if (!store) {
        problem = "cannot write " + storePath;
        return false;
    }
    return true;
}

// Works through the range in chunks, so the memory needed does not grow with its length. The range
// may start before the file and run past its end.
bool WriteExcerpt(const ReplayChannel& source, int64_t first, uint64_t count,
                  const std::string& partialPath, const std::string& finalPath,
                  std::string& writtenPath, std::string& problem) {
    platform::ReadOnlyFile file;
    if (!file.Open(source.path)) {
        problem = "cannot read " + source.file;
        return false;
    }
    WavFileWriter writer;
    if (!writer.Open(partialPath, finalPath)) {
        problem = "cannot create " + partialPath;
        return false;
    }
    writer.SetEnabled(true);
    const int64_t channels = source.format.channels;
    std::vector<int16_t> frames(static_cast<size_t>(kExcerptChunkFrames * channels));
    std::vector<int16_t> samples(static_cast<size_t>(kExcerptChunkFrames));
    const int64_t end = first + static_cast<int64_t>(count);
    for (int64_t at = first; at < end; at += kExcerptChunkFrames) {
        const int64_t n = std::min(kExcerptChunkFrames, end - at);
        // Cleared for every chunk, or samples of the chunk before would show where this one lies
        // outside the file.
        std::fill(samples.begin(), samples.end(), int16_t{0});
        // The part of [at, at + n) that lies in the file; the rest is silence.
        const int64_t from = std::max<int64_t>(at, 0);
        const int64_t to = std::min(at + n, source.frames);
        // With first -1000, count 3000 and a file of 1500 frames, from is 0 and to is 1500:
        // samples 1000 to 2499 come from the file and the rest stay zero. A chunk wholly outside
        // the file is not read at all.
        if (from < to) {
            const size_t bytes = static_cast<size_t>((to - from) * source.format.blockAlign);
            if (file.ReadAt(source.format.dataOffset + from * source.format.blockAlign,
                            frames.data(), bytes) != static_cast<int64_t>(bytes)) {
                writer.Discard();
                problem = "cannot read " + source.file;
                return false;
            }
            for (int64_t i = from; i < to; ++i)
                samples[static_cast<size_t>(i - at)] =
                    frames[static_cast<size_t>((i - from) * channels + source.fileChannel)];
        }
        writer.Process(std::span<const int16_t>(samples.data(), static_cast<size_t>(n)));
    }
    // No result is taken from Process, so the byte count is what shows a write that failed. It
    // must be checked before Keep gives the file its final name.
    if (writer.bytesOnDisk() != count * kBytesPerSample) {
        writer.Discard();
        problem = "cannot write " + partialPath;
        return false;
    }
    // Asked of the writer because the name can differ from finalPath when that was taken, and
    // fetched before Keep so that the failure message can name it too.
    const std::string movedTo = writer.finalPath();
    if (!writer.Keep()) {
        problem = "cannot move the recording to " + movedTo;
        return false;
    }
    writtenPath = movedTo;
    return true;
}

}  // namespace warblex::host

#include "host/replay_command.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>

#include "birds/bird_settings.h"
#include "birds/recording_observer.h"
#include "engine/bird_engine.h"
#include "engine/input_group.h"
#include "host/console_text.h"
#include "host/device_resolver.h"
#include "host/host_bird.h"
#include "host/host_engine_control.h"
#include "host/module_loading.h"
#include "host/notification_log.h"
#include "host/output_files.h"
#include "host/replay_report.h"
#include "host/replay_sources.h"
#include "host/run_loop.h"
#include "host/session_checks.h"
#include "host/session_parser.h"
#include "host/session_run.h"
#include "iomodule/io_module_catalogue.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/path_check.h"
#include "platform/signals.h"
#include "platform/window.h"
#include "recording/audio_format.h"
#include "recording/file_naming.h"

namespace warblex::host {
namespace {

namespace fs = std::filesystem;

// The silence before the files, at a device's pace: the engine opens its gate within the first
// of these reads, so the files begin on a block of the module's as they would in a run (the
// lead-in is a whole number of wb_Nidaq's reads of 2048 samples).
constexpr int64_t kLeadInSamples = 8 * 2048;
// A replay whose birds hear nothing for this long has stalled.
constexpr double kStallSeconds = 10;

// Every recording that a replayed bird ended, in the order they ended.
class ReplayObserver : public RecordingObserver {
  public:
    struct Told {
        const Bird* bird;
        bool kept;
        int64_t firstSample;
        uint64_t samples;
    };

    void OnRecordingEnded(const Bird& bird, const RecordingOutcome& outcome) override {
        const bool kept = outcome.ending != RecordingOutcome::Ending::Discarded;
        std::lock_guard<std::mutex> hold(lock_);
        told_.push_back({&bird, kept, outcome.firstSample, outcome.samples});
    }
    std::vector<Told> Recordings() const {
        std::lock_guard<std::mutex> hold(lock_);
        return told_;
    }

  private:
    mutable std::mutex lock_;
    std::vector<Told> told_;
};

// A folder of the replay's own under the temporary folder, removed with its contents.
class PrivateFolder {
  public:
    bool Make(std::string& problem) {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const fs::path path =
                fs::path(platform::TempPath()) / ("warblex-replay-" + std::to_string(random()));
            std::error_code error;
            if (fs::create_directory(path, error)) {
                path_ = path.string();
                return true;
            }
        }
        problem = "cannot make a folder under " + platform::TempPath();
        return false;
    }
    ~PrivateFolder() {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// The birds the files go to: Active, not recording on command, and, for a slave, following a
// bird that is replayed too. The others, with why, into `leftOut`.
std::vector<const SessionBird*> ReplayedBirds(const Session& session,
                                              std::vector<std::string>& leftOut) {
    std::vector<const SessionBird*> birds;
    for (const SessionBird& bird : session.birds) {
        const auto replayed = [&birds](const std::string& name) {
            return std::any_of(birds.begin(), birds.end(),
                               [&name](const SessionBird* b) { return b->name == name; });
        };
        std::string reason;
        if ((bird.mode & BirdMode::Active) == 0)
            reason = "not Active";
        else if ((bird.mode & BirdMode::DirectRecording) != 0)
            reason = "records on command (DirectRecording)";
        else if (!bird.master.empty() && !replayed(bird.master))
            reason = "its master \"" + bird.master + "\" is not replayed";
        if (reason.empty())
            birds.push_back(&bird);
        else
            leftOut.push_back("Left out: \"" + bird.name + "\": " + reason + ".");
    }
    return birds;
}

// Long enough for a recording open at the end of the files to end by its own rule in the
// silence after them: its hold time in whole seconds or its cut-off, whichever comes first,
// and two seconds more for the last blocks and the high-pass stage to settle.
int64_t TailSamples(const std::vector<const SessionBird*>& birds) {
    int64_t longestMs = 0;
    for (const SessionBird* bird : birds) {
        BirdSettings settings;
        for (const LongSetting& setting : bird->longs)
            settings.SetLongValue(setting.id, setting.value);
        const int64_t holdMs = int64_t{settings.PeakRecordDuration()} / 1000 * 1000;
        longestMs = std::max(longestMs, std::min<int64_t>(holdMs, settings.RecordingCutOff()));
    }
    return (longestMs + 2000) * kSampleRate / 1000;
}

// The bird as the replay runs it: on its channel of the replay's device, counting its
// recordings instead of writing them (they are cut from the files afterwards), at InputGain 1,
// with no output, stimulus, direct recording or active hours.
SessionBird ReplaySpec(const SessionBird& bird, uint16_t channel) {
    SessionBird spec = bird;
    spec.mode |= BirdMode::MonitorOnly;
    DeviceChoice input;
    input.line = bird.line;
    input.module = "Nidaq IO Module";
    input.device = kReplayDevice;
    input.channel = NameOrIndex{true, channel, "", bird.line};
    spec.input = input;
    spec.output.reset();
    spec.outputFilePath.clear();
    spec.triggerEvery = 0;
    spec.directRecord.clear();
    spec.activeHours.reset();
    std::erase_if(spec.floats,
                  [](const FloatSetting& s) { return s.id == FloatValueId::InputGain; });
    return spec;
}

std::string HowItDecides(const SessionBird& bird, const BirdSettings& settings) {
    if (!bird.master.empty())
        return "records when \"" + bird.master + "\" does";
    if ((bird.mode & BirdMode::MonitorOnly) != 0)
        return "MonitorOnly: a run writes none of these";
    return "PeakThreshold " + std::to_string(settings.PeakThreshold()) + ", PeakComparator " +
           std::to_string(settings.PeakComparator()) + ", PeakRecordDuration " +
           std::to_string(settings.PeakRecordDuration()) + " ms, RecordingCutOff " +
           std::to_string(settings.RecordingCutOff()) + " ms";
}

// The engine and birds of one replay.
class ReplayRun {
  public:
    ReplayRun(const std::vector<BirdPlan>& plans, ReplayObserver& observer)
        : log_(quiet_, nullptr), engineControl_(log_) {
        engine_.SetControl(&engineControl_);
        for (const BirdPlan& plan : plans) {
            // No panel: nothing is drawn, which the recordings do not depend on.
            birds_.push_back(std::make_unique<HostBird>(plan, log_, nullptr));
            birds_.back()->Get().SetRecordingObserver(&observer);
        }
        for (size_t i = 0; i < plans.size(); ++i) {
            const std::string& master = plans[i].spec->master;
            for (const auto& bird : birds_) {
                if (!master.empty() && bird->Name() == master)
                    birds_[i]->Follow(*bird);
            }
        }
    }
    ~ReplayRun() {
        for (const auto& bird : birds_)
            bird->Get().SetRecordingObserver(nullptr);
        engine_.SetControl(nullptr);
    }

    bool Start(std::ostream& err) {
        log_.StartClock();
        const bool started = engine_.Start();
        engine_.PostEngineEvent(started ? EngineEvent::Started : EngineEvent::NotStarted);
        DispatchPendingMessages();
        if (!started) {
            log_.ListStartFailure(err);
            return false;
        }
        for (const auto& bird : birds_) {
            counts_.emplace_back();
            for (const auto& group : engine_.Groups()) {
                if (group->HasMember(&bird->Get()))
                    counts_.back() = group->DeliveryCounts();
            }
            if (bird->InputFailed() || counts_.back() == nullptr) {
                err << "warblex: the replay's input did not start for bird \""
                    << ConsoleText(bird->Name()) << "\"\n";
                return false;
            }
        }
        return true;
    }

    enum class End { Through, StopSignal, Stalled };

    // Until every bird has heard `samples`, a stop signal, or no bird hearing anything more.
    End RunUntilHeard(int64_t samples, const platform::StopSignals& signals) {
        int64_t lastHeard = -1;
        auto lastChange = std::chrono::steady_clock::now();
        for (;;) {
            DispatchPendingMessages();
            if (signals.Received())
                return End::StopSignal;
            int64_t least = INT64_MAX;
            int64_t total = 0;
            for (const auto& bird : birds_) {
                least = std::min(least, Heard(*bird));
                total += Heard(*bird);
            }
            if (least >= samples)
                return End::Through;
            const auto now = std::chrono::steady_clock::now();
            if (total != lastHeard) {
                lastHeard = total;
                lastChange = now;
            } else if (std::chrono::duration<double>(now - lastChange).count() > kStallSeconds) {
                return End::Stalled;
            }
            platform::WaitMessage(10);
        }
    }

    // Stops the engine; the blocks each group dropped before its gate opened are taken first.
    void Stop() {
        for (const auto& counts : counts_)
            startDrops_.push_back(counts->blocksDropped.load(std::memory_order_relaxed));
        engine_.Stop();
        engine_.PostEngineEvent(EngineEvent::Stopped);
        DispatchPendingMessages();
    }

    // Where the samples a bird heard begin in the replay's task: after the blocks its group
    // dropped before the engine's gate opened. All blocks have one length, so the heard ones
    // give it. False when the counts do not add up (nothing heard).
    bool StreamStart(size_t index, int64_t& first) const {
        const InputDeliveryCounts& counts = *counts_[index];
        const uint64_t heardBlocks = counts.blocksReceived.load() - counts.blocksDropped.load();
        const int64_t heard = Heard(*birds_[index]);
        if (heardBlocks == 0 || heard % static_cast<int64_t>(heardBlocks) != 0)
            return false;
        first =
            static_cast<int64_t>(startDrops_[index]) * (heard / static_cast<int64_t>(heardBlocks));
        return true;
    }

    const std::vector<std::unique_ptr<HostBird>>& Birds() const { return birds_; }
    double Seconds() const { return log_.SecondsSinceStart(); }

  private:
    static int64_t Heard(const HostBird& bird) {
        return static_cast<int64_t>(
            bird.Get().Statistics().bytesProcessed.load(std::memory_order_relaxed) /
            kBytesPerSample);
    }

    std::ostream quiet_{nullptr};  // the birds' notifications and status lines are not shown
    NotificationLog log_;
    HostEngineControl engineControl_;
    BirdEngine engine_{IoModuleCatalogue::Instance()};
    std::vector<std::unique_ptr<HostBird>> birds_;  // destroyed before the engine
    std::vector<std::shared_ptr<const InputDeliveryCounts>> counts_;
    std::vector<uint64_t> startDrops_;
};

// Writes a kept recording into the keep folder, named after the bird, the file and where in
// it the recording begins, in milliseconds.
bool KeepRecording(const std::string& keepFolder, const std::string& birdName,
                   const ReplayChannel& source, ReplayedRecording& recording,
                   std::string& problem) {
    const std::string bird = SafeFileNamePart(birdName);
    const fs::path folder = fs::path(keepFolder) / bird;
    if (!platform::CreateDirectories(folder.string())) {
        problem = "cannot create the folder " + folder.string();
        return false;
    }
    const int64_t startMs =
        (std::max<int64_t>(recording.start, 0) * 1000 + kSampleRate / 2) / kSampleRate;
    const std::string name = bird + "_" + SafeFileNamePart(fs::path(source.file).stem().string()) +
                             "_" + std::to_string(startMs) + ".wav";
    return WriteExcerpt(source, recording.start,
                        static_cast<uint64_t>(recording.end - recording.start),
                        (folder / ("." + name + ".partial")).string(), (folder / name).string(),
                        recording.keptAs, problem);
}

// What bird `index` of the run made of its channel, in places of its file, into `result`;
// its kept recordings written into `keepFolder` when one is given. False when a problem was
// told on `err`.
bool CollectRecordings(const ReplayRun& run, size_t index, const SessionBird& spec,
                       const ReplayChannel& source, const std::vector<ReplayObserver::Told>& told,
                       const std::string& keepFolder, ReplayResult& result, std::ostream& err) {
    const HostBird& bird = *run.Birds()[index];
    ReplayedBird replayed;
    replayed.name = bird.Name();
    replayed.how = HowItDecides(spec, bird.Get().Settings());
    replayed.source = &source;
    int64_t streamStart = 0;
    if (!run.StreamStart(index, streamStart)) {
        err << "warblex replay: bird \"" << ConsoleText(bird.Name())
            << "\" heard no whole blocks; nothing to report\n";
        result.birds.push_back(std::move(replayed));
        return false;
    }
    if (streamStart > kLeadInSamples) {
        // The gate opened only after the file had begun: the bird missed its first samples.
        err << "warblex replay: bird \"" << ConsoleText(bird.Name()) << "\" missed the first "
            << (streamStart - kLeadInSamples) << " samples of its file (the engine was slow to "
            << "start); run the replay again\n";
        result.birds.push_back(std::move(replayed));
        return false;
    }
    // A bird that only watches keeps nothing in a run, so nothing is written for it.
    const bool writes = !keepFolder.empty() && (spec.mode & BirdMode::MonitorOnly) == 0;
    // The place of a sample the bird heard in its file: the task began the lead-in before.
    const int64_t shift = streamStart - kLeadInSamples;
    bool ok = true;
    for (const ReplayObserver::Told& t : told) {
        if (t.bird != &bird.Get())
            continue;
        ReplayedRecording recording;
        recording.kept = t.kept;
        recording.start = t.firstSample + shift;
        recording.end = recording.start + static_cast<int64_t>(t.samples);
        // Recordings of the silence before or after the file hold none of it.
        if (recording.end <= 0 || recording.start >= source.frames)
            continue;
        std::string problem;
        if (recording.kept && writes &&
            !KeepRecording(keepFolder, bird.Name(), source, recording, problem)) {
            err << "warblex replay: " << ConsoleText(problem) << "\n";
            ok = false;
        }
        replayed.recordings.push_back(recording);
    }
    result.birds.push_back(std::move(replayed));
    return ok;
}

}  // namespace

int RunReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<platform::StopSignals> ownSignals;
    if (options.signals == nullptr)
        ownSignals.emplace();
    const platform::StopSignals& signals = options.signals ? *options.signals : *ownSignals;
    auto bad = [&err](const std::string& problem) {
        err << problem << "\n";
        return kBadSession;
    };

    Session session;
    SessionError error;
    if (!ParseSessionFile(options.sessionPath, session, error) || !CheckSession(session, error))
        return bad(error.Text());
    ReplayResult result;
    result.files = options.files;
    if (!ReadReplayFiles(options.files, result.channels, error.message))
        return bad("warblex replay: " + error.message);
    const std::vector<const SessionBird*> replayed = ReplayedBirds(session, result.leftOut);
    for (const SessionBird* bird : replayed) {
        if (bird->activeHours) {
            result.leftOut.push_back(
                "Active hours are not kept in a replay: the birds hear all "
                "of the files.");
            break;
        }
    }
    if (replayed.size() != result.channels.size()) {
        std::string names;
        for (const SessionBird* bird : replayed)
            names += (names.empty() ? "\"" : ", \"") + bird->name + "\"";
        return bad("warblex replay: the files have " + std::to_string(result.channels.size()) +
                   " channels for " + std::to_string(replayed.size()) + " birds (" + names +
                   "); give one channel per bird, in the session's order");
    }
    std::vector<std::string> inputs{options.sessionPath};
    for (const ReplayChannel& channel : result.channels)
        inputs.push_back(channel.path);
    if (!options.summaryPath.empty()) {
        const std::string problem = OutputPathProblem(options.summaryPath, inputs);
        if (!problem.empty())
            return bad(options.summaryPath + ": --summary: " + problem);
    }
    if (!options.keepFolder.empty()) {
        const std::string problem = platform::FolderWriteProblem(options.keepFolder);
        if (!problem.empty())
            return bad(options.keepFolder + ": --keep: " + problem);
    }

    // The files, as fast as the birds take them, then silence for the recordings still open.
    int64_t longest = 0;
    for (const ReplayChannel& channel : result.channels)
        longest = std::max(longest, channel.frames);
    const int64_t fastSamples = longest + TailSamples(replayed);
    PrivateFolder folder;
    std::string store;
    if (!folder.Make(error.message) ||
        !WriteReplayStore(folder.Path(), result.channels, kLeadInSamples, fastSamples, store,
                          error.message)) {
        err << "warblex replay: " << error.message << "\n";
        return kRunWithErrors;
    }
    platform::SetEnvironmentVariable("WARBLEX_DAQMX_STORE", store);
    ModulesLoaded modules(IoModuleCatalogue::Instance(), options.moduleFolder);

    std::vector<SessionBird> specs;
    for (size_t i = 0; i < replayed.size(); ++i)
        specs.push_back(ReplaySpec(*replayed[i], static_cast<uint16_t>(i)));
    std::vector<BirdPlan> plans;
    for (const SessionBird& spec : specs) {
        BirdPlan plan;
        plan.spec = &spec;
        if (!ResolveDevice(IoModuleCatalogue::Instance(), *spec.input, true, "input", plan.input,
                           error)) {
            err << "warblex replay: the replay's device is missing (" << error.message
                << "); is wb_Nidaq with its stand-in runtime in IO_Modules?\n";
            return kEngineNotStarted;
        }
        plans.push_back(plan);
    }

    ReplayObserver observer;
    ReplayRun run(plans, observer);
    if (!run.Start(err))
        return kEngineNotStarted;
    const ReplayRun::End end = run.RunUntilHeard(kLeadInSamples + fastSamples, signals);
    run.Stop();
    result.wallSeconds = run.Seconds();
    result.complete = end == ReplayRun::End::Through;

    bool problems = !result.complete;
    const std::vector<ReplayObserver::Told> told = observer.Recordings();
    for (size_t i = 0; i < run.Birds().size(); ++i) {
        if (!CollectRecordings(run, i, *replayed[i], result.channels[i], told, options.keepFolder,
                               result, err))
            problems = true;
    }

    char heading[160];
    std::snprintf(heading, sizeof heading, "Replayed %zu file%s through %zu bird%s in %.3f s.",
                  options.files.size(), options.files.size() == 1 ? "" : "s", result.birds.size(),
                  result.birds.size() == 1 ? "" : "s", result.wallSeconds);
    out << heading << "\n";
    if (end == ReplayRun::End::StopSignal)
        out << "Stop requested (signal " << signals.LastSignal()
            << "); the report covers the files as far as the birds heard them.\n";
    if (end == ReplayRun::End::Stalled)
        err << "warblex replay: the birds stopped hearing the files; the report is incomplete\n";
    PrintReplayReport(out, result);
    out.flush();
    if (!options.summaryPath.empty()) {
        std::ostringstream json;
        WriteReplayJson(json, result);
        if (!WriteSummaryFile(options.summaryPath, json.str(), err))
            problems = true;
    }
    return problems ? kRunWithErrors : kRunOk;
}

}  // namespace warblex::host

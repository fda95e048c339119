#include "host/session_run.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "birds/bird_settings.h"
#include "engine/bird_engine.h"
#include "engine/input_group.h"
#include "host/active_hours_watch.h"
#include "host/audio_watch.h"
#include "host/console_text.h"
#include "host/device_resolver.h"
#include "host/disk_guard.h"
#include "host/dropout_watch.h"
#include "host/dry_run.h"
#include "host/host_bird.h"
#include "host/host_engine_control.h"
#include "host/module_loading.h"
#include "host/notification_log.h"
#include "host/output_files.h"
#include "host/panel_application.h"
#include "host/panel_board.h"
#include "host/panel_snapshots.h"
#include "host/run_loop.h"
#include "host/run_summary.h"
#include "host/schedule.h"
#include "host/session_checks.h"
#include "host/session_parser.h"
#include "host/storage_watch.h"
#include "iomodule/io_module_catalogue.h"
#include "iomodule/io_stream.h"
#include "platform/environment.h"
#include "platform/event.h"
#include "platform/file.h"
#include "platform/path_check.h"
#include "platform/signals.h"
#include "platform/thread.h"
#include "recording/audio_format.h"
#include "recording/direct_recorder.h"
#include "recording/recorder.h"

namespace warblex::host {
namespace {

constexpr const char* kTaskStoreVariable = "WARBLEX_DAQMX_STORE";

bool PlanBirds(const Session& session, std::vector<BirdPlan>& plans, SessionError& error) {
    const IoModuleCatalogue& catalogue = IoModuleCatalogue::Instance();
    for (const SessionBird& bird : session.birds) {
        BirdPlan plan;
        plan.spec = &bird;
        if (!ResolveDevice(catalogue, *bird.input, true, "input", plan.input, error))
            return false;
        if (bird.output) {
            plan.output.emplace();
            if (!ResolveDevice(catalogue, *bird.output, false, "output", *plan.output, error))
                return false;
        }
        plan.writesFiles = (bird.mode & BirdMode::MonitorOnly) == 0;
        plan.tempPath = BirdTempPath(session, bird);
        plan.completedPath = BirdCompletedPath(session, bird);
        plans.push_back(plan);
    }
    return true;
}

bool CreateFolders(const std::vector<BirdPlan>& plans, const RunOptions& options,
                   SessionError& error) {
    if (!options.snapshotsFolder.empty() && !platform::CreateDirectories(options.snapshotsFolder)) {
        error = {options.snapshotsFolder, 0, "--snapshots", "cannot create the folder"};
        return false;
    }
    for (const BirdPlan& plan : plans) {
        if (!plan.writesFiles)
            continue;
        for (const std::string* folder : {&plan.tempPath, &plan.completedPath}) {
            if (!folder->empty() && !platform::CreateDirectories(*folder)) {
                error.line = plan.spec->line;
                error.key = folder == &plan.tempPath ? "TempPath" : "CompletedPath";
                error.message = "cannot create the folder " + *folder;
                return false;
            }
        }
    }
    return true;
}

// While the engine starts, the host's thread is inside it, and a module may wait there a long
// time for a device that never comes (up to a minute). A stop signal meanwhile cannot reach the
// run loop; this watch ends the process at once instead. Nothing has been recorded then: the
// engine lets no audio through before its start is complete.
class StartWatch {
  public:
    explicit StartWatch(const platform::StopSignals& signals)
        : thread_([this, &signals] { Watch(signals); }) {}
    ~StartWatch() {
        Started();
        thread_.Join();
    }
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;

    // Ends the watch without waiting for its thread (the engine's first notifications are due).
    // Once a stop signal has made the watch end the process, never returns.
    void Started() {
        State expected = State::Starting;
        if (!state_.compare_exchange_strong(expected, State::Started) &&
            expected == State::Exiting) {
            for (;;)
                platform::SleepMs(1000);  // the watch is ending the process
        }
        done_.Set();
    }

  private:
    enum class State { Starting, Started, Exiting };

    void Watch(const platform::StopSignals& signals) {
        while (!done_.Wait(kPollMs)) {
            State expected = State::Starting;
            if (signals.Received() && state_.compare_exchange_strong(expected, State::Exiting)) {
                std::fprintf(stderr,
                             "warblex: stop requested (signal %d) while the engine was starting; "
                             "stopped before anything was recorded.\n",
                             signals.LastSignal());
                std::fflush(stderr);
                std::_Exit(kEngineNotStarted);
            }
        }
    }

    static constexpr uint32_t kPollMs = 10;
    std::atomic<State> state_{State::Starting};
    platform::Event done_;
    platform::Thread thread_;  // after the members it uses
};

// The engine, birds and panels of one run, and its end.
class SessionRun {
  public:
    SessionRun(const Session& session, const std::vector<BirdPlan>& plans,
               const RunOptions& options, std::ostream& out, std::ostream* events)
        : out_(out),
          log_(out, events),
          engineControl_(log_),
          board_(QString::fromStdString("warblex: " + options.sessionPath)),
          snapshots_(options.snapshotsFolder, options.snapshotEverySeconds, log_),
          activeHours_(options.clock != nullptr ? *options.clock : SystemWallClock()),
          diskGuard_(log_, static_cast<uint64_t>(session.minFreeMegabytes) * 1024 * 1024) {
        engine_.SetControl(&engineControl_);
        board_.SetCloseHandler([this] {
            windowClosed_ = true;
            if (loop_ != nullptr)
                loop_->WindowClosed();
        });
        for (const BirdPlan& plan : plans) {
            pages::CwbBirdPanel& panel = board_.AddPanel();
            birds_.push_back(std::make_unique<HostBird>(plan, log_, &panel));
            snapshots_.Add(plan.spec->name, panel);
        }
        for (size_t i = 0; i < plans.size(); ++i) {
            const SessionBird& spec = *plans[i].spec;
            if (!spec.master.empty())
                birds_[i]->Follow(*FindBird(spec.master));
            storageWatch_.Watch(birds_[i]->Name(), birds_[i]->Get());
            schedule_.AddTrigger(birds_[i]->Get(), spec.triggerEvery);
            for (const DirectRecordSpan& span : spec.directRecord)
                schedule_.AddDirectRecordSpan(birds_[i]->Get(), span.on, span.off);
            if (plans[i].writesFiles)
                WatchDisk(*birds_[i], plans[i]);
            if (spec.activeHours)
                activeHours_.Watch(*birds_[i], *spec.activeHours);
        }
    }
    ~SessionRun() { engine_.SetControl(nullptr); }

    // Starts the engine as the engine control does (a start followed by code 3 or 5).
    bool Start(const platform::StopSignals& signals) {
        // On the screen (or offscreen) before the engine writes its first status lines.
        board_.ShowAndWait(kWindowShowLimitMs);
        log_.StartClock();
        log_.HoldAudioNotificationsUntilStartReported();
        for (const auto& bird : birds_)
            WarnOfPreBufferBeyondCutOff(*bird);
        // Folders already short of space hold their birds from the first block on.
        diskGuard_.Check();
        startWatch_.emplace(signals);
        activeHours_.HoldBeforeStart();
        const bool started = engine_.Start();
        startWatch_->Started();
        engine_.PostEngineEvent(started ? EngineEvent::Started : EngineEvent::NotStarted);
        DispatchPendingMessages();
        if (started) {
            activeHours_.ReportStart();
            // Only the birds the engine runs are expected to receive audio.
            for (const auto& group : engine_.Groups()) {
                for (const Bird* member : group->Members()) {
                    for (const auto& bird : birds_) {
                        if (&bird->Get() == member && !bird->InputFailed())
                            audioWatch_.Watch(bird->Name(), bird->Get());
                    }
                }
            }
            WatchDevices();
        }
        return started;
    }

    // The disk guard watches both folders of a bird that writes files; an open direct
    // recording is finished when its folders run short.
    void WatchDisk(HostBird& bird, const BirdPlan& plan) {
        Bird* watched = &bird.Get();
        diskGuard_.Watch(bird.Name(), bird.Get(), {plan.tempPath, plan.completedPath},
                         [this, watched] { FinishOpenDirectRecording(*watched); });
    }

    void FinishOpenDirectRecording(Bird& bird) {
        for (const auto& group : engine_.Groups()) {
            for (const auto& recorder : group->Recorders()) {
                const auto* direct = dynamic_cast<const DirectRecorder*>(recorder.get());
                if (direct != nullptr && recorder->bird() == &bird && direct->recording())
                    bird.SetLongValue(LongValueId::DirectRecord, 0);
            }
        }
    }

    // Every input device of the run, for the dropout watch and the summary; the counts outlive
    // the groups.
    void WatchDevices() {
        for (const auto& group : engine_.Groups()) {
            Device device;
            device.name =
                group->InputStream() != nullptr ? group->InputStream()->Info().name : std::string();
            device.counts = group->DeliveryCounts();
            std::vector<DropoutWatch::Member> members;
            for (Bird* member : group->Members()) {
                for (const auto& bird : birds_) {
                    if (&bird->Get() == member) {
                        device.birds.push_back(bird->Name());
                        members.push_back({bird->Name(), member});
                    }
                }
            }
            dropoutWatch_.Watch(device.name, device.counts, std::move(members));
            devices_.push_back(std::move(device));
        }
    }

    // A peak bird whose pre-buffer is at least its cut-off ends every recording after the block
    // that started it (the cut-off counts the pre-buffer), and each later peak starts a file
    // with the whole pre-buffer again: say so before it fills the disk.
    void WarnOfPreBufferBeyondCutOff(const HostBird& bird) {
        const BirdSettings& settings = bird.Get().Settings();
        if (settings.HasMode(BirdMode::DirectRecording) || settings.HasMode(BirdMode::Slave))
            return;
        const int64_t preBufferSamples =
            std::min<int64_t>(settings.PreBufferSamples(), Recorder::kMaxPreBufferSamples);
        const int64_t preBufferMs = MillisecondsOfSamples(static_cast<uint32_t>(preBufferSamples));
        const int64_t cutOffMs = settings.RecordingCutOff();
        if (preBufferSamples <= 0 || preBufferMs < cutOffMs)
            return;
        log_.StatusLine(bird.Name(),
                        "WARNING: the pre-buffer (" + std::to_string(preBufferMs) +
                            " ms) is at least RecordingCutOff (" + std::to_string(cutOffMs) +
                            " ms): every recording ends after the block that starts it, and "
                            "each later peak starts a new file holding the whole pre-buffer");
    }

    // The birds whose input the engine could not start.
    std::vector<const HostBird*> FailedInputs() const {
        std::vector<const HostBird*> failed;
        for (const auto& bird : birds_) {
            if (bird->InputFailed())
                failed.push_back(bird.get());
        }
        return failed;
    }
    bool EveryInputFailed() const { return FailedInputs().size() == birds_.size(); }

    void Run(std::optional<double> seconds, const platform::StopSignals& signals) {
        RunLoop loop(log_, schedule_, signals, seconds);
        loop.SetIdleCheck([this] {
            storageWatch_.Check();
            audioWatch_.Check();
            diskGuard_.Check();
            dropoutWatch_.Check();
            snapshots_.Check(log_.SecondsSinceStart());
            engine_.ReportInputEvents();
            activeHours_.Check();
        });
        loop_ = &loop;
        if (windowClosed_)
            loop.WindowClosed();
        const RunLoop::End end = loop.Run();
        loop_ = nullptr;
        if (end == RunLoop::End::StopSignal)
            out_ << "Stop requested (signal " << signals.LastSignal() << "); stopping.\n";
        else if (end == RunLoop::End::WindowClosed)
            out_ << "Window closed; stopping.\n";
        schedule_.EndDirectRecording();
    }

    // Stops the engine as the engine control does (a stop followed by code 4), then delivers
    // whatever the birds posted until then.
    void Stop() {
        // What the inputs reported since the last turn of the loop is told before the stop.
        engine_.ReportInputEvents();
        engine_.Stop();
        engine_.PostEngineEvent(EngineEvent::Stopped);
        DispatchPendingMessages();
        storageWatch_.Check(/*final=*/true);
        diskGuard_.Finish();
        activeHours_.Finish();
    }

    void ListStartFailure(std::ostream& err) const { log_.ListStartFailure(err); }

    std::vector<BirdSummary> Summary() const {
        std::vector<BirdSummary> summary = SummariseBirds(birds_);
        AddDeviceCounts(summary, DeviceSummaries());
        for (size_t i = 0; i < summary.size(); ++i) {
            summary[i].secondsHeldBack = diskGuard_.SecondsHeldBack(birds_[i]->Get());
            summary[i].activeHours = activeHours_.HoursOf(*birds_[i]);
            summary[i].secondsOutsideActiveHours = activeHours_.SecondsHeld(*birds_[i]);
        }
        return summary;
    }

    std::vector<DeviceSummary> DeviceSummaries() const {
        // One row per device: the input streams of one device (one per bird, unless it is
        // split) share its capture, so each sees its blocks and failed reads; a row takes the
        // most any of them saw.
        std::vector<DeviceSummary> summaries;
        for (const Device& device : devices_) {
            auto row = std::find_if(summaries.begin(), summaries.end(),
                                    [&](const DeviceSummary& s) { return s.name == device.name; });
            if (row == summaries.end()) {
                summaries.push_back(DeviceSummary{device.name, {}, 0, 0, 0, 0});
                row = summaries.end() - 1;
            }
            row->birds.insert(row->birds.end(), device.birds.begin(), device.birds.end());
            const InputDeliveryCounts& counts = *device.counts;
            const auto most = [](uint64_t& into, const std::atomic<uint64_t>& count) {
                into = std::max(into, count.load(std::memory_order_relaxed));
            };
            most(row->blocksReceived, counts.blocksReceived);
            most(row->readsFailed, counts.readsFailed);
            most(row->overruns, counts.overruns);
            most(row->blocksDroppedAtGate, counts.blocksDropped);
        }
        return summaries;
    }

  private:
    const HostBird* FindBird(const std::string& name) const {
        for (const auto& bird : birds_) {
            if (bird->Name() == name)
                return bird.get();
        }
        return nullptr;
    }

    // How long the start waits for the window to be on the screen.
    static constexpr int kWindowShowLimitMs = 2000;

    std::ostream& out_;
    NotificationLog log_;
    HostEngineControl engineControl_;
    PanelBoard board_;  // owns the panels: after the engine and the birds that use them
    PanelSnapshots snapshots_;
    bool windowClosed_ = false;
    RunLoop* loop_ = nullptr;
    BirdEngine engine_{IoModuleCatalogue::Instance()};
    std::vector<std::unique_ptr<HostBird>> birds_;  // destroyed before the engine
    RunSchedule schedule_;
    StorageWatch storageWatch_{log_};
    AudioWatch audioWatch_{log_};
    ActiveHoursWatch activeHours_;
    std::optional<StartWatch> startWatch_;

    // The input devices of the run, with their counts of lost audio.
    struct Device {
        std::string name;
        std::vector<std::string> birds;
        std::shared_ptr<const InputDeliveryCounts> counts;
    };
    DiskGuard diskGuard_;
    DropoutWatch dropoutWatch_{log_};
    std::vector<Device> devices_;
};

}  // namespace

int RunSession(const RunOptions& options, std::ostream& out, std::ostream& err) {
    // Ctrl-C and SIGTERM from here on end the run in order instead of killing the process
    // (unless the program caught them from its start already).
    std::optional<platform::StopSignals> ownSignals;
    if (options.signals == nullptr)
        ownSignals.emplace();
    const platform::StopSignals& signals = options.signals ? *options.signals : *ownSignals;

    Session session;
    SessionError error;
    auto bad = [&err](const SessionError& problem) {
        err << problem.Text() << "\n";
        return kBadSession;
    };
    // Everything is checked before anything is created: the session, its files and folders, the
    // outputs asked for and the birds' devices.
    if (!ParseSessionFile(options.sessionPath, session, error) || !CheckSession(session, error) ||
        !CheckSessionFiles(session, error))
        return bad(error);
    std::vector<std::string> inputs{options.sessionPath, session.taskStore};
    for (const SessionBird& bird : session.birds)
        inputs.push_back(bird.outputFilePath);
    for (const auto& [path, option] : {std::pair{&options.eventsPath, "--events"},
                                       std::pair{&options.summaryPath, "--summary"}}) {
        if (path->empty())
            continue;
        const std::string problem = OutputPathProblem(*path, inputs);
        if (!problem.empty())
            return bad({*path, 0, option, problem});
    }
    if (!options.eventsPath.empty() && !options.summaryPath.empty() &&
        SameFile(options.eventsPath, options.summaryPath))
        return bad({options.summaryPath, 0, "--summary", "is the events file too"});
    if (!options.snapshotsFolder.empty()) {
        const std::string problem = platform::FolderWriteProblem(options.snapshotsFolder);
        if (!problem.empty())
            return bad({options.snapshotsFolder, 0, "--snapshots", problem});
    }
    if (const std::string problem = GuiProblem(options.gui); !problem.empty())
        return bad({"warblex", 0, "--gui", problem});
    if (!session.taskStore.empty())
        platform::SetEnvironmentVariable(kTaskStoreVariable, session.taskStore);

    ModulesLoaded modules(IoModuleCatalogue::Instance(), options.moduleFolder);
    std::vector<BirdPlan> plans;
    if (!PlanBirds(session, plans, error))
        return bad(error);
    if (options.dryRun) {
        PrintDryRun(session, plans, options.clock != nullptr ? *options.clock : SystemWallClock(),
                    out);
        return kRunOk;
    }
    if (!CreateFolders(plans, options, error))
        return bad(error);

    std::ofstream events;
    if (!options.eventsPath.empty()) {
        events.open(options.eventsPath, std::ios::trunc);
        if (!events)
            return bad({options.eventsPath, 0, "--events", "cannot write the events file"});
    }

    const PanelApplication application(options.gui);
    SessionRun run(session, plans, options, out, options.eventsPath.empty() ? nullptr : &events);
    if (signals.Received()) {
        err << "warblex: stop requested (signal " << signals.LastSignal()
            << ") before the engine started; nothing was started.\n";
        return kEngineNotStarted;
    }
    if (!run.Start(signals)) {
        run.ListStartFailure(err);
        return kEngineNotStarted;
    }
    bool problems = false;
    for (const HostBird* bird : run.FailedInputs()) {
        err << "warblex: the input of bird \"" << ConsoleText(bird->Name())
            << "\" did not start; the bird records nothing.\n";
        problems = true;
    }
    if (run.EveryInputFailed())
        out << "No bird's input started; stopping.\n";
    else
        run.Run(options.seconds, signals);
    run.Stop();

    const std::vector<BirdSummary> summary = run.Summary();
    const std::vector<DeviceSummary> devices = run.DeviceSummaries();
    out << "\nSummary\n";
    PrintSummaryTable(out, summary);
    out << "\n";
    PrintDeviceTable(out, devices);
    out.flush();
    if (events.is_open()) {
        events.flush();
        if (!events) {
            err << "warblex: " << ConsoleText(options.eventsPath)
                << ": writing the events failed; events were lost.\n";
            problems = true;
        }
    }
    if (!options.summaryPath.empty()) {
        std::ostringstream json;
        WriteSummaryJson(json, summary, devices);
        if (!WriteSummaryFile(options.summaryPath, json.str(), err))
            problems = true;
    }
    return problems ? kRunWithErrors : kRunOk;
}

}  // namespace warblex::host

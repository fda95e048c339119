#include "host/session_run.h"

#include <fstream>
#include <memory>
#include <vector>

#include "birds/bird_settings.h"
#include "engine/bird_engine.h"
#include "host/device_resolver.h"
#include "host/host_bird.h"
#include "host/host_engine_control.h"
#include "host/module_loading.h"
#include "host/notification_log.h"
#include "host/run_loop.h"
#include "host/run_summary.h"
#include "host/schedule.h"
#include "host/session_checks.h"
#include "host/session_parser.h"
#include "host/storage_watch.h"
#include "iomodule/io_module_catalogue.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/signals.h"
#include "recording/file_naming.h"

namespace warblex::host {
namespace {

constexpr const char* kTaskStoreVariable = "WARBLEX_DAQMX_STORE";

// The bird's folder under a session folder: named after the bird, made safe the way recording
// file names are, so that no name leads out of the session's folder.
std::string BirdFolder(const std::string& sessionFolder, const std::string& birdName) {
    return sessionFolder + "/" + SafeFileNamePart(birdName);
}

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
        plan.tempPath = bird.tempPath.value_or(BirdFolder(session.tempFolder, bird.name));
        plan.completedPath =
            bird.completedPath.value_or(BirdFolder(session.completedFolder, bird.name));
        plans.push_back(plan);
    }
    return true;
}

bool CreateFolders(const std::vector<BirdPlan>& plans, SessionError& error) {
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

// The engine and birds of one run, and its end.
class SessionRun {
  public:
    SessionRun(const std::vector<BirdPlan>& plans, std::ostream& out, std::ostream* events)
        : out_(out), log_(out, events), engineControl_(log_) {
        engine_.SetControl(&engineControl_);
        for (const BirdPlan& plan : plans)
            birds_.push_back(std::make_unique<HostBird>(plan, log_));
        for (size_t i = 0; i < plans.size(); ++i) {
            const SessionBird& spec = *plans[i].spec;
            if (!spec.master.empty())
                birds_[i]->Follow(*FindBird(spec.master));
            storageWatch_.Watch(birds_[i]->Name(), birds_[i]->Get());
            schedule_.AddTrigger(birds_[i]->Get(), spec.triggerEvery);
            for (const DirectRecordSpan& span : spec.directRecord)
                schedule_.AddDirectRecordSpan(birds_[i]->Get(), span.on, span.off);
        }
    }
    ~SessionRun() { engine_.SetControl(nullptr); }

    // Starts the engine as the engine control does (a start followed by code 3 or 5).
    bool Start() {
        log_.StartClock();
        const bool started = engine_.Start();
        engine_.PostEngineEvent(started ? EngineEvent::Started : EngineEvent::NotStarted);
        DispatchPendingMessages();
        return started;
    }

    void Run(std::optional<double> seconds, const platform::StopSignals& signals) {
        RunLoop loop(log_, schedule_, signals, seconds);
        loop.SetIdleCheck([this] { storageWatch_.Check(); });
        if (loop.Run() == RunLoop::End::StopSignal)
            out_ << "Stop requested (signal " << signals.LastSignal() << "); stopping.\n";
        schedule_.EndDirectRecording();
    }

    // Stops the engine as the engine control does (a stop followed by code 4), then delivers
    // whatever the birds posted until then.
    void Stop() {
        engine_.Stop();
        engine_.PostEngineEvent(EngineEvent::Stopped);
        DispatchPendingMessages();
        storageWatch_.Check(/*final=*/true);
    }

    void ListStartFailure(std::ostream& err) const {
        err << "warblex: the engine did not start:\n";
        for (const NotificationLog::Entry& entry : log_.Entries()) {
            err << "  " << (entry.fromBird ? "bird \"" + entry.bird + "\"" : std::string("engine"))
                << " code " << entry.code << ": " << entry.text << "\n";
        }
    }

    std::vector<BirdSummary> Summary() const { return SummariseBirds(birds_); }

  private:
    const HostBird* FindBird(const std::string& name) const {
        for (const auto& bird : birds_) {
            if (bird->Name() == name)
                return bird.get();
        }
        return nullptr;
    }

    std::ostream& out_;
    NotificationLog log_;
    HostEngineControl engineControl_;
    BirdEngine engine_{IoModuleCatalogue::Instance()};
    std::vector<std::unique_ptr<HostBird>> birds_;  // destroyed before the engine
    RunSchedule schedule_;
    StorageWatch storageWatch_{log_};
};

}  // namespace

int RunSession(const RunOptions& options, std::ostream& out, std::ostream& err) {
    Session session;
    SessionError error;
    auto bad = [&err](const SessionError& problem) {
        err << problem.Text() << "\n";
        return kBadSession;
    };
    if (!ParseSessionFile(options.sessionPath, session, error) || !CheckSession(session, error))
        return bad(error);
    if (!session.taskStore.empty()) {
        if (!platform::FileExists(session.taskStore))
            return bad({session.file, 0, "TaskStore", "no such file: " + session.taskStore});
        platform::SetEnvironmentVariable(kTaskStoreVariable, session.taskStore);
    }

    ModulesLoaded modules(IoModuleCatalogue::Instance(), options.moduleFolder);
    std::vector<BirdPlan> plans;
    if (!PlanBirds(session, plans, error))
        return bad(error);

    std::ofstream events;
    if (!options.eventsPath.empty()) {
        events.open(options.eventsPath, std::ios::trunc);
        if (!events)
            return bad({options.eventsPath, 0, "", "cannot write the events file"});
    }
    std::ofstream summaryFile;
    if (!options.summaryPath.empty()) {
        summaryFile.open(options.summaryPath, std::ios::trunc);
        if (!summaryFile)
            return bad({options.summaryPath, 0, "", "cannot write the summary file"});
    }
    if (!CreateFolders(plans, error))
        return bad(error);

    // From here on Ctrl-C and SIGTERM end the run in order instead of killing the process.
    platform::StopSignals signals;
    SessionRun run(plans, out, options.eventsPath.empty() ? nullptr : &events);
    if (!run.Start()) {
        run.ListStartFailure(err);
        return kEngineNotStarted;
    }
    run.Run(options.seconds, signals);
    run.Stop();

    const std::vector<BirdSummary> summary = run.Summary();
    out << "\nSummary\n";
    PrintSummaryTable(out, summary);
    if (summaryFile.is_open()) {
        WriteSummaryJson(summaryFile, summary);
        summaryFile.flush();
    }
    return kRunOk;
}

}  // namespace warblex::host

// The one file that includes CLI11 (slow to compile): the commands and their options.
#include "host/command_line.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "host/demo_files.h"
#include "host/devices_listing.h"
#include "host/module_loading.h"
#include "host/recover_command.h"
#include "host/replay_command.h"
#include "host/session_run.h"
#include "iomodule/io_module_catalogue.h"
#include "platform/environment.h"
#include "platform/signals.h"

namespace warblex::host {
namespace {

// A number of seconds to run: more than 0 and finite ("nan" and "inf" parse as numbers).
const CLI::Validator kFiniteSeconds(
    [](std::string& text) {
        double seconds = 0;
        // The test for finite numbers cannot be dropped: "nan" converts, and nan <= 0 is false, so
        // it would pass as a duration.
        if (!CLI::detail::lexical_cast(text, seconds) || !std::isfinite(seconds) || seconds <= 0)
            return std::string("must be a number of seconds, more than 0: ") + text;
        // CLI11 takes an empty string from a validator as acceptance and any other text as the
        // error to show.
        return std::string();
    },
    "POSITIVE");

constexpr const char* kGuiHelp =
    "Show the birds' panels (waveform, lights, status lines) in a window; closing it stops the "
    "run as Ctrl-C does";

constexpr const char* kModulesHelp =
    "Folder holding the IO_Modules folder to load (default: the one beside warblex.ocx)";

int ListDevices(bool json, const std::string& moduleFolder, const std::string& store) {
    // Set before the modules are loaded, so that it is in place for whatever they read while
    // loading. Without --store the environment keeps the value it had.
    if (!store.empty())
        platform::SetEnvironmentVariable("WARBLEX_DAQMX_STORE", store);
    // Has to be a named local: a temporary would be destroyed at the end of this statement, before
    // the devices are listed.
    ModulesLoaded modules(IoModuleCatalogue::Instance(), moduleFolder);
    if (json)
        WriteDevicesJson(std::cout, IoModuleCatalogue::Instance());
    else
        PrintDeviceTable(std::cout, IoModuleCatalogue::Instance());
    return 0;
}

// Writes the demo's files and then takes the same way through RunSession as the run command, with
// the events and the summary placed in the demo's folder.
int RunDemo(std::optional<double> seconds, const std::string& folder,
            const std::string& moduleFolder, bool gui, const platform::StopSignals* signals) {
    DemoFiles files;
    std::string problem;
    // Without its files there is no session to run, so the demo ends here with the code for bad
    // input.
    if (!WriteDemoFiles(folder, files, problem)) {
        std::cerr << "warblex demo: " << problem << "\n";
        return kBadSession;
    }
    std::cout << "Demo session " << files.session << " (task store " << files.store << ")\n";
    RunOptions options;
    options.sessionPath = files.session;
    options.seconds = seconds;
    options.eventsPath = files.folder + "/events.jsonl";
    options.summaryPath = files.folder + "/summary.json";
    options.moduleFolder = moduleFolder;
    options.gui = gui;
    options.signals = signals;
    const int code = RunSession(options, std::cout, std::cerr);
    // The paths are shown only after a good run; otherwise the code of RunSession goes back to the
    // caller as it is.
    if (code == kRunOk) {
        std::cout << "\nKept recordings: " << files.folder << "/completed/<bird name>/\n"
                  << "Summary: " << options.summaryPath << "  Events: " << options.eventsPath
                  << "\n";
    }
    return code;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    // First of all, before anything slow (the command line, the IO modules): a closed output
    // must not kill a run, and a stop request to a run must never kill it either.
    platform::IgnoreBrokenPipe();
    // Optional because only run, demo and replay get one; devices and recover leave it empty. It
    // lives until this function returns, which is longer than the commands that are given its
    // address.
    std::optional<platform::StopSignals> stopSignals;
    // Looks at the raw argument since the parser has not run yet. A new command that should stop
    // in good order must be named here as well as below. The string_view makes this a comparison
    // of text, not of pointers.
    if (argc > 1 && (std::string_view(argv[1]) == "run" || std::string_view(argv[1]) == "demo" ||
                     std::string_view(argv[1]) == "replay"))
        stopSignals.emplace();

    CLI::App app{"warblex: records bird song from many birds at once, as a session describes."};
    // Exactly one command must be given, which is what allows the last return to run the demo
    // without asking.
    app.require_subcommand(1);

    // CLI11 keeps references to the variables given to its options and writes to them during
    // parse, so they are all locals of this function, and their first values are the defaults.
    bool json = false;
    std::string devicesModules;
    std::string store;
    CLI::App* devices = app.add_subcommand(
        "devices", "List the IO modules with their devices, formats and channels");
    devices->add_flag("--json", json, "Print JSON instead of a table");
    devices->add_option("--modules", devicesModules, kModulesHelp);
    devices->add_option("--store", store, "NI-DAQmx task store to use (sets WARBLEX_DAQMX_STORE)");

    RunOptions run;
    // Kept apart from run.seconds, which has to stay unset when the option is not given;
    // `secondsOption` tells the two cases apart after parsing.
    double runSeconds = 0;
    CLI::App* runCommand = app.add_subcommand(
        "run", "Run the birds of a session until the time is up, Ctrl-C or SIGTERM");
    runCommand->add_option("session", run.sessionPath, "Session file (TOML)")->required();
    CLI::Option* secondsOption = runCommand
                                     ->add_option("--seconds", runSeconds,
                                                  "Stop after this many seconds (default: run "
                                                  "until Ctrl-C or SIGTERM)")
                                     ->check(kFiniteSeconds);
    runCommand->add_option("--events", run.eventsPath,
                           "Write every notification as one JSON object per line to this file");
    runCommand->add_option("--summary", run.summaryPath,
                           "Write the summary of the run as JSON to this file");
    runCommand->add_option("--modules", run.moduleFolder, kModulesHelp);
    runCommand->add_flag("--gui", run.gui, kGuiHelp);
    // The option is kept in a variable so that --snapshot-every can require it.
    CLI::Option* snapshotsOption = runCommand->add_option(
        "--snapshots", run.snapshotsFolder,
        "Save every bird's panel as FOLDER/<bird name>.png, again and again (see "
        "--snapshot-every); works without --gui");
    // An interval without a folder to write to is refused while parsing, and so is one that is
    // zero, negative or not finite.
    runCommand
        ->add_option("--snapshot-every", run.snapshotEverySeconds,
                     "Seconds between snapshots (default 10)")
        ->check(kFiniteSeconds)
        ->needs(snapshotsOption);
    runCommand->footer(
        "Recording log: every finished recording, kept or discarded, gets one JSON line in\n"
        "recordings.jsonl of the bird's completed folder (a kept file that could not be moved:\n"
        "of its temporary folder); `warblex recover` adds lines for the files it repairs.\n"
        "Disk guard: while a folder a bird writes has less free space than the session's\n"
        "MinFreeMegabytes (default 200, 0 turns it off), the bird starts no new recording.\n"
        "Audio lost (failed reads, overruns, blocks dropped at the gate, blocks not written)\n"
        "is counted per bird and device in the summary.\n"
        "Active hours: a session's ActiveHours (clock times, or times from sunrise and sunset at\n"
        "its Location) limit when its birds may start recordings; --dry-run shows them for the\n"
        "coming days. See docs/session.md.");
    runCommand->add_flag("--dry-run", run.dryRun,
                         "Check the session and show each bird and its active hours for the "
                         "coming days; create and start nothing");

    // Unlike run, the demo has a time limit even when none is given, so it ends by itself.
    double demoSeconds = 20;
    std::string demoFolder = "warblex-demo";
    std::string demoModules;
    CLI::App* demo = app.add_subcommand(
        "demo", "Write a demo task store and session into a folder and run them");
    demo->add_option("--seconds", demoSeconds, "How long to run (default 20)")
        ->check(kFiniteSeconds);
    demo->add_option("--out", demoFolder, "Folder for the demo's files (default ./warblex-demo)");
    demo->add_option("--modules", demoModules, kModulesHelp);
    bool demoGui = false;
    demo->add_flag("--gui", demoGui, kGuiHelp);

    ReplayOptions replay;
    CLI::App* replayCommand = app.add_subcommand(
        "replay",
        "Play recorded WAV files through the birds of a session as fast as they go and show, per "
        "bird, what it would have kept and discarded, and where in the file");
    replayCommand->add_option("session", replay.sessionPath, "Session file (TOML)")->required();
    // Added after the session because positional arguments are filled in the order they are added:
    // in "warblex replay s.toml a.wav b.wav" the session is s.toml and the files are the other
    // two.
    replayCommand
        ->add_option("files", replay.files,
                     "WAV files (16-bit PCM, 44100 Hz); their channels go to the session's Active "
                     "birds in order, one each")
        ->required();
    replayCommand->add_option(
        "--keep", replay.keepFolder,
        "Write the recordings the birds would have kept into this folder, one folder per bird");
    replayCommand->add_option("--summary", replay.summaryPath,
                              "Write the recordings of every bird as JSON to this file");
    replayCommand->add_option("--modules", replay.moduleFolder, kModulesHelp);

    std::string recoverFolder;
    CLI::App* recover = app.add_subcommand(
        "recover", "Finish the recordings a killed run left in a folder (and its subfolders)");
    recover->add_option("folder", recoverFolder, "Folder to look in, e.g. a session's temp/")
        ->required();

    // CLI11 reports a request for help by throwing as well, so both cases arrive in the handler.
    // app.exit prints the text that belongs to the error and returns 0 for help: "run --help" ends
    // with 0, "run s.toml --seconds nan" with kBadSession.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help is a success; any other problem with the command line is bad input.
        return app.exit(error) == 0 ? 0 : kBadSession;
    }

    if (devices->parsed())
        return ListDevices(json, devicesModules, store);
    if (runCommand->parsed()) {
        // Asks whether the option was given, not what it holds: the 0 that `runSeconds` starts
        // with would otherwise be handed on as a time limit.
        if (secondsOption->count() > 0)
            run.seconds = runSeconds;
        // Whether there are signals was decided from argv[1], the command by the parser, so the
        // optional is tested before its address is taken.
        run.signals = stopSignals ? &*stopSignals : nullptr;
        return RunSession(run, std::cout, std::cerr);
    }
    if (recover->parsed())
        return RecoverRecordings(recoverFolder, std::cout, std::cerr);
    if (replayCommand->parsed()) {
        replay.signals = stopSignals ? &*stopSignals : nullptr;
        return RunReplay(replay, std::cout, std::cerr);
    }
    // Only demo is left at this point. Its plain number of seconds becomes an optional that is
    // set.
    return RunDemo(demoSeconds, demoFolder, demoModules, demoGui,
                   stopSignals ? &*stopSignals : nullptr);
}

}  // namespace warblex::host

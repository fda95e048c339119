// The birds' panels of a run: without a screen they are drawn offscreen and saved as PNG with
// --snapshots, the lights following the birds' notifications; a snapshot folder that cannot be
// written and a --gui without a display stop the run before it starts; and under Xvfb a real
// window shows the green light while a recording is open and, closed, ends the run as Ctrl-C
// does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "fixture_config.h"
#include "host_process.h"
#include "xwd_image.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

// A constant signal above the threshold and a cut-off longer than any run: the recording
// opened by the first block stays open until the stop. The scrolling waveform's pen is a dark
// green, so pure green on the screen is the lit recording light alone.
constexpr const char* kOpenRecordingSession = R"toml(
[[bird]]
Name = "Robin"
PeakThreshold = 1
PeakComparator = 1
RecordingCutOff = 60000
HighPassFilter = false
Visualization = 1
input = { module = "Fixture IO Module", device = "Mono In", channel = "ai0" }
)toml";

// Exact colours of the light strip: the lit green and red lights, and the dimmed green.
constexpr uint32_t kLitGreen = 0x00FF00;
constexpr uint32_t kDimmedGreen = 0x008000;
constexpr uint32_t kLitRed = 0xFF0000;
// A lit light shows about a hundred pixels of its colour (a disc of radius 6, less its glint).
constexpr size_t kLitLightPixels = 90;

// Without a screen of any kind: no display, no platform chosen by the caller.
const std::string kNoScreen = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";

class HostPanelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fixture::GoodModuleConfig config;
        config.pattern = "constant";
        config.amplitude = 1000;
        modules.InstallGood(config);
        session = work.Path() / "session.toml";
        WriteFile(session, kOpenRecordingSession);
    }

    std::string ModulesOption() const { return " --modules " + Quote(modules.Base()); }

    fixture::ModuleFolder modules;
    TempFolder work;
    fs::path session;
};

size_t CountColour(const QImage& image, uint32_t rgb) {
    size_t count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == rgb ? 1 : 0;
    }
    return count;
}

TEST_F(HostPanelsTest, SnapshotsWithoutAScreenShowTheLightsAsTheNotificationsSetThem) {
    const fs::path snapshots = work.Path() / "snapshots" / "today";
    const HostResult result =
        RunHost("run " + Quote(session) + " --seconds 1.5 --snapshots " + Quote(snapshots) +
                    " --snapshot-every 0.4" + ModulesOption(),
                work.Path(), kNoScreen);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.ErrLines().empty()) << result.err;
    EXPECT_NE(result.out.find("Summary"), std::string::npos);
    const QImage picture(QString::fromStdString((snapshots / "Robin.png").string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 200);
    EXPECT_GE(picture.height(), 100);
    // Notification 2 lit the green light; nothing clipped, so the red one is dimmed.
    EXPECT_GE(CountColour(picture, kLitGreen), kLitLightPixels);
    EXPECT_EQ(CountColour(picture, kDimmedGreen), 0u);
    EXPECT_EQ(CountColour(picture, kLitRed), 0u);
    // The only file in the folder: snapshots replace each other whole.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(snapshots))
        ++files;
    EXPECT_EQ(files, 1u);
}

struct BadFolderCase {
    const char* what;
    std::string folder;
};

TEST_F(HostPanelsTest, ASnapshotFolderThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    WriteFile(work.Path() / "a-file", "not a folder");
    const BadFolderCase cases[] = {
        {"a file", (work.Path() / "a-file").string()},
        {"below a file", (work.Path() / "a-file" / "snapshots").string()},
        {"a name too long", (work.Path() / std::string(300, 's')).string()},
    };
    for (const BadFolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const HostResult result = RunHost("run " + Quote(session) + " --seconds 1 --snapshots " +
                                              Quote(c.folder) + ModulesOption(),
                                          work.Path());
        EXPECT_EQ(result.exitCode, 2);
        ASSERT_EQ(result.ErrLines().size(), 1u) << result.err;
        EXPECT_NE(result.ErrLines()[0].find("--snapshots"), std::string::npos);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_FALSE(fs::exists(work.Path() / "temp"));
    }
}

TEST_F(HostPanelsTest, AWindowWithoutADisplayStopsTheRunBeforeItStarts) {
    const HostResult result = RunHost(
        "run " + Quote(session) + " --seconds 1 --gui" + ModulesOption(), work.Path(), kNoScreen);
    EXPECT_EQ(result.exitCode, 2);
    ASSERT_EQ(result.ErrLines().size(), 1u) << result.err;
    EXPECT_NE(result.ErrLines()[0].find("--gui"), std::string::npos);
    EXPECT_TRUE(result.out.empty()) << result.out;
}

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(HostPanelsTest, ARealWindowShowsTheGreenLightWhileRecordingAndClosingItEndsTheRun) {
    if (!OnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb): the real-window test "
                        "needs a virtual X server";
#if defined(__SANITIZE_THREAD__)
    // Qt's X11 platform and its threads are not instrumented; under the thread sanitizer the
    // window took longer than the test's 30 s to appear on a loaded machine. The panels' threads
    // are checked by the offscreen tests in this build, the real window in the others.
    GTEST_SKIP() << "the real-window test runs in the normal and address-sanitizer builds";
#endif
    // In the virtual screen: start the run, wait for its window, give the first blocks a
    // moment, take a screenshot of the whole screen, then close the window as a user would.
    // In the sanitizer builds, the X11 libraries' own faults are let be (those under Qt's X11
    // platform, and libxcb in the window closer): libxkbcommon-x11 hands strndup a string
    // shorter than the length it names (the strict string checks would stop the program),
    // libdbus keeps buffers until exit, and Qt's X11 and D-Bus threads synchronise in ways the
    // thread sanitizer cannot see (x11_leaks.supp, x11_races.supp).
    const fs::path script = work.Path() / "window.sh";
    WriteFile(script,
              "set -u\n"
              "export ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:strict_string_checks=0\"\n"
              "export LSAN_OPTIONS=\"${LSAN_OPTIONS:-}:suppressions=" +
                  std::string(X11_LEAK_SUPPRESSIONS) +
                  "\"\n"
                  "export TSAN_OPTIONS=\"${TSAN_OPTIONS:-} suppressions=" +
                  std::string(X11_RACE_SUPPRESSIONS) + "\"\n" + Quote(WARBLEX_PROGRAM) + " run " +
                  Quote(session) + " --gui --seconds 60" + ModulesOption() +
                  " >run.out 2>run.err &\n"
                  "run=$!\n"
                  "window=\n"
                  "for i in $(seq 300); do\n"
                  "  window=$(xdotool search --onlyvisible --pid $run --name '^warblex: ' "
                  "2>/dev/null | head -n 1)\n"
                  "  [ -n \"$window\" ] && break\n"
                  "  kill -0 $run 2>/dev/null || break\n"
                  "  sleep 0.1\n"
                  "done\n"
                  "sleep 1\n"
                  // Several pictures of the screen: on a loaded machine the first recording
                  // may open a little later.
                  "for i in 1 2 3 4 5 6 7 8; do xwd -root -silent >screen$i.xwd; sleep 0.5; "
                  "done\n"
                  "echo \"window: $window\"\n"
                  "if [ -n \"$window\" ]; then " +
                  Quote(CLOSE_WINDOW) +
                  " \"$window\"; echo \"closed: $?\"; else kill -INT $run; fi\n"
                  // A close the X server does not pass on must not hold the run for its whole
                  // minute: after 10 s it is stopped as Ctrl-C would, and the test says so.
                  "for i in $(seq 100); do kill -0 $run 2>/dev/null || break; sleep 0.1; done\n"
                  "if kill -0 $run 2>/dev/null; then echo 'close not delivered'; kill -INT $run; "
                  "fi\n"
                  "wait $run\n"
                  "echo $? >run.rc\n");
    // xvfb-run -a takes the first display number without a lock file, from the one given on,
    // and two of them started at once can take the same: runs of this test take turns (flock),
    // each starting from a number of its own.
    const std::string command = "cd " + Quote(work.Path()) + " && env -u QT_QPA_PLATFORM flock " +
                                Quote(fs::temp_directory_path() / "warblex-xvfb-run.lock") +
                                " xvfb-run -a -n " + std::to_string(100 + getpid() % 800) +
                                " -s '-screen 0 1024x768x24' sh window.sh >xvfb.out 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(work.Path() / "xvfb.out");

    // One of the pictures shows the green light lit (a recording is open), and neither a
    // dimmed green light nor a lit red one.
    bool litSeen = false;
    std::string seen;
    for (int i = 1; i <= 8 && !litSeen; ++i) {
        XwdImage screen;
        std::string problem;
        const fs::path picture = work.Path() / ("screen" + std::to_string(i) + ".xwd");
        ASSERT_TRUE(ReadXwd(picture.string(), screen, problem)) << problem;
        litSeen = screen.Count(kLitGreen) >= kLitLightPixels && screen.Count(kDimmedGreen) == 0 &&
                  screen.Count(kLitRed) == 0;
        seen += " [" + std::to_string(screen.Count(kLitGreen)) + " lit green, " +
                std::to_string(screen.Count(kDimmedGreen)) + " dimmed green, " +
                std::to_string(screen.Count(kLitRed)) + " lit red]";
    }
    EXPECT_TRUE(litSeen) << seen;

    // Closed, the window ends the run as Ctrl-C does: the stop, the summary, exit code 0.
    EXPECT_EQ(ReadFile(work.Path() / "run.rc"), "0\n") << ReadFile(work.Path() / "run.err");
    SCOPED_TRACE(ReadFile(work.Path() / "xvfb.out"));
    const std::string out = ReadFile(work.Path() / "run.out");
    if (ReadFile(work.Path() / "xvfb.out").find("close not delivered") == std::string::npos) {
        EXPECT_NE(out.find("Window closed; stopping."), std::string::npos) << out;
    } else {
        // Seen on a freshly installed machine: the window's close message never reached the
        // program. The run was stopped by a signal instead; it must still have stopped cleanly.
        std::cerr << "warning: the X server did not deliver the window's close; the run was "
                     "stopped by SIGINT instead\n";
        EXPECT_NE(out.find("Stop requested"), std::string::npos) << out;
    }
    EXPECT_NE(out.find("The engine has been stopped."), std::string::npos) << out;
    EXPECT_NE(out.find("\nSummary\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Robin"), std::string::npos);
}

}  // namespace
}  // namespace hosttest

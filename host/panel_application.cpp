/*
 * Sets up Qt for a run with or without a screen. GuiProblem can be asked beforehand whether a
 * window is possible; PanelApplication then makes the QApplication, unless the process already has
 * one.
 */
#include "host/panel_application.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/environment.h"

namespace warblex::host {
namespace {

// QApplication keeps references to these for its whole life.
int applicationArgc = 1;
char applicationName[] = "warblex";
char* applicationArgv[] = {applicationName, nullptr};

// A variable set to an empty text counts as unset.
bool Unset(const char* variable) {
    const char* value = std::getenv(variable);
    return value == nullptr || *value == '\0';
}

void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "warblex: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

std::string GuiProblem(bool gui) {
    // A platform named in QT_QPA_PLATFORM is taken as chosen, and no display is looked for.
    if (!gui || !Unset("QT_QPA_PLATFORM"))
        return std::string();
    if (Unset("DISPLAY") && Unset("WAYLAND_DISPLAY"))
        return "there is no display to open the window on (DISPLAY is not set)";
    return std::string();
}

PanelApplication::PanelApplication(bool gui) {
    if (QApplication::instance() != nullptr)
        return;
    // Qt reads the platform while QApplication is being built, so this must come before it, as
    // must the handler if it is to catch messages from the startup.
    if (!gui)
        platform::SetEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QtMessage);
    application_ = std::make_unique<QApplication>(applicationArgc, applicationArgv);
}

PanelApplication::~PanelApplication() = default;

}  // namespace warblex::host

/*
 * Builds one bird from its plan and ties it to its control and panel. The constructor attaches
 * both before it passes on any setting, then copies the settings, folders and devices into the
 * bird. The destructor detaches both again while they still exist.
 */
#include "host/host_bird.h"

#include "birds/bird_settings.h"
#include "pages/bird_panel.h"

namespace warblex::host {

HostBird::HostBird(const BirdPlan& plan, NotificationLog& log, pages::CwbBirdPanel* panel)
    : name_(plan.spec->name), panel_(panel), control_(plan.spec->name, log, panel) {
    const SessionBird& spec = *plan.spec;
    bird_.SetControl(&control_);
    if (panel_ != nullptr) {
        panel_->SetBirdName(spec.name);
        bird_.SetPanel(panel_);
    }
    bird_.SetStringValue(StringValueId::Name, spec.name);
    bird_.SetLongValue(LongValueId::Mode, spec.mode);
    for (const LongSetting& setting : spec.longs)
        bird_.SetLongValue(setting.id, setting.value);
    for (const FloatSetting& setting : spec.floats)
        bird_.SetFloatValue(setting.id, setting.value);
    bird_.SetStringValue(StringValueId::TempPath, plan.tempPath);
    bird_.SetStringValue(StringValueId::CompletedPath, plan.completedPath);
    if (!spec.outputFilePath.empty())
        bird_.SetStringValue(StringValueId::OutputFilePath, spec.outputFilePath);
    // The devices were resolved before this point, so they are copied straight into the bird's
    // selections. Without an output in the plan, the bird's output selection is left as it was.
    plan.input.ApplyTo(bird_.Settings().Input());
    if (plan.output)
        plan.output->ApplyTo(bird_.Settings().Output());
}

HostBird::~HostBird() {
    bird_.SetPanel(nullptr);
    bird_.SetControl(nullptr);
}

// The link is the master's identity, not its name, so the master must already be built when this
// is called.
void HostBird::Follow(const HostBird& master) {
    bird_.SetStringValue(StringValueId::MasterIdentity, master.bird_.Identity());
}

}  // namespace warblex::host

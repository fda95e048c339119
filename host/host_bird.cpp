#include "host/host_bird.h"

#include "birds/bird_settings.h"

namespace warblex::host {

HostBird::HostBird(const BirdPlan& plan, NotificationLog& log)
    : name_(plan.spec->name), control_(plan.spec->name, log) {
    const SessionBird& spec = *plan.spec;
    bird_.SetControl(&control_);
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
    plan.input.ApplyTo(bird_.Settings().Input());
    if (plan.output)
        plan.output->ApplyTo(bird_.Settings().Output());
}

HostBird::~HostBird() {
    bird_.SetControl(nullptr);
}

void HostBird::Follow(const HostBird& master) {
    bird_.SetStringValue(StringValueId::MasterIdentity, master.bird_.Identity());
}

}  // namespace warblex::host

/*
 * Ties a bird's stored settings to whatever is live around it: the panel, the control and the two
 * streams. The long and float setters first push the new value to the live object and store it
 * last, while the string setter stores first and passes on what the settings then hold. Each link
 * may be null, and a missing one skips the live effect but not the storing. Construction and
 * destruction enter the bird in the registry and take it out.
 */
#include "birds/bird.h"

#include "birds/bird_registry.h"
#include "iomodule/io_stream.h"

namespace warblex {
namespace {

// The stream operations' channel argument that means every channel.
constexpr int16_t kAllChannels = -1;

}  // namespace

Bird::Bird() {
    BirdRegistry::Instance().Add(this);
}

Bird::~Bird() {
    // Runs before the members are destroyed, so an observer told of the leaving bird can still
    // read its settings.
    BirdRegistry::Instance().Remove(this);
}

void Bird::SetLongValue(int32_t id, int32_t value) {
    BirdPanelLink* panel = Panel();
    if (panel != nullptr && IsRunning()) {
        switch (id) {
            case LongValueId::DisplayWhenMonitoring:
            case LongValueId::DisplayWhenRecording:
                // The value is not stored yet, so it is passed directly; the other half of the
                // pair comes from the settings.
                panel->ShowDisplay(value, settings_.Visualization());
                break;
            case LongValueId::Visualization: {
                const int32_t mode = settings_.HasMode(BirdMode::MonitorOnly)
                                         ? settings_.DisplayWhenMonitoring()
                                         : settings_.DisplayWhenRecording();
                panel->ShowDisplay(mode, value);
                break;
            }
            case LongValueId::SamplesPerPixel:
                panel->ForwardToDisplay(LongValueId::SamplesPerPixel, value);
                break;
            default:
                break;
        }
    }
    if (outputStream_ != nullptr) {
        if (id == LongValueId::OutputPan)
            outputStream_->SetPan(kAllChannels, value);
        if (id == LongValueId::OutputVolume)
            outputStream_->SetVolume(kAllChannels, value);
    }
    settings_.SetLongValue(id, value);
}

void Bird::SetStringValue(int32_t id, const std::string& text) {
    // Must come before the calls below, which read the path and name back from the settings.
    settings_.SetStringValue(id, text);
    if (id == StringValueId::OutputFilePath && outputStream_ != nullptr) {
        outputStream_->SetSoundFile(settings_.Output().filePath);
    }
    if (id == StringValueId::Name) {
        if (BirdPanelLink* panel = Panel())
            panel->SetBirdName(settings_.Name());
    }
}

void Bird::SetFloatValue(int32_t id, float value) {
    if (id == FloatValueId::InputGain && inputStream_ != nullptr) {
        inputStream_->SetGain(kAllChannels, value);
    }
    settings_.SetFloatValue(id, value);
}

DisplayLink* Bird::GetDisplayLink() const {
    BirdPanelLink* panel = Panel();
    return panel != nullptr ? panel->GetDisplayLink() : nullptr;
}

void Bird::ClearStatus() {
    BirdControlLink* control = Control();
    // The control and its lines are tested separately, because a control can be there while its
    // lines are still null.
    BirdStatusLines* lines = control != nullptr ? control->StatusLines() : nullptr;
    if (lines != nullptr)
        lines->ClearStatusLines();
}

void Bird::AddStatus(const std::string& text, bool newLine) {
    BirdControlLink* control = Control();
    BirdStatusLines* lines = control != nullptr ? control->StatusLines() : nullptr;
    if (lines != nullptr)
        lines->AddStatusLine(text, newLine);
}

void Bird::ShowStatusView() {
    if (BirdPanelLink* panel = Panel())
        panel->ShowDisplay(DisplayMode::StatusText, 0);
}

void Bird::ShowDisplays(bool on) {
    BirdPanelLink* panel = Panel();
    if (panel == nullptr)
        return;
    if (!on) {
        panel->ShowDisplay(DisplayMode::None, VisualizationKind::None);
        return;
    }
    const int32_t mode = settings_.HasMode(BirdMode::MonitorOnly)
                             ? settings_.DisplayWhenMonitoring()
                             : settings_.DisplayWhenRecording();
    panel->ShowDisplay(mode, settings_.Visualization());
    panel->ForwardToDisplay(LongValueId::SamplesPerPixel, settings_.SamplesPerPixel());
}

void Bird::StopRunning() {
    // Cleared first, so IsRunning() is already false while the listeners are detached, and a later
    // SetLongValue leaves the panel alone.
    inputStream_ = nullptr;
    settings_.DetachAllListeners();
}

void Bird::TriggerSound() {
    // The null test comes first and keeps Trigger from being called without a stream.
    if (outputStream_ == nullptr || outputStream_->Trigger(1) != IoOk) {
        PostBirdEvent(BirdEvent::SoundCompleted);
    }
}

void Bird::PostBirdEvent(BirdEvent code) const {
    // The qualifier is needed: inside the class the plain name finds this one-argument member,
    // which hides the free function.
    warblex::PostBirdEvent(Control(), code);
}

}  // namespace warblex

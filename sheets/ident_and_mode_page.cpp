/*
 * Edits a bird's identity, name, mode bits, master and pre-buffer length, writing each change to
 * the bird from the control's own handler. OnInitDialog attaches the controls first, then loads
 * them from the settings under a Loading guard. The master list is tied to masterIdentities_ by
 * item data: FillMasterList builds both together, and the selection handler turns an item back
 * into an identity. The Slave box decides whether that list is enabled, both at opening and on
 * each click.
 */
#include "sheets/ident_and_mode_page.h"

#include "birds/bird.h"
#include "birds/bird_registry.h"

namespace warblex {

using dialogs::Notification;

namespace {

dialogs::DialogTemplate IdentAndModeTemplate() {
    using Page = CWB_PPAGE_IdentAndMode;
    return PageTemplate(
        "Identification and Mode",
        {
            GroupBoxAt("Identification", {5, 1, 180, 62}),
            TextAt("ID", {10, 10, 8, 8}),
            EditAt(Page::kIdentityEdit, {10, 20, 170, 13}),
            TextAt("Name", {10, 35, 20, 8}),
            EditAt(Page::kNameEdit, {10, 46, 170, 13}),
            GroupBoxAt("State/Modes", {190, 1, 95, 62}),
            CheckBoxAt(Page::kActiveCheck, "Active", {200, 15, 36, 10}),
            CheckBoxAt(Page::kMonitorOnlyCheck, "Monitor Only", {200, 25, 55, 10}),
            CheckBoxAt(Page::kDirectRecordingCheck, "Direct Recording", {200, 35, 69, 10}),
            CheckBoxAt(Page::kSlaveCheck, "Slave", {200, 45, 34, 10}),
            GroupBoxAt("Master", {5, 68, 180, 30}),
            DropDownListAt(Page::kMasterList, {10, 79, 170, 85}),
            GroupBoxAt("Pre-Buffer (samples to pre-record)", {5, 101, 180, 40}),
            TrackbarAt(Page::kPreBufferSlider, {10, 116, 115, 17}, /*ticksAbove=*/true),
            EditAt(Page::kPreBufferEdit, {130, 116, 50, 15}),
        });
}

}  // namespace

CWB_PPAGE_IdentAndMode::CWB_PPAGE_IdentAndMode(dialogs::DialogServices& services, Bird& bird,
                                               BirdRegistry& registry)
    : BirdPage(IdentAndModeTemplate(), services, bird), registry_(registry) {
    OnChange(kIdentityEdit, Notification::EditChange,
             [this] { bird_.SetStringValue(StringValueId::Identity, identity_.GetWindowText()); });
    OnChange(kNameEdit, Notification::EditChange,
             [this] { bird_.SetStringValue(StringValueId::Name, name_.GetWindowText()); });
    OnChange(kActiveCheck, Notification::Clicked,
             [this] { WriteModeBit(kActiveCheck, BirdMode::Active); });
    OnChange(kMonitorOnlyCheck, Notification::Clicked,
             [this] { WriteModeBit(kMonitorOnlyCheck, BirdMode::MonitorOnly); });
    OnChange(kDirectRecordingCheck, Notification::Clicked,
             [this] { WriteModeBit(kDirectRecordingCheck, BirdMode::DirectRecording); });
    OnChange(kSlaveCheck, Notification::Clicked, [this] {
        // The guard spans both the mode write and the enabling of the list, so anything either
        // step sets off on this page counts as loading.
        const Loading loading(*this);
        WriteModeBit(kSlaveCheck, BirdMode::Slave);
        // The master list follows the box at once. It was filled at opening even for a bird that
        // is not a slave, so it only needs enabling here.
        masters_.EnableWindow(slave_.GetCheck());
    });
    OnChange(kMasterList, Notification::SelectionChange, [this] {
        // A negative result means that no item is selected, and the stored master is then kept.
        const int item = masters_.GetCurSel();
        if (item < 0)
            return;
        const uintptr_t index = masters_.GetItemData(item);
        // The item data is an index into masterIdentities_, not a pointer. The bounds check keeps
        // the lookup inside the vector even if the list returns an error value, which is huge as
        // an unsigned number.
        if (index < masterIdentities_.size())
            bird_.SetStringValue(StringValueId::MasterIdentity, masterIdentities_[index]);
    });
    OnChange(kPreBufferEdit, Notification::EditChange, [this] {
        bird_.SetLongValue(LongValueId::PreBufferSamples,
                           dialogs::ReadInteger(preBuffer_.GetWindowText()));
    });
}

bool CWB_PPAGE_IdentAndMode::OnInitDialog() {
    // The members must be attached before anything below uses them: FillMasterList already adds
    // items through masters_, and the handlers read the edits through identity_, name_ and
    // preBuffer_.
    identity_.SubclassDlgItem(kIdentityEdit, *this);
    name_.SubclassDlgItem(kNameEdit, *this);
    active_.SubclassDlgItem(kActiveCheck, *this);
    monitorOnly_.SubclassDlgItem(kMonitorOnlyCheck, *this);
    directRecording_.SubclassDlgItem(kDirectRecordingCheck, *this);
    slave_.SubclassDlgItem(kSlaveCheck, *this);
    masters_.SubclassDlgItem(kMasterList, *this);
    preBufferSlider_.SubclassDlgItem(kPreBufferSlider, *this);
    preBuffer_.SubclassDlgItem(kPreBufferEdit, *this);

    // Setting the text of an edit raises the same change notification as typing, so the guard has
    // to be in place before the first control is filled.
    const Loading loading(*this);
    FillMasterList();
    identity_.SetWindowText(bird_.GetStringValue(StringValueId::Identity));
    name_.SetWindowText(bird_.GetStringValue(StringValueId::Name));
    // The mode is one integer with a bit per box. Each test compares with zero so that any bit
    // position yields a plain true or false.
    const int32_t mode = bird_.GetLongValue(LongValueId::Mode);
    active_.SetCheck((mode & BirdMode::Active) != 0);
    monitorOnly_.SetCheck((mode & BirdMode::MonitorOnly) != 0);
    directRecording_.SetCheck((mode & BirdMode::DirectRecording) != 0);
    slave_.SetCheck((mode & BirdMode::Slave) != 0);
    preBuffer_.LinkSlider(*this, kPreBufferSlider);
    preBuffer_.SetIntRange(0, kMaxPreBufferSamples, 10);
    preBuffer_.SetIntValue(bird_.GetLongValue(LongValueId::PreBufferSamples));
    return true;
}

void CWB_PPAGE_IdentAndMode::FillMasterList() {
    const std::string masterIdentity = bird_.GetStringValue(StringValueId::MasterIdentity);
    int match = -1;
    // Only the vector is emptied, not the combo box. A second call on the same window would add
    // items beside the old ones, whose indexes would then refer to the new vector.
    masterIdentities_.clear();
    for (Bird* other : registry_.ListAll()) {
        if (other == &bird_)
            continue;
        const int item = masters_.AddString(other->GetStringValue(StringValueId::Name));
        // The vector's size before the push is the index this identity is about to get, so the
        // push has to come after this line. If the registry lists A, this bird and B, then A gets
        // 0 and B gets 1, as the skipped bird takes no index.
        masters_.SetItemData(item, masterIdentities_.size());
        const std::string identity = other->GetStringValue(StringValueId::Identity);
        if (identity == masterIdentity)
            match = item;  // a later bird with the same identity wins
        masterIdentities_.push_back(identity);
    }
    // A bird that is not a slave gets a disabled list with nothing selected. A slave whose master
    // is not among the listed birds keeps an enabled list without a selection.
    if ((bird_.GetLongValue(LongValueId::Mode) & BirdMode::Slave) == 0) {
        masters_.EnableWindow(false);
    } else if (match >= 0) {
        masters_.SetCurSel(match);
    }
}

void CWB_PPAGE_IdentAndMode::WriteModeBit(int id, int32_t bit) {
    BirdSettings& settings = bird_.Settings();
    // The current mode is read afresh and only one bit is altered, so bits belonging to other
    // boxes, or to no box here, survive. With mode 5, ticking a box for bit 2 gives 7, and
    // clearing bit 4 gives 1.
    const int32_t mode = settings.Mode();
    settings.WriteModeDirectly(IsDlgButtonChecked(id) ? (mode | bit) : (mode & ~bit));
}

}  // namespace warblex

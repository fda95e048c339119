/*
 * Passes reads and writes of values along a doubly linked chain of listeners and keeps no values
 * itself. A get hands its start value to a Run function, which calls the hook on the head; the
 * default hook calls the same hook on the next element, so a call travels by nested calls, not by
 * a loop in the store. The get hooks share one variable by reference, so the last write to it is
 * the answer. Only attaching and detaching change the links.
 */
#include "birds/settings_store.h"

namespace warblex {

void SettingsListener::OnGetLong(SettingsStore& store, int32_t id, int32_t& value) {
    if (next_ != nullptr)
        next_->OnGetLong(store, id, value);
}

void SettingsListener::OnGetString(SettingsStore& store, int32_t id, std::string& value) {
    if (next_ != nullptr)
        next_->OnGetString(store, id, value);
}

void SettingsListener::OnGetFloat(SettingsStore& store, int32_t id, float& value) {
    if (next_ != nullptr)
        next_->OnGetFloat(store, id, value);
}

void SettingsListener::OnSetLong(SettingsStore& store, int32_t id, int32_t value) {
    if (next_ != nullptr)
        next_->OnSetLong(store, id, value);
}

void SettingsListener::OnSetString(SettingsStore& store, int32_t id, const std::string& value) {
    if (next_ != nullptr)
        next_->OnSetString(store, id, value);
}

void SettingsListener::OnSetFloat(SettingsStore& store, int32_t id, float value) {
    if (next_ != nullptr)
        next_->OnSetFloat(store, id, value);
}

void SettingsListener::OnDetach(SettingsStore&) {}

void SettingsListener::OnAttach(SettingsStore&) {}

int32_t SettingsStore::GetLongValue(int32_t id) {
    return RunGetLong(id, -1);
}

std::string SettingsStore::GetStringValue(int32_t id) {
    return RunGetString(id, std::string());
}

float SettingsStore::GetFloatValue(int32_t id) {
    return RunGetFloat(id, 0.0f);
}

void SettingsStore::SetLongValue(int32_t id, int32_t value) {
    RunSetLong(id, value);
}

void SettingsStore::SetStringValue(int32_t id, const std::string& text) {
    RunSetString(id, text);
}

void SettingsStore::SetFloatValue(int32_t id, float value) {
    RunSetFloat(id, value);
}

void SettingsStore::AttachListener(SettingsListener* listener) {
    if (listener == nullptr)
        return;
    // A listener has a single pair of links, so it can sit in one chain at a time. Adding the tail
    // a second time would make its next_ point to itself, and a hook would then recurse without
    // end.
    for (SettingsListener* l = head_; l != nullptr; l = l->next_) {
        if (l == listener)
            return;
    }
    listener->previous_ = tail_;
    listener->next_ = nullptr;
    if (tail_ != nullptr) {
        tail_->next_ = listener;
    } else {
        head_ = listener;
    }
    tail_ = listener;
    // Told last, when the links are complete, so that the hook can already use the store as a
    // member of its chain.
    listener->OnAttach(*this);
}

void SettingsStore::DetachAllListeners() {
    SettingsListener* listener = head_;
    // Emptied before the first OnDetach: a hook that uses the store then meets an empty chain, and
    // one that attaches its listener again starts a new chain, apart from the one walked here.
    head_ = nullptr;
    tail_ = nullptr;
    while (listener != nullptr) {
        // Taken before OnDetach, and the links cleared, so that a listener may be attached to a
        // chain again (or destroyed) as soon as it has been told.
        SettingsListener* next = listener->next_;
        listener->previous_ = nullptr;
        listener->next_ = nullptr;
        listener->OnDetach(*this);
        listener = next;
    }
}

int32_t SettingsStore::RunGetLong(int32_t id, int32_t value) {
    // The hooks change this function's own copy. From a start of -1, a listener that writes 3
    // makes the call return 3 unless a later write replaces it; without listeners -1 comes back.
    if (head_ != nullptr)
        head_->OnGetLong(*this, id, value);
    return value;
}

std::string SettingsStore::RunGetString(int32_t id, std::string value) {
    if (head_ != nullptr)
        head_->OnGetString(*this, id, value);
    return value;
}

float SettingsStore::RunGetFloat(int32_t id, float value) {
    if (head_ != nullptr)
        head_->OnGetFloat(*this, id, value);
    return value;
}

void SettingsStore::RunSetLong(int32_t id, int32_t value) {
    if (head_ != nullptr)
        head_->OnSetLong(*this, id, value);
}

void SettingsStore::RunSetString(int32_t id, const std::string& text) {
    if (head_ != nullptr)
        head_->OnSetString(*this, id, text);
}

void SettingsStore::RunSetFloat(int32_t id, float value) {
    if (head_ != nullptr)
        head_->OnSetFloat(*this, id, value);
}

}  // namespace warblex

#pragma once

#include <cstdint>
#include <string>

namespace warblex {

class SettingsStore;

// One element of a settings store's listener chain.
//
// The store calls a hook on the head of its chain only; every hook does its own work, if any,
// and then passes the same call on to the next element (the defaults below do nothing but pass
// it on). A listener therefore overrides only the hooks and IDs it cares about and still ends
// every override by calling the base version, e.g.
//
//     void OnSetLong(SettingsStore& store, int32_t id, int32_t value) override {
//         if (id == LongValueId::PeakThreshold) threshold_.store(value, std::memory_order_relaxed);
//         SettingsListener::OnSetLong(store, id, value);
//     }
//
// A get hook may change the value it is handed; the store answers what the whole chain leaves.
// Every set reaches every listener, including sets of IDs the store itself ignores.
//
// Threads: all hooks run on the thread that calls the store, which is the host's thread. A
// listener that hands a value to an audio thread publishes it through a std::atomic.
//
// The store never owns its listeners; a listener must be detached (DetachAllListeners) before it
// is destroyed.
class SettingsListener {
  public:
    SettingsListener() = default;
    virtual ~SettingsListener() = default;
    SettingsListener(const SettingsListener&) = delete;
    SettingsListener& operator=(const SettingsListener&) = delete;

    virtual void OnGetLong(SettingsStore& store, int32_t id, int32_t& value);
    virtual void OnGetString(SettingsStore& store, int32_t id, std::string& value);
    virtual void OnGetFloat(SettingsStore& store, int32_t id, float& value);
    virtual void OnSetLong(SettingsStore& store, int32_t id, int32_t value);
    virtual void OnSetString(SettingsStore& store, int32_t id, const std::string& value);
    virtual void OnSetFloat(SettingsStore& store, int32_t id, float value);
    // Called once when the listener leaves the chain (DetachAllListeners); nothing by default.
    virtual void OnDetach(SettingsStore& store);
    // Called once right after the listener joined the chain; nothing by default.
    virtual void OnAttach(SettingsStore& store);

    SettingsListener* Previous() const { return previous_; }
    SettingsListener* Next() const { return next_; }

  private:
    friend class SettingsStore;
    SettingsListener* previous_ = nullptr;
    SettingsListener* next_ = nullptr;
};

// A store of values addressed by (type, integer ID), with a chain of listeners.
//
// The base stores nothing: its gets start from the "nothing here" answer (-1, "" or 0.0), run
// the chain and answer what the chain leaves; its sets only run the chain. Derived stores
// (BirdSettings) store the IDs they know first and then run the chain the same way.
//
// No ID, value or text makes an operation fail: an ID nobody knows is answered -1, "" or 0.0
// (unless a listener answers it) and a set of it stores nothing.
//
// Threads: the store has no lock; use it from the host's thread only.
class SettingsStore {
  public:
    SettingsStore() = default;
    virtual ~SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    virtual int32_t GetLongValue(int32_t id);
    virtual std::string GetStringValue(int32_t id);
    virtual float GetFloatValue(int32_t id);
    virtual void SetLongValue(int32_t id, int32_t value);
    virtual void SetStringValue(int32_t id, const std::string& text);
    virtual void SetFloatValue(int32_t id, float value);

    // Appends the listener at the tail and calls its OnAttach. A null listener, or one already
    // in this chain, is ignored.
    void AttachListener(SettingsListener* listener);
    // Calls OnDetach on every listener from head to tail and empties the chain.
    void DetachAllListeners();

    SettingsListener* FirstListener() const { return head_; }
    SettingsListener* LastListener() const { return tail_; }

  protected:
    // Run the matching hook on the chain, starting at its head.
    int32_t RunGetLong(int32_t id, int32_t value);
    std::string RunGetString(int32_t id, std::string value);
    float RunGetFloat(int32_t id, float value);
    void RunSetLong(int32_t id, int32_t value);
    void RunSetString(int32_t id, const std::string& text);
    void RunSetFloat(int32_t id, float value);

  private:
    SettingsListener* head_ = nullptr;
    SettingsListener* tail_ = nullptr;
};

}  // namespace warblex

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/dispatch.h"

namespace platform {

inline constexpr Guid kIidConnectionPointContainer =
    GuidLiteral("B196B284-BAB4-101A-B69C-00AA00341D07");

// An object that fires events: a host attaches a sink (its own Dispatch object) to one of the
// object's event interfaces and receives each event as a call of the sink's Invoke with the
// event's dispatch id. This folds the component model's connection points into one interface.
class ConnectionPointContainer : public Unknown {
  public:
    // Attaches `sink` (the object keeps a reference) to the event interface `eventIid`; the
    // cookie names the attachment. kNoInterface for an interface the object does not fire,
    // kPointer for a null sink or cookie.
    virtual HResult Advise(const Guid& eventIid, Dispatch* sink, uint32_t* cookie) = 0;
    // Detaches and releases the sink; kInvalidArgument for a cookie that names no attachment.
    virtual HResult Unadvise(const Guid& eventIid, uint32_t cookie) = 0;

  protected:
    ~ConnectionPointContainer() = default;
};

// The sinks attached to one event interface of an object. Owner's thread only.
class EventSinks {
  public:
    EventSinks() = default;
    ~EventSinks() { Clear(); }
    EventSinks(const EventSinks&) = delete;
    EventSinks& operator=(const EventSinks&) = delete;

    HResult Advise(Dispatch* sink, uint32_t* cookie);
    HResult Unadvise(uint32_t cookie);
    // Calls every attached sink, in the order they were attached, as a method with dispatch id
    // `id` and `arguments`; what a sink answers is ignored. A sink may attach or detach sinks
    // while it is called: the calls go to the sinks attached when the event began, each kept
    // alive for its call.
    void Fire(DispId id, std::span<const Variant> arguments);
    // Releases every sink.
    void Clear();
    size_t Count() const { return sinks_.size(); }

  private:
    struct Attachment {
        uint32_t cookie;
        ComPtr<Dispatch> sink;
    };
    std::vector<Attachment> sinks_;
    uint32_t nextCookie_ = 1;
};

}  // namespace platform

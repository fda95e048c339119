/*
 * Keeps a list of event sinks, each under a cookie from a rising counter, and calls them in
 * attachment order. Calls run over a copy of the list, and removals take a sink off the list
 * before releasing it, so a sink that calls back in finds the list consistent.
 */
#include "platform/event_sinks.h"

#include <algorithm>

namespace platform {

HResult EventSinks::Advise(Dispatch* sink, uint32_t* cookie) {
    if (sink == nullptr || cookie == nullptr)
        return kPointer;
    *cookie = nextCookie_++;
    sinks_.push_back(Attachment{*cookie, ComPtr<Dispatch>::Share(sink)});
    return kOk;
}

HResult EventSinks::Unadvise(uint32_t cookie) {
    auto found = std::find_if(sinks_.begin(), sinks_.end(),
                              [cookie](const Attachment& a) { return a.cookie == cookie; });
    if (found == sinks_.end())
        return kInvalidArgument;
    ComPtr<Dispatch> released = std::move(found->sink);
    sinks_.erase(found);
    return kOk;  // `released` lets go after the list no longer names it
}

void EventSinks::Fire(DispId id, std::span<const Variant> arguments) {
    std::vector<ComPtr<Dispatch>> current;
    current.reserve(sinks_.size());
    for (const Attachment& attachment : sinks_)
        current.push_back(attachment.sink);
    for (const ComPtr<Dispatch>& sink : current)
        sink->Invoke(id, invoke_flags::kMethod, arguments, nullptr, nullptr);
}

void EventSinks::Clear() {
    // The swap empties the list first, so code run by a release already sees Count at zero.
    std::vector<Attachment> released;
    released.swap(sinks_);
}

}  // namespace platform

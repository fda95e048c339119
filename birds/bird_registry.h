#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/critical_section.h"

namespace warblex {

class Bird;

// The process-wide list of birds, in registration order. Every Bird adds itself when it is built
// and removes itself when it is destroyed; the engine walks the list when it starts and stops.
//
// The lock guards the list only; it is held while the list is copied or walked and the birds
// themselves are used outside it (SetStringValueOnAll excepted). Any thread may call these.
class BirdRegistry {
  public:
    // The registry, created on first use and destroyed at process exit.
    static BirdRegistry& Instance();

    BirdRegistry() = default;
    BirdRegistry(const BirdRegistry&) = delete;
    BirdRegistry& operator=(const BirdRegistry&) = delete;

    // Appends the bird; false (and nothing changes) when it is null or already listed.
    bool Add(Bird* bird);
    // Removes the bird when it is listed.
    void Remove(Bird* bird);
    // Empties `list`, then appends every bird whose Mode has Active set, in registration order.
    void ListActive(std::vector<Bird*>& list);
    // Every registered bird, active or not, in registration order (the master list of the
    // identification page, which shows all birds but its own by name).
    std::vector<Bird*> ListAll();
    // The function the engine gives to learn that a bird is going away: called by Remove after
    // the bird has left the list, outside the lock, while the bird is still whole. One observer
    // at a time; null removes it. Host's thread.
    using LeavingObserver = std::function<void(Bird*)>;
    void SetLeavingObserver(LeavingObserver observer);

    // Calls the bird's SetStringValue(id, text) on every registered bird, active or not, with the
    // lock held.
    void SetStringValueOnAll(int32_t id, const std::string& text);

  private:
    platform::CriticalSection lock_;
    std::vector<Bird*> birds_;
    LeavingObserver leavingObserver_;
};

}  // namespace warblex

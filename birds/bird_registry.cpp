/*
 * Keeps the process-wide list of living birds, which it points to but does not own. One lock
 * guards both the list and the leaving observer. Birds enter and leave through their own
 * constructor and destructor, so a pointer from either listing call is good only while that bird
 * lives.
 */
#include "birds/bird_registry.h"

#include <algorithm>
#include <utility>

#include "birds/bird.h"

namespace warblex {

BirdRegistry& BirdRegistry::Instance() {
    // Built by the first bird's constructor at the latest, so it is destroyed after every bird
    // that lives in static storage.
    static BirdRegistry registry;
    return registry;
}

bool BirdRegistry::Add(Bird* bird) {
    if (bird == nullptr)
        return false;
    platform::CriticalSectionLock lock(lock_);
    if (std::find(birds_.begin(), birds_.end(), bird) != birds_.end())
        return false;
    birds_.push_back(bird);
    return true;
}

void BirdRegistry::Remove(Bird* bird) {
    LeavingObserver observer;
    {
        platform::CriticalSectionLock lock(lock_);
        if (std::erase(birds_, bird) == 0)
            return;
        // Copied under the lock and called after its release, so the observer does not hold up
        // other users of the registry.
        observer = leavingObserver_;
    }
    if (observer)
        observer(bird);
}

void BirdRegistry::SetLeavingObserver(LeavingObserver observer) {
    platform::CriticalSectionLock lock(lock_);
    leavingObserver_ = std::move(observer);
}

void BirdRegistry::ListActive(std::vector<Bird*>& list) {
    list.clear();
    platform::CriticalSectionLock lock(lock_);
    for (Bird* bird : birds_) {
        if (bird->Settings().HasMode(BirdMode::Active))
            list.push_back(bird);
    }
}

std::vector<Bird*> BirdRegistry::ListAll() {
    platform::CriticalSectionLock lock(lock_);
    return birds_;
}

void BirdRegistry::SetStringValueOnAll(int32_t id, const std::string& text) {
    // Held for the whole walk: a bird being destroyed waits in Remove, so its settings outlast the
    // call.
    platform::CriticalSectionLock lock(lock_);
    for (Bird* bird : birds_)
        bird->SetStringValue(id, text);
}

}  // namespace warblex

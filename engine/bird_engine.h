#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "birds/notifications.h"

class IoModuleCatalogue;

namespace warblex {

class Bird;
class EngineControlLink;
class InputGroup;

// Starts and stops every active bird at once. One per engine control (or host).
//
// Start validates each active bird's input, groups the birds by input device, builds each
// group's processing chain, opens and starts the streams with status lines on every bird's
// panel, and only then opens the delivery gate; each failure becomes a numbered notification.
// Stop closes the gate and takes everything down again in order.
//
// Host's thread only.
class BirdEngine {
  public:
    // The key passed to the modules for every stream, so that the streams of one device may
    // share one capture.
    static constexpr int32_t kGroupKey = 1971;

    // Loads the IO modules of `catalogue` unless they are loaded already.
    explicit BirdEngine(IoModuleCatalogue& catalogue);
    BirdEngine();  // the process's catalogue
    // Stops every group's devices, deletes the groups and unloads the modules.
    ~BirdEngine();
    BirdEngine(const BirdEngine&) = delete;
    BirdEngine& operator=(const BirdEngine&) = delete;

    void SetControl(EngineControlLink* control) { control_ = control; }
    EngineControlLink* Control() const { return control_; }

    // True when the engine runs afterwards. A start while running does nothing.
    bool Start();
    // Does nothing while stopped.
    void Stop();

    // ID 1: the state (0 stopped, 1 running); any other ID -1.
    int32_t GetLongValue(int32_t id) const;
    // ID 4: "Warblex 4.11"; any other ID " ".
    std::string GetStringValue(int32_t id) const;

    void PostEngineEvent(EngineEvent code) const;
    // Host's thread, while running (the controls call it from a timer, the host from its
    // loop): each group's status lines for what its input reported (overruns, a lost device).
    void ReportInputEvents();

    int32_t State() const { return state_; }
    const std::vector<std::unique_ptr<InputGroup>>& Groups() const { return groups_; }

  private:
    void InitialiseBirds();
    void AssignToGroup(Bird* bird);
    void DeleteGroups();
    // Runs before a registered bird goes away. A bird that runs in a group is taken out by
    // stopping the engine and starting it again without it, so that no stream, recorder or
    // master reaches the bird afterwards.
    void OnBirdLeaving(Bird* bird);
    // Undoes a start that failed part way: no bird keeps a stream or a listener.
    void AbandonStart();
    // Whether a recorder of `group` follows, or is followed by, a recorder of another group.
    static bool LinkedToOtherGroups(const InputGroup& group);
    // Stops the group at `index` alone and starts its other members again in a new group.
    void RestartGroupWithout(size_t index, const Bird* leaving);

    IoModuleCatalogue& catalogue_;
    EngineControlLink* control_ = nullptr;
    int32_t state_ = 0;
    std::vector<std::unique_ptr<InputGroup>> groups_;
    bool restarting_ = false;
};

}  // namespace warblex

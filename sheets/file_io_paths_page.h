#pragma once

#include "sheets/bird_page.h"

namespace warblex {

class BirdRegistry;

// "File IO Paths": the folder a bird's recordings are written in and the one they are moved to
// when kept, each chosen with the folder browser, and the copy of both to every bird.
class CWB_PPAGE_FileIOPaths : public BirdPage {
  public:
    enum : int {
        kCompletedButton = 246,
        kCompletedLabel = 247,
        kTempLabel = 248,
        kTempButton = 249,
        kCopyButton = 250,
    };

    CWB_PPAGE_FileIOPaths(dialogs::DialogServices& services, Bird& bird, BirdRegistry& registry);

  protected:
    bool OnInitDialog() override;

  private:
    // Asks for a folder with `title`; a chosen one becomes string setting `settingId` and is
    // shown in `labelId`.
    void PickFolder(const char* title, int32_t settingId, int labelId);
    void CopyPathsToAllBirds();

    BirdRegistry& registry_;
};

}  // namespace warblex

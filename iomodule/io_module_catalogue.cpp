/*
 * Finds IO module libraries in a folder, loads the usable ones and hands out pointers to them by
 * position or id. LoadAll derives the base folder from the library's own path and passes it to
 * LoadFrom, which scans, trial-loads all candidates together and sorts each into the module list
 * or the rejected list. A flag makes further loads do nothing until UnloadAll resets the state.
 */
#include "iomodule/io_module_catalogue.h"

#include <algorithm>

#include "platform/directory.h"
#include "platform/dynamic_library.h"

IoModuleCatalogue& IoModuleCatalogue::Instance() {
    static IoModuleCatalogue catalogue;
    return catalogue;
}

IoModuleCatalogue::~IoModuleCatalogue() {
    UnloadAll();
}

std::string IoModuleCatalogue::OwnLibraryFolder() {
    // The address of this function lies in the image that holds the catalogue: the control
    // module's library, not the program that loaded it.
    std::string fileName =
        platform::LibraryFileNameOf(reinterpret_cast<const void*>(&IoModuleCatalogue::Instance));
    size_t separator = fileName.rfind('/');
    // Without a slash the result is empty, which ScanModuleFolder answers with an empty list.
    if (separator == std::string::npos)
        return {};
    return fileName.substr(0, separator);
}

std::string IoModuleCatalogue::EntriesLeftText() {
    return std::string(kModuleFolderName) + " holds more than " +
           std::to_string(kMaxEntriesExamined) +
           " entries; those after them were not examined (keep only IO modules there)";
}

std::vector<std::string> IoModuleCatalogue::ScanModuleFolder(const std::string& baseFolder,
                                                             bool* leftUnexamined) {
    if (leftUnexamined != nullptr)
        *leftUnexamined = false;
    std::vector<std::string> paths;
    if (baseFolder.empty())
        return paths;
    const std::string folder = baseFolder + "/" + kModuleFolderName;
    platform::DirectorySearch search(folder, "*.iom");
    platform::DirectoryEntry entry;
    int examined = 0;
    // The limit is tested before Next, so the loop never consumes the entry after the last one
    // examined; skipped entries count too.
    for (; examined < kMaxEntriesExamined && search.Next(entry); ++examined) {
        if (entry.name == "." || entry.name == ".." || entry.isDirectory)
            continue;
        std::string path = folder + "/" + entry.name;
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    }
    // One more Next tells a full folder from an overfull one: with exactly 100 entries it finds
    // none and the flag stays false, with 101 it becomes true.
    if (leftUnexamined != nullptr && examined == kMaxEntriesExamined)
        *leftUnexamined = search.Next(entry);
    return paths;
}

void IoModuleCatalogue::LoadAll() {
    if (loaded_)
        return;
    LoadFrom(OwnLibraryFolder());
}

void IoModuleCatalogue::LoadFrom(const std::string& baseFolder) {
    if (loaded_)
        return;
    const std::vector<std::string> paths = ScanModuleFolder(baseFolder, &entriesLeftUnexamined_);
    // All trial loads at once: a stalling file costs one time-out for the folder, not one each.
    const std::vector<platform::LibraryTrial> trials = IoModule::TrialLoads(paths);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        auto module = std::make_unique<IoModule>();
        // trials[i] belongs to paths[i], so both lists must keep the same order. A module that
        // fails here is destroyed at the end of this pass; only its path and reason remain.
        if (!module->LoadTried(path, trials[i])) {
            rejected_.push_back({path, module->LoadProblem()});
            continue;
        }
        modules_.push_back(std::move(module));
        modules_.back()->Prepare();  // the module has joined the catalogue; result ignored
    }
    // Set even when no module was found or all were rejected, so a repeated load does not rescan.
    loaded_ = true;
}

void IoModuleCatalogue::UnloadAll() {
    // Destroys the modules, so pointers obtained from ModuleAt or FindModuleById dangle from here
    // on.
    modules_.clear();
    rejected_.clear();
    entriesLeftUnexamined_ = false;
    // Scanning again on the next LoadAll lets a later engine control find the modules.
    loaded_ = false;
}

int32_t IoModuleCatalogue::ModuleCount() const {
    return static_cast<int32_t>(modules_.size());
}

IoModule* IoModuleCatalogue::ModuleAt(int32_t index) const {
    // Valid positions are 0 to ModuleCount() - 1; the catalogue keeps ownership of the module
    // returned.
    if (index < 0 || static_cast<size_t>(index) >= modules_.size())
        return nullptr;
    return modules_[static_cast<size_t>(index)].get();
}

IoModule* IoModuleCatalogue::FindModuleById(const ModuleId& moduleId) const {
    for (const auto& module : modules_) {
        if (module->Id() == moduleId)
            return module.get();
    }
    return nullptr;
}

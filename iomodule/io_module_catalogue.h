#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iomodule/io_ids.h"
#include "iomodule/io_module.h"

// The process-wide list of loaded IO modules. Modules are the *.iom libraries in the folder
// IO_Modules beside the library that holds this catalogue. Used from the control thread only.
class IoModuleCatalogue {
  public:
    // The process's catalogue, created on first use and destroyed at process exit, which
    // unloads whatever is still loaded.
    static IoModuleCatalogue& Instance();

    IoModuleCatalogue() = default;
    ~IoModuleCatalogue();
    IoModuleCatalogue(const IoModuleCatalogue&) = delete;
    IoModuleCatalogue& operator=(const IoModuleCatalogue&) = delete;

    // Unless already loaded: loads every usable module of IO_Modules beside this catalogue's
    // own library, in the order the file system lists them.
    void LoadAll();
    // The same scan and load with IO_Modules inside `baseFolder`; nothing is loaded when
    // `baseFolder` is empty. Unless already loaded.
    void LoadFrom(const std::string& baseFolder);
    // Deletes (and so unloads) every module. A later LoadAll scans the folder again. Every
    // stream must have been released before.
    void UnloadAll();
    bool IsLoaded() const { return loaded_; }

    // A file of the module folder that did not become a module, and why.
    struct RejectedFile {
        std::string path;
        std::string reason;
    };
    // The files the last load rejected, in the order they were tried.
    const std::vector<RejectedFile>& Rejected() const { return rejected_; }
    // Whether the last load stopped at kMaxEntriesExamined with entries of the folder left:
    // a module among them was never looked at.
    bool EntriesLeftUnexamined() const { return entriesLeftUnexamined_; }
    // The sentence that says so, for messages.
    static std::string EntriesLeftText();

    int32_t ModuleCount() const;
    IoModule* ModuleAt(int32_t index) const;
    // The first module whose moduleId equals `moduleId` byte for byte.
    IoModule* FindModuleById(const ModuleId& moduleId) const;

    // The folder of the library that holds this catalogue's code.
    static std::string OwnLibraryFolder();
    // The full paths of the module files of `baseFolder`/IO_Modules, in the order they are
    // loaded: at most 100 directory entries are examined (skipped ones count); "." and ".." and
    // folders are skipped, and a path already listed is not listed twice.
    // `leftUnexamined` (when given) tells whether entries were left after the last examined.
    static std::vector<std::string> ScanModuleFolder(const std::string& baseFolder,
                                                     bool* leftUnexamined = nullptr);

    static constexpr const char* kModuleFolderName = "IO_Modules";
    static constexpr int kMaxEntriesExamined = 100;

  private:
    std::vector<std::unique_ptr<IoModule>> modules_;
    std::vector<RejectedFile> rejected_;
    bool entriesLeftUnexamined_ = false;
    bool loaded_ = false;
};

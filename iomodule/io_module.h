#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iomodule/io_device.h"
#include "iomodule/io_ids.h"
#include "iomodule/io_module_interface.h"
#include "iomodule/io_stream.h"
#include "platform/dynamic_library.h"
#include "platform/library_trial.h"

struct DeviceSelection;

// One loaded IO module library: its table, its library handle and the device lists copied from
// it. Owns its devices. Used from the control thread only.
class IoModule {
  public:
    IoModule();
    // Unloads the module, then deletes its devices.
    ~IoModule();
    IoModule(const IoModule&) = delete;
    IoModule& operator=(const IoModule&) = delete;

    // Loads the library at `path` and makes it a usable module: GetTheDriver answers IoOk, all
    // eleven slots are set, Init succeeds; then enumerates its devices. False (and unloaded)
    // otherwise. A module object may be loaded again.
    bool Load(const std::string& path);
    // Load, given the outcome of the file's trial load already made (TrialLoads, for the
    // catalogue, which tries a whole folder at once).
    bool LoadTried(const std::string& path, platform::LibraryTrial trial);
    // The trial loads of `paths` (whole shared libraries only; NotTried for the others), made
    // side by side.
    static std::vector<platform::LibraryTrial> TrialLoads(const std::vector<std::string>& paths);
    // Term when initialised, frees the library, resets the table to its initial state.
    void Unload();
    bool IsLoaded() const { return library_.IsLoaded(); }
    bool IsInitialized() const { return initialized_; }

    const IoModuleTable& Table() const { return table_; }
    ModuleId Id() const { return ModuleIdOf(table_); }
    const std::string& Path() const { return path_; }
    // Why the last Load refused the file, for users; empty after a successful one.
    const std::string& LoadProblem() const { return loadProblem_; }

    // The module's Prepare; IoNotSupported when it has none.
    IoResult Prepare();

    int32_t InputDeviceCount() const;
    int32_t OutputDeviceCount() const;
    IoDevice* InputDeviceAt(int32_t index) const;
    IoDevice* OutputDeviceAt(int32_t index) const;
    IoDevice* FindInputDevice(const DeviceId& deviceId) const;
    IoDevice* FindOutputDevice(const DeviceId& deviceId) const;

    // The module name; with the version: "<name> Ver <major>.<minor>".
    std::string NameText(bool withVersion) const;
    // What a module that exports GetTheStatusText says about itself now; empty when it does
    // not export it, says nothing, or is not initialised.
    std::string StatusText();

    // Copies the device lists from the module unless a list already holds a device.
    void EnumerateDevices();

    // Opens a stream on the device that `selection` names, when the device has a format that
    // fits the selection's format; none on failure. The stream is then set up from the
    // selection: gain for an input; volume, pan and sound file for an output.
    std::unique_ptr<IoStream> OpenInput(const DeviceSelection& selection, int32_t groupKey);
    std::unique_ptr<IoStream> OpenOutput(const DeviceSelection& selection, int32_t groupKey);

    // The table the module's operations take as their first argument (for this module's
    // streams).
    IoModuleTable* CallTable() { return &table_; }

  private:
    // Records why Load refuses the file; false.
    bool Refuse(const std::string& problem);
    using DeviceList = std::vector<std::unique_ptr<IoDevice>>;

    void ResetTable();
    void ClearDevices();
    void EnumerateList(IoGetCountFn getCount, IoGetDeviceFn getDevice, DeviceList& list);
    std::unique_ptr<IoStream> Open(const DeviceSelection& selection, int32_t direction,
                                   int32_t groupKey);
    static IoDevice* At(const DeviceList& list, int32_t index);
    static IoDevice* Find(const DeviceList& list, const DeviceId& deviceId);

    IoModuleTable table_;
    platform::DynamicLibrary library_;
    bool initialized_ = false;
    std::string path_;
    std::string loadProblem_;
    DeviceList inputDevices_;
    DeviceList outputDevices_;
};

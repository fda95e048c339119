#pragma once

#include <atomic>
#include <cstdint>

#include "platform/com_object.h"

namespace platform {

inline constexpr Guid kIidClassFactory = GuidLiteral("00000001-0000-0000-C000-000000000046");

// Makes the objects of one class of a module.
class ClassFactory : public Unknown {
  public:
    // A new object, answered as its interface `iid`. `outer` must be null (no aggregation:
    // kNoAggregation otherwise).
    virtual HResult CreateInstance(Unknown* outer, const Guid& iid, void** object) = 0;
    // Keeps the module loaded while locked (counted).
    virtual HResult LockServer(bool lock) = 0;

  protected:
    ~ClassFactory() = default;
};

// The exports of a module that offers classes, with the standard signatures of the component
// model (GUIDs passed by pointer).
using DllGetClassObjectFunction = HResult (*)(const Guid* clsid, const Guid* iid, void** object);
using DllCanUnloadNowFunction = HResult (*)();
using DllRegisterServerFunction = HResult (*)();
using DllUnregisterServerFunction = HResult (*)();
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";

// What keeps a module in use: its live objects and the locks of LockServer. DllCanUnloadNow
// answers kOk only when both are zero. Any thread.
class ModuleUsage {
  public:
    void ObjectCreated() { objects_.fetch_add(1, std::memory_order_relaxed); }
    void ObjectDestroyed() { objects_.fetch_sub(1, std::memory_order_relaxed); }
    void Lock() { locks_.fetch_add(1, std::memory_order_relaxed); }
    void Unlock() { locks_.fetch_sub(1, std::memory_order_relaxed); }
    int32_t Objects() const { return objects_.load(std::memory_order_relaxed); }
    int32_t Locks() const { return locks_.load(std::memory_order_relaxed); }
    HResult CanUnloadNow() const { return Objects() == 0 && Locks() == 0 ? kOk : kFalse; }

  private:
    std::atomic<int32_t> objects_{0};
    std::atomic<int32_t> locks_{0};
};

}  // namespace platform

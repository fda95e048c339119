#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/com_result.h"
#include "platform/guid.h"

namespace platform {

// The object layer: reference-counted objects reached through interfaces named by GUIDs, the
// convention of the component model the controls were built for. Objects are plain C++ classes
// whose interfaces are abstract classes deriving from Unknown; they cross the boundary of a
// loaded module as pointers (same compiler and standard library on both sides).
//
// Rules, as in that model: QueryInterface hands out an interface with one reference added; each
// AddRef needs one Release; the object deletes itself on its last Release. Objects of an
// apartment-threaded class are used on the thread that created them only.

inline constexpr Guid kIidUnknown = GuidLiteral("00000000-0000-0000-C000-000000000046");

class Unknown {
  public:
    // kOk and `*object` set, or kNoInterface and `*object` null; kPointer for a null `object`.
    virtual HResult QueryInterface(const Guid& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

  protected:
    ~Unknown() = default;
};

// An owning interface pointer: releases on destruction.
template <typename T>
class ComPtr {
  public:
    ComPtr() = default;
    // Takes over a reference the caller already holds.
    static ComPtr Adopt(T* object) {
        ComPtr ptr;
        ptr.object_ = object;
        return ptr;
    }
    // Adds a reference of its own.
    static ComPtr Share(T* object) {
        if (object != nullptr)
            object->AddRef();
        return Adopt(object);
    }
    ComPtr(const ComPtr& other) : object_(other.object_) {
        if (object_ != nullptr)
            object_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset() {
        if (T* object = std::exchange(object_, nullptr))
            object->Release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For calls that hand out a reference through a void** argument: releases what is held.
    void** Receive() {
        Reset();
        return reinterpret_cast<void**>(&object_);
    }

    // The interface `iid` of this object as a U, or an empty pointer.
    template <typename U>
    ComPtr<U> As(const Guid& iid) const {
        ComPtr<U> other;
        if (object_ != nullptr)
            object_->QueryInterface(iid, other.Receive());
        return other;
    }

  private:
    T* object_ = nullptr;
};

// The reference count of an object; the object deletes itself when Release reaches 0.
class ReferenceCount {
  public:
    uint32_t Add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count left; 0 means the caller must delete the object.
    uint32_t Drop() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

  private:
    std::atomic<uint32_t> count_{1};
};

}  // namespace platform

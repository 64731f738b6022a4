#pragma once
// The counted base of every object of the graphics device layer. An object starts
// with one reference (its creator's); the last Release destroys it. Counts are
// atomic: objects are made on loading threads and released on others.
#include <atomic>
#include <cstdint>

namespace plat {

class GpuDevice;

// A backend's own part of an object (storage, driver names). It is destroyed with
// the object, on the thread that drops the last reference: a backend whose driver
// objects live on a thread of its own hands them over to that thread from the
// backing's destructor.
class GpuBacking {
public:
    virtual ~GpuBacking() = default;
};

class GpuObject {
public:
    GpuObject(const GpuObject&) = delete;
    GpuObject& operator=(const GpuObject&) = delete;

    std::uint32_t AddRef();
    // Answers the count left; 0 means the object is gone.
    std::uint32_t Release();
    // Adds a reference unless the count already reached 0 (the object is going).
    bool TryAddRef();
    std::uint32_t RefCount() const { return m_refs.load(std::memory_order_acquire); }

    // Names show in traces and debugger captures; longer names are cut at 63 bytes.
    void SetDebugName(const char* name);
    const char* DebugName() const { return m_name; }
    GpuDevice* Device() const { return m_device; }
    GpuBacking* Backing() const { return m_backing; }
    // Replaces (and destroys) the previous backing.
    void SetBacking(GpuBacking* backing);

protected:
    explicit GpuObject(GpuDevice* device);
    virtual ~GpuObject();

private:
    std::atomic<std::uint32_t> m_refs{1};
    GpuDevice* m_device;
    GpuBacking* m_backing = nullptr;
    char m_name[64] = {};
};

// Swaps a counted pointer: the new value gains a reference, the old one loses one.
template <class T>
void GpuHold(T*& slot, T* value) {
    if (slot == value) return;
    if (value) value->AddRef();
    T* old = slot;
    slot = value;
    if (old) old->Release();
}

// An owning pointer for code that creates and drops objects in one scope.
template <class T>
class GpuPtr {
public:
    GpuPtr() = default;
    explicit GpuPtr(T* adopted) : m_ptr(adopted) {}
    GpuPtr(const GpuPtr&) = delete;
    GpuPtr& operator=(const GpuPtr&) = delete;
    ~GpuPtr() { Reset(); }
    void Reset() {
        if (m_ptr) m_ptr->Release();
        m_ptr = nullptr;
    }
    T** Out() {
        Reset();
        return &m_ptr;
    }
    T* Get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};

} // namespace plat

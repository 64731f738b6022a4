#pragma once
// The counted base of the online objects. Each object has a lock object of its own
// and changes its count under it, so handles may be copied and released from
// several threads. The last release runs the destructor and gives the memory back to
// the online manager's heap.
#include <cstdint>
#include <utility>

namespace fzgl { class CDX11CriticalSection; }

class SharedPtr {
public:
    SharedPtr();
    virtual ~SharedPtr();
    SharedPtr(const SharedPtr&) = delete;
    SharedPtr& operator=(const SharedPtr&) = delete;

    void AddRef();
    // Destroys the object when the count goes from 1 to 0; a count of 0 is left alone.
    void Release();
    std::int32_t GetRefCount() const { return m_refCount; }

    // Memory of the online objects: the manager's heap (null without a manager).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }

private:
    fzgl::CDX11CriticalSection* m_lock;
    std::int32_t m_refCount = 1;
};

// A holder of one counted object: copies take a reference, assignment takes the new
// reference before it drops the old one, and clearing drops it.
template <typename T>
class OnlineHandle {
public:
    OnlineHandle() = default;
    // Adopts a reference the caller already owns.
    static OnlineHandle Adopt(T* object) {
        OnlineHandle handle;
        handle.m_object = object;
        return handle;
    }
    OnlineHandle(const OnlineHandle& other) : m_object(other.m_object) {
        if (m_object) m_object->AddRef();
    }
    OnlineHandle(OnlineHandle&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~OnlineHandle() { Reset(); }
    OnlineHandle& operator=(const OnlineHandle& other) {
        if (other.m_object) other.m_object->AddRef();
        T* old = std::exchange(m_object, other.m_object);
        if (old) old->Release();
        return *this;
    }
    OnlineHandle& operator=(OnlineHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    void Reset() {
        if (T* old = std::exchange(m_object, nullptr)) old->Release();
    }
    void Swap(OnlineHandle& other) noexcept { std::swap(m_object, other.m_object); }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

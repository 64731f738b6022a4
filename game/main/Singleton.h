#pragma once
// Process-wide singletons living in the system heap: tables, managers and the
// save-data manager are created once, reached through GetInstance and destroyed at
// shutdown. Users test GetInstance for null: a failed allocation leaves it null.
#include <cstddef>

// Allocation of every heap-resident game object: 16-byte aligned blocks of the system
// heap. Allocation may fail, so new-expressions answer null instead of constructing.
class SystemHeapObject {
public:
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

template <class T>
class ISingleton : public SystemHeapObject {
public:
    virtual ~ISingleton() = default;

    // A failed allocation leaves the instance absent; the next Create tries again.
    static void Create() {
        if (s_instance == nullptr) s_instance = new T;
    }
    static void Destroy() {
        if (s_instance == nullptr) return;
        delete s_instance;
        s_instance = nullptr;
    }
    static T* GetInstance() { return s_instance; }
    static bool Exists() { return s_instance != nullptr; }

private:
    static inline T* s_instance = nullptr;
};

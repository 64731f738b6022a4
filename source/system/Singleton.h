#pragma once
// Base of the game-wide managers: one instance per class behind a static pointer.
// The creator allocates the object from SystemHeap and stores it; the destroyer runs
// the virtual deleting destructor and clears the pointer.
template <typename T>
class ISingleton {
public:
    virtual ~ISingleton() = default;

    static T* GetInstance() { return s_instance; }
    static void SetInstance(T* instance) { s_instance = instance; }

private:
    static inline T* s_instance = nullptr;
};

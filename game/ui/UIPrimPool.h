#pragma once
// The pool of UI sprites the step writes into. It is opened around the part of the
// step that draws 2D and closed after it.
#include <cstdint>

class CUIPrimPool {
public:
    static constexpr std::uint32_t kDefaultSprites = 3072;

    static CUIPrimPool* Create(std::uint32_t sprites); // the existing pool when there is one
    static void Destroy();
    static CUIPrimPool* Get();

    void Open() { m_open = true; }
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }
    std::uint32_t GetCapacity() const { return m_capacity; }

private:
    explicit CUIPrimPool(std::uint32_t sprites) : m_capacity(sprites) {}
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    std::uint32_t m_capacity;
    bool m_open = false;
};

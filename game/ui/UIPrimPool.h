#pragma once
// The pool of UI sprites the step writes into: screens that only know while drawing how
// many sprites they need (a measured text, a row of icons) borrow a consecutive run for
// the frame. It is opened around the part of the step that draws 2D and closed after
// it; opening takes every run back, after the draw list that used them was drawn.
#include <cstdint>

class CPrimSprt;

class CUIPrimPool {
public:
    static constexpr std::uint32_t kDefaultSprites = 3072;

    // Made and set up once (the existing pool when there is one); closed until the
    // first Open. Tests ask for smaller pools.
    static CUIPrimPool* Create(std::uint32_t sprites = kDefaultSprites);
    static void Destroy();
    static CUIPrimPool* Get();

    // Takes the block and constructs the sprites; without the block the pool stays
    // empty and every request fails.
    void Init(std::uint32_t sprites);
    // Gives the block back; every request fails after it.
    void Term();
    // A scene that draws more 2D than the program's block holds lends the pool its own
    // sprites (constructed, the caller's for as long as it lends them) while it runs:
    // requests are served from them until they are taken back, and the pool's own block
    // is kept aside meanwhile. Lent and taken back while the pool is closed.
    void Lend(CPrimSprt* sprites, std::uint32_t count);
    void TakeBack();
    bool IsLent() const { return m_lent; }

    void Open() {
        m_used = 0;
        m_open = true;
    }
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }
    std::uint32_t GetCapacity() const { return m_capacity; }
    // n consecutive sprites, or null: closed, no block, n 0, or not n left (never part).
    CPrimSprt* Alloc(std::uint32_t n);

    ~CUIPrimPool() { Term(); }

private:
    CUIPrimPool() = default;
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    CPrimSprt* m_sprites = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_used = 0;
    bool m_open = false;
    bool m_lent = false;
    // The pool's own block while a lender's sprites serve.
    CPrimSprt* m_ownSprites = nullptr;
    std::uint32_t m_ownCapacity = 0;
};

#pragma once
// Queued debug drawing: a wrapper remembers one shape with its colour and fill mode
// until the visualiser's drawing pass; one-shot wrappers go after that pass.
#include "engine/collision/ShapeRecords.h"

#include <cstdint>

namespace fzgl {
class CShader;
class IMemoryAllocator;
} // namespace fzgl

namespace FzglUT {

class CDrawWrapper {
public:
    virtual ~CDrawWrapper() = default;
    virtual void Draw(fzgl::CShader*) {}

    std::uint32_t m_color = 0xFFFFFFFFu;
    std::uint8_t m_wireframe = 0;
    std::uint8_t m_oneShot = 1;
};

template <class Shape>
class CDrawWrapperAdaptor;

template <>
class CDrawWrapperAdaptor<fzgl::S_INTERVAL_BOX> final : public CDrawWrapper {
public:
    explicit CDrawWrapperAdaptor(const fzgl::S_INTERVAL_BOX& box) : m_box(box) {}
    void Draw(fzgl::CShader* shader) override;
    fzgl::S_INTERVAL_BOX m_box;
};

template <>
class CDrawWrapperAdaptor<fzgl::S_SPHERE> final : public CDrawWrapper {
public:
    explicit CDrawWrapperAdaptor(const fzgl::S_SPHERE& sphere) : m_sphere(sphere) {}
    void Draw(fzgl::CShader* shader) override;
    fzgl::S_SPHERE m_sphere;
};

// Wrapper pointers in order; grows by whole steps of 64 through the allocator.
class CDrawWrapperList {
public:
    static constexpr std::uint64_t kStep = 64;

    explicit CDrawWrapperList(fzgl::IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CDrawWrapperList() { Free(); }
    CDrawWrapperList(const CDrawWrapperList&) = delete;
    CDrawWrapperList& operator=(const CDrawWrapperList&) = delete;

    // False (nothing changed) when the storage cannot grow.
    bool PushBack(CDrawWrapper* wrapper);
    // Later elements move down, order kept; an index at or beyond the count erases nothing.
    void EraseAt(std::uint64_t index);
    void Free();
    std::uint64_t Count() const { return m_count; }
    std::uint64_t Capacity() const { return m_capacity; }
    CDrawWrapper* At(std::uint64_t index) const { return m_elements[index]; }

private:
    fzgl::IMemoryAllocator* m_allocator;
    std::uint64_t m_count = 0;
    std::uint64_t m_capacity = 0;
    CDrawWrapper** m_elements = nullptr;
};

} // namespace FzglUT

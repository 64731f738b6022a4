#pragma once
// Motions keyed by a 32-bit number, each built from its file bytes with the current
// motion allocator the first time the pack is built after the bytes were added: the
// form of a small set of motions asked for by number, such as a view's camera motions.
#include "game/action/model/RscList.h"

#include <cstdint>

namespace fzgl {
class CMotionData2;
class IMemoryAllocator;
} // namespace fzgl

class CVeskMotionRscPack final : public CVeskRscListTmpl<fzgl::CMotionData2, std::uint32_t> {
public:
    CVeskMotionRscPack() = default;
    // Every built motion lets go of the pack's reference.
    ~CVeskMotionRscPack() override;

    // Room for n motions; false for none (the pack then holds nothing).
    bool Initialize(std::uint32_t capacity);
    fzgl::CMotionData2* Create(void* data, std::uint32_t size, std::int32_t id, std::int32_t readKind) override;
    // The pack's reference goes; the motion destroys itself with its last one.
    void Destroy(fzgl::CMotionData2* motion, std::int32_t id) override;
    std::int32_t GetReadKind(std::int32_t) override { return 1; }
    // The built motion of the number; null when the pack holds none or it is not built.
    const fzgl::CMotionData2* GetMotion(std::uint32_t number) const;
    void ReleaseAll();
};

// The allocator the packs build their next motions with; null: the system's.
void SetCurrentMotionAllocator(fzgl::IMemoryAllocator* allocator);

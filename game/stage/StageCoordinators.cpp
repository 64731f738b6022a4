/*
 * Sorts stage objects into display-list levels by distance and provides the command memory that
 * their draws are recorded into. Init takes one block for the coordinator's lifetime; each frame
 * then runs BeginFrame, the add calls and EndFrame, which rewinds the block so the next frame
 * reuses the same bytes. The add methods of both coordinators differ only in placement, flags,
 * bias and colour, and all go through AddAtDistance.
 */
#include "game/stage/StageCoordinators.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"

#include <cmath>

namespace {
constexpr float kNearZero = 1.1920929e-5f;
constexpr std::uint16_t kCommandTag = 44;
} // namespace

template <class Object>
bool TStageCoordinator<Object>::Init(fzgl::IMemoryAllocator* allocator, std::uint32_t levelCount,
                                     std::uint32_t maxEntries, std::uint32_t maxObjects, float range) {
    // Must come before m_allocator is replaced, because an earlier block has to go back to the
    // allocator that made it.
    Release();
    if (allocator == nullptr && fzgl::GetSystem() != nullptr) allocator = fzgl::GetSystem()->m_allocator;
    m_allocator = allocator;
    if (!Base::Initialize(levelCount, maxEntries, maxObjects)) return false;
    const std::uint64_t bytes = std::uint64_t{maxObjects} * kObjectBytes + kHeaderBytes;
    // A failed allocation does not fail Init: the buffer stays without a base, and AddAtDistance
    // then refuses each object.
    m_block = allocator != nullptr ? allocator->AllocAligned(bytes, 16, fzgl::S_ALLOC_INFO{kCommandTag, 0}) : nullptr;
    if (m_block != nullptr) {
        m_buffer.base = static_cast<std::uint8_t*>(m_block);
        m_buffer.capacity = bytes;
        // The first words are the buffer's own header, never handed out.
        m_buffer.used = 8;
    }
    m_maxObjects = maxObjects;
    m_maxLevel = static_cast<float>(levelCount - 1);
    SetRange(range);
    return true;
}

template <class Object>
void TStageCoordinator<Object>::Release() {
    if (m_block != nullptr && m_allocator != nullptr) m_allocator->Free(m_block);
    m_block = nullptr;
    m_buffer = SFrameLinearBuffer{};
    m_hasFrameHeader = false;
    m_frameStart = 0;
}

template <class Object>
void TStageCoordinator<Object>::SetRange(float range) {
    // A range near zero would give a huge or infinite inverse, so 1 is used instead and distances
    // of 1 or more land on the last level.
    m_invRange = std::fabs(range) <= kNearZero ? 1.0f : 1.0f / range;
}

template <class Object>
std::uint32_t TStageCoordinator<Object>::DistanceToLevel(float distance) const {
    if (!std::isfinite(distance)) return static_cast<std::uint32_t>(m_maxLevel);
    const float t = distance * m_invRange;
    // A product that overflows (or a NaN range) lands on the last level too.
    if (!(t >= 0.0f)) return std::isnan(t) ? static_cast<std::uint32_t>(m_maxLevel) : 0u;
    // Truncation keeps the last level for distances at or beyond the range. With 16 levels and a
    // range of 2000, distance 500 gives 0.25 * 15 = 3.75, so level 3, while 2000 and beyond give
    // level 15.
    return static_cast<std::uint32_t>((t < 1.0f ? t : 1.0f) * m_maxLevel);
}

template <class Object>
bool TStageCoordinator<Object>::TryReserve() {
    // Grants one fewer than m_maxObjects per frame: with a maximum of 4, three calls succeed and
    // the fourth is refused. BeginFrame resets the count.
    if (m_reservedObjects + 1 >= m_maxObjects) return false;
    ++m_reservedObjects;
    return true;
}

template <class Object>
bool TStageCoordinator<Object>::BeginFrame() {
    m_reservedObjects = 0;
    // Taken before the frame header, so that rewinding to it gives back the header along with
    // everything recorded after it.
    m_frameStart = m_buffer.used;
    m_hasFrameHeader = m_buffer.base != nullptr && m_buffer.Take(kFrameHeaderBytes) != nullptr;
    if (!m_hasFrameHeader) m_buffer.used = m_frameStart;
    // Without a command buffer nothing may be added: the frame opens over no memory.
    return Base::Begin(&m_buffer);
}

template <class Object>
void TStageCoordinator<Object>::EndFrame() {
    // The list is closed while the frame's bytes still count as used; only then is the buffer
    // rewound.
    Base::End();
    if (m_hasFrameHeader) m_buffer.used = m_frameStart;
    m_hasFrameHeader = false;
}

template <class Object>
bool TStageCoordinator<Object>::AddAtDistance(Object* object, float distance, std::uint16_t placement,
                                              std::uint16_t drawFlags, std::int16_t sortBias, const Vector4* colour) {
    if (object == nullptr || m_buffer.base == nullptr) return false;
    return Base::AddPrimSetToDisplayList(object, DistanceToLevel(distance), placement, 0, drawFlags, sortBias, colour);
}

// Far objects get draw flag 0 and sort bias 1, near ones the reverse. The cloth coordinator pairs
// them the other way round, so the two calls are not interchangeable.
bool CStageObjectCoordinator::AddByDistance(CStageModelObject* object, float distance, bool far) {
    return AddAtDistance(object, distance, Base::kSplit, far ? 0 : 1, far ? 1 : 0, nullptr);
}

bool CStageObjectCoordinator::AddWithKind(CStageModelObject* object, float distance, bool allOpaque) {
    // Checked here as well as in AddAtDistance because the colour's address is formed from the
    // object before that call.
    if (object == nullptr) return false;
    return AddAtDistance(object, distance, allOpaque ? Base::kAllOpaque : Base::kSplit, 0, 0, &object->colour);
}

bool CStageObjectCoordinator::AddAllBlended(CStageModelObject* object, float distance) {
    if (object == nullptr) return false;
    return AddAtDistance(object, distance, Base::kAllBlended, 0, 0, &object->colour);
}

bool CStageClothCoordinator::AddByDistance(CStageClothModelObject* object, float distance, bool far,
                                           const Vector4* colour) {
    return AddAtDistance(object, distance, Base::kSplit, far ? 1 : 0, far ? 0 : 1, colour);
}

// The template's members are defined in this source file, so a coordinator for another object type
// needs its own instantiation here to link.
template class TStageCoordinator<CStageModelObject>;
template class TStageCoordinator<CStageClothModelObject>;

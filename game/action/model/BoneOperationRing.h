#pragma once
// The bone operations of one pass: motion modules add entries while they record a
// model's pose list, and the recorder hands the run added since the last hand-over to
// the workers as one list. Entry i always names value i, so a list stays valid for as
// long as the pass lasts.
#include "engine/math/MathTypes.h"
#include "engine/model/ModelObject.h"

#include <cstdint>

class IMocOpRecorder;

struct CVeskBoneOperationRing {
    static constexpr std::uint32_t kCapacity = 200;

    CVeskBoneOperationRing();
    CVeskBoneOperationRing(const CVeskBoneOperationRing&) = delete;
    CVeskBoneOperationRing& operator=(const CVeskBoneOperationRing&) = delete;
    // Write and read indices back to 0 for a new pass.
    void Clear() { write = read = 0; }
    bool HasRoom() const { return write < kCapacity; }

    Vector4 values[kCapacity];
    fzgl::S_BONE_OPERATION entries[kCapacity];
    std::uint32_t write = 0;
    std::uint32_t read = 0;
};

// Adds (joint, kind, value) while fewer than 200 are written; false when dropped.
bool AddBoneOperation(CVeskBoneOperationRing* ring, std::uint16_t joint, std::uint8_t kind, const Vector4& value);
// Records the entries added since the last call as one bone-operation list; an odd
// write index is rounded up so the next run starts on an even entry.
void RecordBoneOperations(CVeskBoneOperationRing* ring, IMocOpRecorder* recorder);

/*
 * Collects bone operations in fixed arrays and records the run between the read and write indices
 * as one list.
 */
#include "game/action/model/BoneOperationRing.h"

#include "game/action/model/MocOpRecorder.h"

CVeskBoneOperationRing::CVeskBoneOperationRing() {
    for (std::uint32_t i = 0; i < kCapacity; ++i) {
        values[i] = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
        // Entries point into this same object, so a copy would still refer to the old values.
        entries[i] = fzgl::S_BONE_OPERATION{0, 0, &values[i]};
    }
}

bool AddBoneOperation(CVeskBoneOperationRing* ring, std::uint16_t joint, std::uint8_t kind, const Vector4& value) {
    if (ring == nullptr || !ring->HasRoom()) return false;
    const std::uint32_t i = ring->write++;
    ring->values[i] = value;
    ring->entries[i].jointId = joint;
    ring->entries[i].kind = kind;
    ring->entries[i].value = &ring->values[i];
    return true;
}

void RecordBoneOperations(CVeskBoneOperationRing* ring, IMocOpRecorder* recorder) {
    if (ring == nullptr || ring->write == ring->read) return;
    // Without a recorder the run still counts as handed over.
    if (recorder != nullptr) recorder->RecordApplyBoneOperationList(&ring->entries[ring->read], ring->write - ring->read);
    // Three entries from index 0 move both indices to 4.
    if ((ring->write & 1u) != 0 && ring->write < CVeskBoneOperationRing::kCapacity) ++ring->write;
    ring->read = ring->write;
}

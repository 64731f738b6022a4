#pragma once
// The placed stage objects on their way to the frame: each view's objects chosen on the
// step as the frame buffer is recorded (through the camera recorded with it), and drawn
// from that buffer's copy on the drawing thread through the view's stage object
// coordinator with the common set's standard shader, lit by the stage's sun.
#include <cstdint>

namespace fzgl {
struct S_CAMERA;
}

// Step side: the views with a camera (null: none) into frame buffer `buffer`.
void RecordStageObjectFrame(std::uint32_t buffer, const fzgl::S_CAMERA* const* cameras, std::uint32_t views);
// Draw side: the objects buffer `buffer` holds for the view; the count of entries drawn.
std::uint32_t DrawStageObjectView(std::uint32_t view, std::uint32_t buffer, const fzgl::S_CAMERA& camera);
// Every buffer emptied (the stage's objects are going).
void ClearStageObjectFrames();
// The draw side's coordinators and objects, on the drawing thread's way out.
void ReleaseStageObjectDraws();
// Totals since the stage's load: views recorded, objects chosen, coordinator entries drawn.
struct SStageObjectDrawTotals {
    std::uint64_t recordedViews;
    std::uint64_t chosenObjects;
    std::uint64_t drawnEntries;
    std::uint64_t drawnViews;
};
SStageObjectDrawTotals GetStageObjectDrawTotals();
void ResetStageObjectDrawTotals();

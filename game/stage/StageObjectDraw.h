#pragma once
// The placed stage objects on their way to the frame: each view's objects chosen on the
// step as the frame buffer is recorded (through the camera recorded with it), and drawn
// from that buffer's copy on the drawing thread through the view's stage object
// coordinator with the common set's standard shader, lit by the stage's sun. Cloth
// objects carry their sheets as the step left them and draw through the view's cloth
// coordinator, their simulated meshes from those particles.
#include <cstdint>

namespace fzgl {
class CShader;
struct S_CAMERA;
}

// Step side: the views with a camera (null: none) into frame buffer `buffer`.
void RecordStageObjectFrame(std::uint32_t buffer, const fzgl::S_CAMERA* const* cameras, std::uint32_t views);
// Draw side: the objects buffer `buffer` holds for the view; the count of entries drawn.
// With `writer` every material draws with it (the deferred renderer's G-buffer writer of
// the standard shader's scene slot) in place of the common set's standard shader; a
// `stencil` other than 0 is written where the objects draw.
std::uint32_t DrawStageObjectView(std::uint32_t view, std::uint32_t buffer, const fzgl::S_CAMERA& camera,
                                  fzgl::CShader* writer = nullptr, std::uint8_t stencil = 0);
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
    // Cloth objects drawn, and their meshes drawn from the particles the step left.
    std::uint64_t clothDraws;
    std::uint64_t sheetsDrawn;
};
SStageObjectDrawTotals GetStageObjectDrawTotals();
void ResetStageObjectDrawTotals();

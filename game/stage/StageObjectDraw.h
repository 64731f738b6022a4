#pragma once
// The placed stage objects on their way to the frame: each view's objects chosen on the
// step as the frame buffer is recorded (through the camera recorded with it), and drawn
// from that buffer's copy on the drawing thread through the view's stage object
// coordinator with the common set's standard shader, lit by the stage's sun. Cloth
// objects carry their sheets as the step left them and draw through the view's cloth
// coordinator, their simulated meshes from those particles.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {
class CShader;
struct S_CAMERA;
struct S_DIRECTIONAL_LIGHT;
}
struct SPrimSetScene;
struct SStageCasterBox;
using SStageClothCaster = SStageCasterBox;

// Step side: the sun and the ambient colour the stage's lit draws take, from the
// environment's lights as the step left them (a fixed daylight before a time of day is).
void ReadStageSunAndAmbient(fzgl::S_DIRECTIONAL_LIGHT* sun, Vector4* ambient);

// Step side: the views with a camera (null: none) into frame buffer `buffer`.
void RecordStageObjectFrame(std::uint32_t buffer, const fzgl::S_CAMERA* const* cameras, std::uint32_t views);
// Record side: the view's coordinators handed over as its display slots 5 (regular), 6
// (far), 7 (water) and 8 (cloth) for frame buffer `buffer`; a view whose slots were not
// handed over this frame draws no objects.
void RegisterStageObjectSlots(std::uint32_t buffer, std::uint32_t view);
bool StageObjectSlotsRegistered(std::uint32_t buffer, std::uint32_t view);
// The stage's object passes: the opaque parts of the regular and cloth slots; the water
// slot's surfaces then the blended parts of the regular and cloth slots; the far slot
// (only on a stage whose environment has far objects); the regular and cloth slots'
// opaque parts through the alternate (depth or G-buffer) shader.
enum class EStageObjectPass : std::uint8_t { kMain, kWater, kFar, kDepth };
// Draw side: the pass over the objects buffer `buffer` holds for the view; the count of
// entries drawn. With `writer` every material draws with it (the deferred renderer's
// G-buffer writer of the standard shader's scene slot) in place of the common set's
// standard shader; a `stencil` other than 0 is written where the objects draw.
std::uint32_t DrawStageObjectPass(EStageObjectPass pass, std::uint32_t view, std::uint32_t buffer,
                                  const fzgl::S_CAMERA& camera, fzgl::CShader* writer = nullptr,
                                  std::uint8_t stencil = 0);
// Every buffer emptied (the stage's objects are going).
void ClearStageObjectFrames();
// The frame buffer's cloth objects of a view as the sun's cascades take them (caster i is
// the buffer's cloth object i, its world box), and the ones a cascade listed drawn into
// it through the shadow pass's scene: the shadow render system's stage cloth hooks, which
// InstallStageShadowCasters hands it.
std::uint32_t ListStageClothCasters(std::uint32_t buffer, std::uint32_t view, SStageClothCaster* out,
                                    std::uint32_t capacity);
void DrawStageClothShadows(std::uint32_t buffer, std::uint32_t view, const std::uint8_t* indices, std::uint32_t count,
                           SPrimSetScene& scene);
// The same for the objects that cast (the buffer's casters of the view, in view or not):
// their world boxes, and the listed ones drawn as depth into the open cascade or face.
std::uint32_t ListStageModelCasters(std::uint32_t buffer, std::uint32_t view, SStageCasterBox* out,
                                    std::uint32_t capacity);
void DrawStageModelShadows(std::uint32_t buffer, std::uint32_t view, const std::uint16_t* indices, std::uint32_t count,
                           SPrimSetScene& scene);
// The stage's casters (its objects, cloth and grass) handed to the shadow render system
// and its grass to the reflective shadow maps, or taken back.
void InstallStageShadowCasters();
void RemoveStageShadowCasters();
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
    // The break pool's pieces the views chose to draw, and listed as casters.
    std::uint64_t piecesChosen;
    std::uint64_t piecesCasting;
    // Objects drawn as copies of their model's instanced draw.
    std::uint64_t instancedCopies;
    // Entries each pass drew: main, water, far, depth (the order of EStageObjectPass).
    std::uint64_t passEntries[4];
    // Views whose objects were laid out in their coordinators: once a recorded frame, by
    // its first pass, the later passes drawing that layout.
    std::uint64_t laidOutViews;
};
SStageObjectDrawTotals GetStageObjectDrawTotals();
void ResetStageObjectDrawTotals();

#pragma once
// The stages' object containers (entry 266 + s): the placed groups of the stage models,
// standing on the terrain the stage's terrain source describes, and the gimmick data
// file their gimmicks read.
#include "tools/fixtures/StageObjectWriter.h"

#include <cstdint>
#include <string>

namespace datagen {

class EntrySink;
struct StageTerrainHeights;

// Stage 0's bridge deck: its model, its collision box and its placement share these half
// extents (1.6 m along x, 8 m across, 20 cm thick).
inline constexpr float kBridgeDeckHalfLength = 80.0f, kBridgeDeckHalfWidth = 400.0f, kBridgeDeckHalfThickness = 10.0f;
// A door leaf of stage 0's double doors and gates (1.2 m wide, 2.2 m tall, 16 cm thick):
// its model, its collision box and the leaves' places either side of the gate's centre.
inline constexpr float kDoorLeafHalfWidth = 60.0f, kDoorLeafHalfHeight = 110.0f, kDoorLeafHalfThickness = 8.0f;
// A leaf of stage 0's breakable gates (10 m wide, of the door's height and thickness): its
// model, its collision box and the leaves' places. The gate's blocked cells for the AI lie
// 5 to 10 m either side of its centre and a cell before and behind the row of cells 1.25 m
// behind its centre, so the gate spans 20 m and its leaves stand on that row.
inline constexpr float kBreakGateLeafHalfWidth = 500.0f, kBreakGateLeafLine = -125.0f;
// The story field's breakable gate is a low fence of the same leaves, waist high (90 cm):
// it stops whoever walks into it and takes the swings' stones and waves as the tall gate
// does, yet the camera behind the fight's leader, a step before it, looks over it at the
// field beyond.
inline constexpr float kFieldFenceLeafHalfHeight = 45.0f;
// A ship's hull model and its collision box, standing on y = 0: its deck is its top.
inline constexpr float kHullHalfWidth = 150.0f, kHullHalfHeight = 80.0f, kHullHalfLength = 500.0f;
// The low crossing behind the story battle's leader, on the way back from the fight (3 m
// along x, 3 m across, 20 cm thick), its centre and its top a step above the highest
// ground under it.
inline constexpr float kCrossingHalfLength = 150.0f, kCrossingHalfWidth = 150.0f, kCrossingHalfThickness = 10.0f;
inline constexpr float kCrossingX = 29450.0f, kCrossingZ = 31600.0f, kCrossingRise = 25.0f;

// The ground height of the terrain heights at (x, z), bilinear between samples.
float SampleTerrainHeight(const StageTerrainHeights& heights, float x, float z);
fixtures::StageObjectFile StageObjectLayout(std::uint32_t stageId, const StageTerrainHeights& heights);
// With the heights the water's raised level and the tower's fall stand on the ground.
fixtures::GimmickDataFile StageGimmickData(std::uint32_t stageId, const StageTerrainHeights* heights = nullptr);
bool WriteStageObjects(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen

// One light propagation step that the cells holding occluders (the "Reflect" volume)
// block the same in every direction.
#define LPV_OCCLUSION 2
#include "LpvPropagation.hlsli"

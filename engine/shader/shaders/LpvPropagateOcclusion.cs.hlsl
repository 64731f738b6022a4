// One light propagation step that the occluders' faces (the "Geometry" volume) block.
#define LPV_OCCLUSION 1
#include "LpvPropagation.hlsli"

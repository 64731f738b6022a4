// One light propagation step with nothing blocking the light between cells.
#define LPV_OCCLUSION 0
#include "LpvPropagation.hlsli"

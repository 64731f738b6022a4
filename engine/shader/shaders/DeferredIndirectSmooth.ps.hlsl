// The indirect pass of the highest shadow quality: the propagated light blended over the
// eight cells about each pixel (DeferredIndirect.ps.hlsl).
#define INDIRECT_SMOOTH 1
#include "DeferredIndirect.ps.hlsl"

// The indirect pass with shadows off: no propagated light (DeferredIndirect.ps.hlsl).
#define INDIRECT_NONE 1
#include "DeferredIndirect.ps.hlsl"

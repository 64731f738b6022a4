// The hair's strands into the sun's cascade maps: the strand's window depth in the map's
// first channel, as the plain shadow program writes it for every other caster.
#include "TessellatedHair.hlsli"

float4 main(HairPixelIn i) : SV_Target {
    return float4(i.pos.z, 0, 0, 1);
}

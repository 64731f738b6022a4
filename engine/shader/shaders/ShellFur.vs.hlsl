// A fur shell over the standard placement: the vertex pushed out along its normal by the
// shell's offset ("vFur".x; 0 for the base pass), the pore pattern's coordinates carried
// beside the texture's.
#include "StandardVertex.hlsli"

cbuffer ShellFurVertexConstants : register(b6) {
    float4 vFur;
};

StandardVertexOut main(StandardVertexIn v) {
    v.pos += v.nrm * vFur.x;
    return StandardVertex(v);
}

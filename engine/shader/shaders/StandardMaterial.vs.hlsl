// The standard material's vertex program: rigid (palette entry 0) or palette skinning
// over up to four weighted bones, world-space normal and position for the lights, and
// texture stage 0's coordinates moved by its animation offset.
#include "StandardVertex.hlsli"

StandardVertexOut main(StandardVertexIn v) {
    return StandardVertex(v);
}

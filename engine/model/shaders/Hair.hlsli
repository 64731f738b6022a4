// What the hair tessellation passes share: the vertex list (per tessellated vertex its
// particle, its step within the particle's segment, the strand's first and last
// particle) and the steps a segment is cut into.
#define HAIR_SEGMENT_STEPS 4

struct HairVertexId {
    uint id : TEXCOORD0;
};

float HairStep(uint4 v) { return float(v.y) / HAIR_SEGMENT_STEPS; }

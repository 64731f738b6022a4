// The injection's geometry program: each point goes to the slice of its cell, in the
// cascade's range of slices ("nCasLevel" x "nLPV3DDepth" on); points outside the volume
// are dropped.
#include "LpvInjection.hlsli"

[maxvertexcount(1)]
void main(point LpvPoint input[1], inout PointStream<LpvLayerPoint> stream) {
    if (input[0].slice < 0) return;
    LpvLayerPoint o;
    o.p = input[0];
    o.layer = uint(input[0].slice + nCasLevel * nLPV3DDepth);
    stream.Append(o);
}

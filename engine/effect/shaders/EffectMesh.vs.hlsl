// A mesh instance: the mesh's position from stream 0 and the 64-byte instance record
// from stream 1, as the mesh file's declaration names them: three rows of its placement,
// its colour bytes (blue, green, red, alpha, then the two value bytes) read as 16-bit
// lanes, and its atlas cell as four 12-bit values (u and v of the cell's corner, its
// width and height, in 1/4095 of the texture) packed into the last eight bytes.
#include "Effect.hlsli"

float4x4 mLC;
float4 vSPort;

struct MeshVertex {
    float3 pos : POSITION;
    float4 row0 : BLENDWEIGHT0;
    float4 row1 : BLENDINDICES0;
    float4 row2 : BINORMAL0;
    int4 colour : COLOR1;
    int4 cell : TEXCOORD3;
};

EffectPixel main(MeshVertex v) {
    EffectPixel o;
    const float4 p = float4(v.pos, 1.0);
    const float3 world = float3(dot(p, v.row0), dot(p, v.row1), dot(p, v.row2));
    o.pos = mul(float4(world, 1.0), mLC);
    const uint c0 = uint(v.colour.x) & 0xFFFFu, c1 = uint(v.colour.y) & 0xFFFFu;
    o.col = float4(float(c1 & 0xFFu), float(c0 >> 8), float(c0 & 0xFFu), float(c1 >> 8)) / 255.0;
    const uint a = uint(v.cell.x) & 0xFFFFu, b = uint(v.cell.y) & 0xFFFFu, c = uint(v.cell.z) & 0xFFFFu;
    const float4 rect = float4(float(a & 0xFFFu), float((a >> 12) | ((b & 0xFFu) << 4)),
                               float((b >> 8) | ((c & 0xFu) << 8)), float(c >> 4)) / 4095.0;
    // The mesh's x-y plane from -1 to 1 spans the cell.
    o.uv = rect.xy + saturate(v.pos.xy * 0.5 + 0.5) * rect.zw;
    o.ports = float4(0.0, 0.0, ThroughPort(o.pos, vSPort));
    o.world = world;
    o.depth = o.pos.w;
    o.aux = 1.0;
    return o;
}

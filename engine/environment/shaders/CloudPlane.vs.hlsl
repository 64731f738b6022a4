// A cloud-plane vertex: the grid's coordinate spread over the plane's extent from its
// origin ("vCloudExtent"), raised on the curve (x^2 + z^2) x factor + constant about the
// plane's centre ("vCloudCurve".zw), and the density coordinates of both layers from
// their tilings and offsets ("vCloudLayers"). The world-to-projection matrix comes from
// the per-view globals.
#include "../../shader/shaders/ShaderGlobals.hlsli"

cbuffer CloudPlaneVertex : register(b6) {
    float4 vCloudExtent;
    float4 vCloudLayers[2];
    float4 vCloudCurve;
};

struct CloudVertex {
    float4 pos : SV_Position;
    float4 uv : TEXCOORD0;
    float2 offset : TEXCOORD1;
};

CloudVertex main(float2 grid : POSITION) {
    CloudVertex o;
    const float2 flat = vCloudExtent.zw + grid * vCloudExtent.xy;
    const float2 centre = vCloudExtent.zw + 0.5 * vCloudExtent.xy;
    const float2 r = flat - centre;
    const float height = dot(r, r) * vCloudCurve.z + vCloudCurve.w;
    o.pos = mul(float4(flat.x, height, flat.y, 1.0), mW2P);
    o.uv = float4(grid * vCloudLayers[0].xy + vCloudLayers[1].xy, grid * vCloudLayers[0].zw + vCloudLayers[1].zw);
    o.offset = r;
    return o;
}

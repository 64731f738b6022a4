// The point-light copy (file 198): the frame's uploaded point lights into the lights the
// clusters read, the first nPointLightNum of them.
cbuffer PointLightCopyConstants : register(b0) {
    uint nPointLightNum;
};

StructuredBuffer<float4> sUploaded : register(t0);
RWStructuredBuffer<float4> uLights : register(u0);

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    if (id.x >= nPointLightNum) return;
    uLights[id.x] = sUploaded[id.x];
}

// Brings a range of point lights the light output wrote in the effects' own units into
// the scene's: the sphere's centre and radius are multiplied by "fScale" and the falloff
// term, which multiplies a squared distance, divided by its square. An empty light
// (negative radius) stays empty. Lights "nFirst" to "nFirst" + "nCount" - 1; every index
// is tested against the buffer it touches.
RWStructuredBuffer<uint> LightCullingBuffer : register(u0);
RWStructuredBuffer<uint> LightAttributeBuffer : register(u1);

uint nFirst;
uint nCount;
float fScale;

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    if (id.x >= nCount) return;
    const uint s = nFirst + id.x;
    if (s < nFirst) return;
    uint words, stride;
    LightCullingBuffer.GetDimensions(words, stride);
    const uint at = 4u * s;
    if (at + 3u >= words || at < s) return;
    const float r = asfloat(LightCullingBuffer[at + 3u]);
    if (!(r >= 0.0)) return;
    for (uint k = 0u; k < 4u; ++k) LightCullingBuffer[at + k] = asuint(asfloat(LightCullingBuffer[at + k]) * fScale);
    LightAttributeBuffer.GetDimensions(words, stride);
    const uint term = 8u * s + 4u;
    if (term >= words) return;
    LightAttributeBuffer[term] = asuint(asfloat(LightAttributeBuffer[term]) / (fScale * fScale));
}

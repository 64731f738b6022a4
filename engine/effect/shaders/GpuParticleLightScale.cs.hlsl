// Brings a range of lights the light output wrote in the effects' own units into the
// scene's: the sphere's centre and radius are multiplied by "fScale" and the falloff
// term, which multiplies a squared distance, divided by its square. With "nSpotLights"
// the records are the spot lights' fifteen floats (position, direction, colour, falloff
// terms, range squared and the cone's two terms): the position is scaled too and the
// range squared by the scale's square; else the point lights' two four-float entries
// (colour, falloff terms). An empty light (negative radius) stays empty. Lights
// "nFirst" to "nFirst" + "nCount" - 1; every index is tested against the buffer it
// touches.
RWStructuredBuffer<uint> LightCullingBuffer : register(u0);
RWStructuredBuffer<uint> LightAttributeBuffer : register(u1);

uint nFirst;
uint nCount;
float fScale;
uint nSpotLights;

void Scale(uint word, uint words, float by) {
    if (word < words) LightAttributeBuffer[word] = asuint(asfloat(LightAttributeBuffer[word]) * by);
}
void Shrink(uint word, uint words, float by) {
    if (word < words) LightAttributeBuffer[word] = asuint(asfloat(LightAttributeBuffer[word]) / by);
}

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
    const float squared = fScale * fScale;
    if (nSpotLights != 0u) {
        const uint record = 15u * s;
        if (record / 15u != s) return;
        for (uint c = 0u; c < 3u; ++c) Scale(record + c, words, fScale);
        Shrink(record + 9u, words, squared);
        Scale(record + 12u, words, squared);
        return;
    }
    Shrink(8u * s + 4u, words, squared);
}

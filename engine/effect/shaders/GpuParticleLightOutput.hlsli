// The light output of the light kinds: one thread a light slot i, writing light
// "nStartIndex" + i of the scene's buffers. A dead light, one without range and a spot
// light without a direction are empty lights (position 0 and radius -1). Every index
// is tested against the buffer it writes, so a range past the renderer's room drops
// its lights instead of writing past the buffers.
#define LIGHT_OUTPUT
#include "GpuParticleLight.hlsli"

StructuredBuffer<uint> LightParticleBuffer : register(t1);
RWStructuredBuffer<uint> LightCullingBuffer : register(u0);
RWStructuredBuffer<uint> LightAttributeBuffer : register(u1);
RWStructuredBuffer<uint> LightExAttributeBuffer : register(u2);
RWStructuredBuffer<uint> ScatterAttributeBuffer : register(u3);

uint nMaxParticleNum;
uint nParticleManagerAddress;
uint nMaxMainParticleNum;
uint nMainParticleManagerAddress;
uint nExAttrFlags;
uint nExAttrNum;
uint nAttType;
float fOccRate;
float2 vScatterAttr;
uint nStartIndex;

#define ATTR_COLOUR 1
#define ATTR_OFFSET 15
#define ATTR_SCALARS 33
#define SMALLEST 0.0000119209

uint LightWord(uint n, uint o, uint i) {
    uint words, stride;
    LightParticleBuffer.GetDimensions(words, stride);
    const uint word = (o >> 2) * n + i;
    return word < words ? LightParticleBuffer[word] : 0u;
}
float LightFloat(uint n, uint o, uint i) { return asfloat(LightWord(n, o, i)); }
float3 LightVector(uint n, uint o, uint i) {
    return float3(LightFloat(n, o, i), LightFloat(n, o + 4u, i), LightFloat(n, o + 8u, i));
}

// One word of a light buffer, dropped past its end.
#define PUT_WORD(buffer, word, value)                                                                  \
    {                                                                                                 \
        uint words_, stride_;                                                                          \
        buffer.GetDimensions(words_, stride_);                                                         \
        if ((word) < words_) buffer[(word)] = (value);                                                 \
    }
#define PUT_FLOAT4(buffer, entry, v)                                                                   \
    {                                                                                                 \
        const float4 v_ = (v);                                                                        \
        for (uint k_ = 0u; k_ < 4u; ++k_) PUT_WORD(buffer, 4u * (entry) + k_, asuint(v_[k_]))          \
    }
// A spot light's record is five three-float entries, fifteen floats as the scene's spot
// parameters hold them.
#define PUT_FLOAT3(buffer, entry, v)                                                                   \
    {                                                                                                 \
        const float3 v_ = (v);                                                                        \
        for (uint k_ = 0u; k_ < 3u; ++k_) PUT_WORD(buffer, 3u * (entry) + k_, asuint(v_[k_]))          \
    }

void EmptyLight(uint s) {
    PUT_FLOAT4(LightCullingBuffer, s, float4(0, 0, 0, -1))
#ifdef SPOT_LIGHT
    PUT_FLOAT3(LightAttributeBuffer, 5u * s + 4u, float3(-1, 0, 0))
#endif
}

float3 MainVector(uint mainN, uint id, uint m) {
    const uint o = uint(s_mainAttributes[id]);
    return float3(MainFloat(mainN, o, m), MainFloat(mainN, o + 4u, m), MainFloat(mainN, o + 8u, m));
}
// The upper 3 x 3 of the main particle's world matrix, rows as stored.
float3x3 MainTurn(uint mainN, uint m) {
    const uint o = uint(s_mainAttributes[ATTR_WORLD_MATRIX]);
    return float3x3(MainFloat(mainN, o, m), MainFloat(mainN, o + 4u, m), MainFloat(mainN, o + 8u, m),
                    MainFloat(mainN, o + 16u, m), MainFloat(mainN, o + 20u, m), MainFloat(mainN, o + 24u, m),
                    MainFloat(mainN, o + 32u, m), MainFloat(mainN, o + 36u, m), MainFloat(mainN, o + 40u, m));
}

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID, uint thread : SV_GroupIndex) {
    LoadAttributeTable(thread, nParticleManagerAddress);
    LoadMainAttributeTable(thread, nMainParticleManagerAddress);
    const uint n = nMaxParticleNum, mainN = nMaxMainParticleNum, i = id.x;
    if (i >= n) return;
    const uint s = nStartIndex + i;
    // A start past the index range would wrap onto the first lights.
    if (s < nStartIndex) return;
    const uint m = LightWord(n, LIGHT_MAIN_INDEX, i);
    if ((LightWord(n, 4u, i) & ALIVE_BIT) == 0u || m >= mainN) {
        EmptyLight(s);
        return;
    }
    const uint flags = BlockWord(nParticleManagerAddress + LIGHT_FLAGS);
    const uint selectors = BlockWord(nParticleManagerAddress + LIGHT_SELECTORS);
    const uint scaleA = ATTR_SCALARS + (selectors & 0xFFFFu), scaleB = ATTR_SCALARS + (selectors >> 16);
    float r = LightFloat(n, LIGHT_RANGE, i);
    if (!(r > 0.0)) {
        EmptyLight(s);
        return;
    }
    if ((flags & 4u) != 0u && scaleA < ATTRIBUTE_COUNT && MainCarries(scaleA)) {
        r *= MainScalar(mainN, scaleA, m);
        if (!(r > 0.0)) {
            EmptyLight(s);
            return;
        }
    }
    const bool turned = MainCarries(ATTR_WORLD_MATRIX);
#ifdef SPOT_LIGHT
    float3 d = LightVector(n, LIGHT_DIRECTION, i);
    if (!(dot(d, d) >= SMALLEST)) {
        EmptyLight(s);
        return;
    }
    d = normalize(d);
    if ((flags & 32u) != 0u && turned) d = mul(d, MainTurn(mainN, m));
#endif
    float3 c = LightVector(n, LIGHT_COLOUR, i);
    if ((flags & 2u) != 0u && MainCarries(ATTR_COLOUR)) {
        const uint packed = MainWord(mainN, uint(s_mainAttributes[ATTR_COLOUR]), m);
        c *= float3(float((packed >> 16) & 255u), float((packed >> 8) & 255u), float(packed & 255u)) / 255.0;
    }
    const float k = max(LightFloat(n, LIGHT_FALLOFF, i), SMALLEST);
    float3 p = MainCarries(ATTR_WORLD_SPAWN) ? MainVector(mainN, ATTR_WORLD_SPAWN, m) : float3(0, 0, 0);
    if (AttributeOffset(ATTR_OFFSET) >= 0) {
        float3 offset = LightVector(n, uint(AttributeOffset(ATTR_OFFSET)), i);
        if ((flags & 8u) != 0u && scaleB < ATTRIBUTE_COUNT && MainCarries(scaleB)) offset *= MainScalar(mainN, scaleB, m);
        if ((flags & 16u) != 0u && turned) offset = mul(offset, MainTurn(mainN, m));
        p += offset;
    }
    const uint own = LightWord(n, LIGHT_TYPE_WORD, i) >> 16;
    const uint t = (nAttType == 0u || (nAttType & 0x80u) != 0u) ? own : nAttType;
    const float e = LightFloat(n, LIGHT_EXPONENT, i);
    float4 terms = float4(0, 0, 0, 0);
    if (t == 2u) {
        const float q = 1.0 / (r * k);
        terms = float4(q * q, e + 1.0, 0, 0);
    } else if (t == 1u) {
        terms = float4(1.0, 0, (1.0 - k) / (r * r * k), 0);
    }
#ifdef SPOT_LIGHT
    const float a = LightFloat(n, LIGHT_INNER, i), b = LightFloat(n, LIGHT_OUTER, i);
    const float outer = min(max(a, b), 179.99881), inner = min(max(0.0, a), 179.99762);
    const float ho = outer * (3.14159265 / 360.0), hi = inner * (3.14159265 / 360.0);
    const float co = cos(ho), ci = cos(hi);
    const float reach = r / (2.0 * co);
    // Equal cone angles give a hard edge rather than a division by zero.
    const float span = abs(ci - co) > SMALLEST ? ci - co : SMALLEST;
    PUT_FLOAT4(LightCullingBuffer, s, float4(p + d * reach, reach))
    PUT_FLOAT3(LightAttributeBuffer, 5u * s, p)
    PUT_FLOAT3(LightAttributeBuffer, 5u * s + 1u, d)
    PUT_FLOAT3(LightAttributeBuffer, 5u * s + 2u, c)
    PUT_FLOAT3(LightAttributeBuffer, 5u * s + 3u, terms.xyz)
    PUT_FLOAT3(LightAttributeBuffer, 5u * s + 4u, float3(r * r, -co / span, -1.0 / span))
#else
    PUT_FLOAT4(LightCullingBuffer, s, float4(p, r))
    PUT_FLOAT4(LightAttributeBuffer, 2u * s, float4(c, 0))
    PUT_FLOAT4(LightAttributeBuffer, 2u * s + 1u, terms)
#endif
    uint j = s * nExAttrNum;
    if ((nExAttrFlags & 1u) != 0u) {
        PUT_WORD(LightExAttributeBuffer, j, t)
        ++j;
    }
    if ((nExAttrFlags & 2u) != 0u) {
        PUT_WORD(LightExAttributeBuffer, j, uint(saturate(fOccRate) * 255.0))
        ++j;
    }
    if ((nExAttrFlags & 4u) != 0u) PUT_WORD(LightExAttributeBuffer, j, LightWord(n, LIGHT_EXTRA_ATTRIBUTE, i) & 0xFFFFu)
    PUT_WORD(ScatterAttributeBuffer, 2u * s, asuint(vScatterAttr.x))
    PUT_WORD(ScatterAttributeBuffer, 2u * s + 1u, asuint(vScatterAttr.y))
}

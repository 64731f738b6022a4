// The vertex pass of the sprite and plane kinds: each live particle inside the view
// becomes six 32-byte effect vertices (corners 0, 1, 2 and 2, 1, 3) at a place an atomic
// add on the indirect draw's vertex count reserves. A sprite program defines its quad
// axes (SpriteAxes) and its view lighting words (NormalWord, TangentWord, CornerWord,
// ReflectionWord, DirWord), the plane program PLANE_PARTICLES and its FillWords, before
// including this, after GpuParticle.hlsli with the particle storage at unordered slot 1.

RWStructuredBuffer<uint> VertexBuffer : register(u0);


// The value byte of the draw record (particle byte 35), plus 128 with flag bit 5.
uint ValueByte(uint header) {
    const uint flags = (header >> 16) & 0xFFu;
    return ((header >> 24) + ((flags & 0x20u) != 0u ? 128u : 0u)) & 0xFFu;
}

#ifndef PLANE_PARTICLES
// Words A and B of corner c by the primitive type, as the CPU's quad fills of the
// sprite paths write them (auxiliary values left 0); types without a fill there, or
// whose fill the program does not carry, get 0 in both.
uint2 FillWords(uint type, uint colour, uint value, uint c, uint facing) {
    const uint alpha = colour & 0xFF000000u;
    if (type <= 8u && type != 2u && type != 5u) return uint2(colour, value << 24);
    if (type == 2u || type == 5u) return uint2(colour, (value << 24) | NormalWord());
    if (type == 17u || type == 18u) return uint2(colour, (value << 24) | CornerWord(c));
    if (type == 23u || type == 58u) return uint2(alpha | DirWord(0u), (value << 24) | DirWord(1u));
    if (type == 36u || type == 37u) return uint2(alpha | CornerWord(c), (value << 24) | ReflectionWord(c));
    if (type == 42u || type == 43u) return uint2(alpha | NormalWord(), (value << 24) | TangentWord());
    return uint2(0u, 0u);
}
#endif

// Vertex v at words 8v to 8v + 7: position, auxiliary value (1, the w the effect
// programs read with the position), word A, word B, u, v.
void WriteVertex(uint v, float3 p, uint2 words, float2 uv) {
    const uint at = 8u * v;
    VertexBuffer[at] = asuint(p.x);
    VertexBuffer[at + 1u] = asuint(p.y);
    VertexBuffer[at + 2u] = asuint(p.z);
    VertexBuffer[at + 3u] = asuint(1.0); // the position's w, as the CPU quads start theirs
    VertexBuffer[at + 4u] = words.x;
    VertexBuffer[at + 5u] = words.y;
    VertexBuffer[at + 6u] = asuint(uv.x);
    VertexBuffer[at + 7u] = asuint(uv.y);
}

bool OutsideView(float4 clip, float2 extent) {
    const float w = abs(clip.w);
    return clip.x + extent.x < -w || clip.x - extent.x > w || clip.y + extent.y < -w || clip.y - extent.y > w ||
           clip.z < -w || clip.z > w;
}

// The quad of particle i about its centre, its half axes given, written as six vertices.
// `facing` is the plane's facing-normal word, which only the plane's fills read.
void ExpandQuad(uint n, uint i, uint indirect, float3 centre, float3 first, float3 second, uint facing) {
    const float4 rect = float4(ParticleFloat(n, SPRITE_RECT, i), ParticleFloat(n, SPRITE_RECT + 4u, i),
                               ParticleFloat(n, SPRITE_RECT + 8u, i), ParticleFloat(n, SPRITE_RECT + 12u, i));
    const float3 corners[4] = {centre - first + second, centre - first - second, centre + first + second,
                               centre + first - second};
    const float2 uvs[4] = {rect.xy, rect.xw, rect.zy, rect.zw};
    const uint type = ParticleWord(n, 40u, i) >> 16;
    const uint colour = ParticleWord(n, SPRITE_COLOUR, i);
    const uint value = ValueByte(ParticleWord(n, 32u, i));

    // Six vertices a particle, never more than six a slot: a second vertex pass
    // without the indirect reset in between writes nothing past the work buffer.
    if ((indirect >> 2) >= ParticleWords()) return;
    uint v;
    InterlockedAdd(ParticleBuffer[indirect >> 2], 6u, v);
    if (v > 6u * n - 6u) return;
    uint vertexWords, stride;
    VertexBuffer.GetDimensions(vertexWords, stride);
    if (v + 6u > vertexWords / 8u) return;
    const uint order[6] = {0u, 1u, 2u, 2u, 1u, 3u};
    for (uint k = 0u; k < 6u; ++k) {
        const uint c = order[k];
        WriteVertex(v + k, corners[c], FillWords(type, colour, value, c, facing), uvs[c]);
    }
}

#ifndef PLANE_PARTICLES
void ExpandSprite(uint n, uint i, uint indirect, float4x4 toClip, float2 clipScale) {
    if (i >= n || !IsAlive(n, i)) return;
    const float3 centre = float3(ParticleFloat(n, SPRITE_POSITION, i), ParticleFloat(n, SPRITE_POSITION + 4u, i),
                                 ParticleFloat(n, SPRITE_POSITION + 8u, i));
    const float width = ParticleFloat(n, SPRITE_WIDTH, i), height = ParticleFloat(n, SPRITE_HEIGHT, i);
    const float4 clip = mul(float4(centre, 1.0), toClip);
    if (OutsideView(clip, (width + height) * clipScale)) return;
    float3 first, second;
    SpriteAxes(n, i, first, second);
    ExpandQuad(n, i, indirect, centre, first * (0.5 * width), second * (0.5 * height), 0u);
}
#endif

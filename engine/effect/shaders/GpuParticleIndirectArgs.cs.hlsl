// Resets the vertex count of an element's indirect draw before its vertex pass.
RWStructuredBuffer<uint> ParticleBuffer : register(u0);

uint2 nIndirectOffset;

[numthreads(1, 1, 1)]
void main() {
    uint words, stride;
    ParticleBuffer.GetDimensions(words, stride);
    const uint at = nIndirectOffset.x >> 2;
    if (at >= words || words - at < 4u) return;
    ParticleBuffer[at] = 0u;
    ParticleBuffer[at + 1u] = nIndirectOffset.y;
    ParticleBuffer[at + 2u] = 0u;
    ParticleBuffer[at + 3u] = 0u;
}

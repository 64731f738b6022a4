// Zeroes the live-particle count before the frame's update passes count again.
RWStructuredBuffer<uint> ParticleCountBuffer : register(u0);

[numthreads(1, 1, 1)]
void main() { ParticleCountBuffer[0] = 0u; }

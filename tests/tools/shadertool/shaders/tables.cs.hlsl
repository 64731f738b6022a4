// Tables in the slots past the unordered bindings (as the effect engine's noise tables
// at t125 to t127), beside blocks in low slots, summed into an unordered buffer.
StructuredBuffer<uint> low : register(t0);
StructuredBuffer<uint> next : register(t2);
StructuredBuffer<uint> permutation : register(t125);
StructuredBuffer<float4> vectors : register(t127);
RWByteAddressBuffer sums : register(u0);
[numthreads(4, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    const uint at = permutation[id.x] & 3u;
    sums.Store(id.x * 4u, low[id.x] + next[id.x] + asuint(vectors[at].x));
}

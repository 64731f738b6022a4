// A compute program for the pass tests: it only has to exist.
RWStructuredBuffer<uint> outCount : register(u0);

[numthreads(1, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    outCount[id.x] = id.x;
}

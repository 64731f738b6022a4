// Counts the hair instances to expand: one a thread below the instance count.
cbuffer HairCountConstants : register(b0) {
    uint nInstNum;
};

RWBuffer<uint> uCountBuffer : register(u0);

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    if (id.x >= nInstNum) return;
    InterlockedAdd(uCountBuffer[0], 1u);
}

// The largest constant buffer, whose one array of 4096 elements has a count wider than
// a handle's 12 bits.
cbuffer cbWide : register(b1) {
    float4 vMany[4096];
};
cbuffer cbNear : register(b0) {
    float4 vNear;
};
RWStructuredBuffer<float4> outValues : register(u0);
[numthreads(1, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    outValues[id.x] = vMany[id.x] + vNear;
}

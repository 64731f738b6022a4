// The buffer clear (file 197, item 5): every word of the bound buffer to the value.
cbuffer BufferClearConstants : register(b0) {
    uint nClearValue;
};

RWBuffer<uint> uBuffer : register(u0);

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    uBuffer[id.x] = nClearValue;
}

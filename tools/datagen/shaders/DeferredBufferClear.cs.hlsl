// The counter clear (file 197, item 5): the bound counter's word to the value, by one
// thread of the one group the renderer dispatches (the others would write past a
// one-word buffer).
cbuffer BufferClearConstants : register(b0) {
    uint nClearValue;
};

RWByteAddressBuffer uBuffer : register(u0);

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    if (id.x == 0) uBuffer.Store(0, nClearValue);
}

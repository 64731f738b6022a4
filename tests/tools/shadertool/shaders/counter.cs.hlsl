// InterlockedAdd with an unsigned literal; the signed literal is refused (see refused/).
RWByteAddressBuffer counters : register(u1);
RWTexture2D<float4> image : register(u0);
StructuredBuffer<float4> inputs : register(t2);
[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    counters.InterlockedAdd(0, 1u);
    image[id.xy] = inputs[id.x] + image[id.xy];
}

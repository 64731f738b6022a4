// Every thread adds one to the first word of the buffer in unordered slot 1 and
// writes its group's number into the image in slot 0.
RWByteAddressBuffer counters : register(u1);
RWTexture2D<float4> image : register(u0);
[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID, uint3 group : SV_GroupID) {
    counters.InterlockedAdd(0, 1u);
    image[id.xy] = float4(group.x / 4.0, 0, 0, 1);
}

// Positions already carried to clip space on the CPU (the camera's or a cascade's), with
// the world position passed on for the receiver.
struct ClipWorldOut {
    float4 pos : SV_Position;
    float3 world : TEXCOORD0;
};

ClipWorldOut main(float4 clip : POSITION, float3 world : TEXCOORD0) {
    ClipWorldOut o;
    o.pos = clip;
    o.world = world;
    return o;
}

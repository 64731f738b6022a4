// The general shader's block constant times its block resource as the frame's colour:
// neither is declared by any program class; both reach the program through the entry.
Texture2D<float4> sDetail : register(t0);

cbuffer GeneralConstants : register(b6) {
    float4 cTint;
};

float4 main(float4 pos : SV_Position) : SV_Target {
    return cTint * sDetail.Load(int3(1, 1, 0));
}

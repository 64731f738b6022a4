// The general shader's pixel program: the entry's detail texture times its tint, two
// names no program class declares, which reach the program through the library entry's
// initial-value block (a constant "cTint" and a resource bound to "sDetail").
Texture2D<float4> sDetail : register(t0);

cbuffer GeneralConstants : register(b6) {
    float4 cTint;
};

float4 main(float4 pos : SV_Position) : SV_Target {
    return cTint * sDetail.Load(int3(1, 1, 0));
}

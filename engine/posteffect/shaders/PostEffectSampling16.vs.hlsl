// The sampling program of 16 tap(s).
#define POSTEFFECT_TAPS 16
#include "PostEffectSampling.hlsli"

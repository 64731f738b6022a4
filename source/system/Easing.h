#pragma once
// Scalar interpolation and easing from a to b over t in 0..1. The integer forms take
// t as num / den and truncate the result toward zero; a den of 0 answers a.
#include <cstdint>

float LerpF(float a, float b, float t);
std::int32_t LerpInt(std::int32_t a, std::int32_t b, std::int32_t num, std::int32_t den);

float EaseInSine(float a, float b, float t);
std::int32_t EaseInSineInt(std::int32_t a, std::int32_t b, std::int32_t num, std::int32_t den);
float EaseOutSine(float a, float b, float t);
std::int32_t EaseOutSineInt(std::int32_t a, std::int32_t b, std::int32_t num, std::int32_t den);
float EaseInOutCosine(float a, float b, float t);
std::int32_t EaseInOutCosineInt(std::int32_t a, std::int32_t b, std::int32_t num, std::int32_t den);
// Runs from b at t = 0 back to a at t = 1.
float EaseInOutCosineReverse(float a, float b, float t);
std::int32_t EaseInOutCosineReverseInt(std::int32_t a, std::int32_t b, std::int32_t num, std::int32_t den);

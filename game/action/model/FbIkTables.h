#pragma once
// The fixed link tables of the model kinds that have a full-body IK body (2, 4, 22, 24):
// per link its joint, how its length is measured, its box, centre of mass, frame, mass
// and the joint that ties it to its parent link.
#include <cstdint>

enum FbIkAxisCode : std::uint8_t { kAxisPX, kAxisPY, kAxisPZ, kAxisNX, kAxisNY, kAxisNZ };

// The axis code of a x b; two parallel axes (or a code past -Z) answer -Z, as the tables
// read it.
std::uint8_t CrossAxisIndex(std::uint8_t a, std::uint8_t b);

struct FbIkLinkRow {
    static constexpr float kDistance = -1000.0f; // the length is the two joints' distance
    enum : std::uint8_t { kRoot = 255, kHinge = 0, kLimited = 1 };
    std::uint8_t joint;
    std::uint8_t lengthJoint;
    float length;
    float widthA;
    float widthB;
    // The centre of mass: half the length along x, or the fixed offset.
    bool halfLength;
    float centre[3];
    FbIkAxisCode firstAxis;
    FbIkAxisCode thirdAxis;
    float mass;
    std::uint8_t jointType;
    // Multiples of pi: four limits (a hinge uses the first two), then the range.
    float limits[4];
    float lower;
    float upper;
};

// The kind's rows (null, 0 links, for a kind without tables) and its solver tolerance.
const FbIkLinkRow* FbIkLinkTable(std::int32_t kind, std::uint32_t* count);
float FbIkSolverTolerance(std::int32_t kind);

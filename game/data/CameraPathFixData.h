#pragma once
// Camera paths of scripted scenes: each record places a start and an end key of two
// points around two anchors and names the record that continues the path.
#include "engine/math/MathTypes.h"
#include "game/data/FixTable.h"

#include <cstdint>

struct CCameraCtlFixData {
    static constexpr std::uint32_t kStoredSize = 24;
    std::int16_t id;
    std::uint16_t time;   // of the move that ends at this record's end key
    std::int16_t nextId;  // negative: the chain ends
    std::int16_t distances[4]; // points A, B (around anchor 2), C, D (around anchor 1)
    std::uint8_t byte14;
    std::int8_t angles[4][2]; // alpha, beta per point, in steps of 5 degrees
    std::uint8_t byte23;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }

    // Points A..D around the anchor; null axes are the x and y axes.
    Vector4 GetPointA(const Vector4& anchor, const Vector4* axis1, const Vector4* axis2) const;
    Vector4 GetPointB(const Vector4& anchor, const Vector4* axis1, const Vector4* axis2) const;
    Vector4 GetPointC(const Vector4& anchor, const Vector4* axis1, const Vector4* axis2) const;
    Vector4 GetPointD(const Vector4& anchor, const Vector4* axis1, const Vector4* axis2) const;

private:
    Vector4 PointAround(std::uint32_t point, const Vector4& anchor, const Vector4* axis1, const Vector4* axis2) const;
};

OVT_FIX_TABLE(CAllCameraCtlFixData, CCameraCtlFixData, 100, 100);

// (0, 0, distance) turned by alpha degrees about axis1 (x when null), then by beta
// degrees about axis2 (y when null), placed at the anchor; w is the anchor's.
Vector4 PointFromSpherical(const Vector4& anchor, float distance, float alpha, float beta, const Vector4* axis1,
                           const Vector4* axis2);

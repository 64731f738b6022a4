#pragma once
// Support mappings: the view of one convex shape that the portal solver works through
// (an interior point, the farthest point along a direction, the nearest point to a
// point). Adapters hold a reference to a record they do not own and live on the
// caller's stack for one query.

#include <cstdint>

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

class ISupportMapping {
public:
    virtual ~ISupportMapping() = default;
    virtual void Center(Vector4* out) const = 0;
    // direction: unit, w 0. featureId is written only by shapes that number their points.
    virtual void Support(Vector4* out, const Vector4& direction, uint32_t* featureId) const = 0;
    virtual void ClosestPoint(Vector4* out, const Vector4& point) const = 0;
};

class CCapsuleSupport final : public ISupportMapping {
public:
    explicit CCapsuleSupport(const S_CAPSULE& shape) : shape_(shape) {}
    void Center(Vector4* out) const override;
    void Support(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void ClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_CAPSULE& shape_;
};

class CCylinderSupport final : public ISupportMapping {
public:
    explicit CCylinderSupport(const S_CYLINDER& shape) : shape_(shape) {}
    void Center(Vector4* out) const override;
    void Support(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void ClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_CYLINDER& shape_;
};

class CSegmentSupport final : public ISupportMapping {
public:
    explicit CSegmentSupport(const S_SEGMENT& shape) : shape_(shape) {}
    void Center(Vector4* out) const override;
    void Support(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void ClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_SEGMENT& shape_;
};

class CTriangleSupport final : public ISupportMapping {
public:
    explicit CTriangleSupport(const S_TRIANGLE& shape) : shape_(shape) {}
    void Center(Vector4* out) const override;
    void Support(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void ClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_TRIANGLE& shape_;
};

}  // namespace fzgl

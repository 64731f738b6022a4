#pragma once
// Support mappings: the view of one convex shape that the portal solver works through
// (an interior point, the farthest point along a direction, the nearest point to a
// point). Adapters hold a reference to a record they do not own and live on the
// caller's stack for one query.

#include <cstdint>

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

class CSupportShape {
public:
    virtual ~CSupportShape() = default;
    virtual void GetCenter(Vector4* out) const = 0;
    // direction: unit, w 0. featureId is written only by shapes that number their points.
    virtual void GetSupport(Vector4* out, const Vector4& direction, uint32_t* featureId) const = 0;
    virtual void GetClosestPoint(Vector4* out, const Vector4& point) const = 0;
};

class CCapsuleSupport final : public CSupportShape {
public:
    explicit CCapsuleSupport(const S_CAPSULE& shape) : shape_(shape) {}
    void GetCenter(Vector4* out) const override;
    void GetSupport(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void GetClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_CAPSULE& shape_;
};

class CCylinderSupport final : public CSupportShape {
public:
    explicit CCylinderSupport(const S_CYLINDER& shape) : shape_(shape) {}
    void GetCenter(Vector4* out) const override;
    void GetSupport(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void GetClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_CYLINDER& shape_;
};

class CSegmentSupport final : public CSupportShape {
public:
    explicit CSegmentSupport(const S_SEGMENT& shape) : shape_(shape) {}
    void GetCenter(Vector4* out) const override;
    void GetSupport(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void GetClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_SEGMENT& shape_;
};

class CTriangleSupport final : public CSupportShape {
public:
    explicit CTriangleSupport(const S_TRIANGLE& shape) : shape_(shape) {}
    void GetCenter(Vector4* out) const override;
    void GetSupport(Vector4* out, const Vector4& direction, uint32_t* featureId) const override;
    void GetClosestPoint(Vector4* out, const Vector4& point) const override;

private:
    const S_TRIANGLE& shape_;
};

}  // namespace fzgl

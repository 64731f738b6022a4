#pragma once
// The load check shared by the motion, force, field, rotation and torque trees: records
// inside the block and off the element's own fields, attributes the particles carry,
// written attributes off the engine's pointers, expressions that verify.
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/expr/EffectExpressionVerify.h"

#include <cstdint>
#include <initializer_list>

namespace fzgl {

// Hears of every header whose operation pointer binding writes.
using MotionSpanVisit = void (*)(void* context, const std::uint8_t* at, std::uint64_t bytes);

struct MotionTreeCheck {
    static constexpr std::uint32_t kHeader = 16;
    static constexpr std::uint32_t kElementOwnBytes = 548;
    static constexpr std::uint32_t kOwnerAttr = 27;

    const std::uint8_t* element;
    const std::uint8_t* begin;
    const std::uint8_t* end;
    std::uint32_t particleSize;
    MotionSpanVisit written;
    void* context;

    bool Carries(std::uint32_t id, std::uint32_t width) const {
        const std::int32_t offset = ElementAttributeOffset(element, id);
        return offset >= 0 && static_cast<std::uint64_t>(offset) + width <= particleSize;
    }
    // The owner pointer itself (8 bytes).
    bool Owner() const { return Carries(kOwnerAttr, 8); }
    // A written attribute also keeps off the engine's pointers (parent link, proxy).
    bool Writes(std::uint32_t id, std::uint32_t width) const {
        if (!Carries(id, width)) return false;
        const std::uint64_t at = static_cast<std::uint32_t>(ElementAttributeOffset(element, id));
        for (const std::uint32_t pointer : {kOwnerAttr, 58u}) {
            const std::int32_t p = ElementAttributeOffset(element, pointer);
            if (p >= 0 && at < static_cast<std::uint64_t>(p) + 8 && static_cast<std::uint64_t>(p) < at + width) return false;
        }
        return true;
    }
    // The record lies in the block, word-aligned (expressions are read as words), off the
    // element's own fields.
    bool Record(const std::uint8_t* at, std::uint64_t bytes) const {
        if (!at || at < begin || at > end || bytes > static_cast<std::uint64_t>(end - at) || (at - begin) % 4 != 0) return false;
        return !(at < element + kElementOwnBytes && element < at + bytes);
    }
    // A header binding writes: the record check, then the visit.
    bool Header(const std::uint8_t* at) const {
        if (!Record(at, kHeader)) return false;
        if (written) written(context, at, kHeader);
        return true;
    }
    const std::uint8_t* Link(const std::uint8_t* field) const {
        const std::int32_t offset = EffectI32(field);
        return offset == 0 ? nullptr : field + offset;
    }
    bool Expression(const std::uint8_t* object, std::uint32_t codeAt, ExpressionType type) const {
        if (!Record(object, codeAt + 4)) return false;
        const std::uint64_t words = static_cast<std::uint64_t>(end - object - codeAt) / 4;
        const ExpressionInputShape particle{particleSize};
        return VerifyEffectExpression(reinterpret_cast<const std::uint32_t*>(object + codeAt),
                                      static_cast<std::uint32_t>(words < 0xFFFFFFFFu ? words : 0xFFFFFFFFu), type, particle,
                                      end, nullptr) == ExpressionVerifyResult::Ok;
    }
};

} // namespace fzgl

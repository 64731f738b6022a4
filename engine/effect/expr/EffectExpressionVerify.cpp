/*
 * Parses an expression stream by recursive descent, without evaluating anything, and answers the
 * first rule it finds broken. VfNode reads an opcode and hands its operands to the parser of the
 * type the parent asked for, which calls VfNode again for each child. A VerifyWalk carries the
 * read position, the limits and the nesting depth through these calls, while the input shape
 * travels beside it and changes when a node moves to another record. Operands are consumed
 * strictly in stream order, so each case has to list them exactly as the stream stores them.
 */
#include "engine/effect/expr/EffectExpressionVerify.h"

#include "engine/effect/expr/EffectExpression.h"

#include <initializer_list>

namespace fzgl {
namespace {

using VerifyResult = ExpressionVerifyResult;

// The unread words are the half-open range from at to end. Blocks and selection cases get a copy
// with a nearer end but the same imageEnd, since a constant may lie beyond the block that refers
// to it. depth counts the nodes currently open, not the nodes seen so far.
struct VerifyWalk {
    const std::uint32_t* at;
    const std::uint32_t* end;
    const unsigned char* imageEnd;
    std::uint32_t depth;
};

// Leaves the calling function with the first result that is not Ok. The do-while form makes it a
// single statement, so it can be the body of an unbraced for.
#define OVT_VX_TRY(expr)                                  \
    do {                                                  \
        const VerifyResult vxResult = (expr);             \
        if (vxResult != VerifyResult::Ok) return vxResult; \
    } while (0)

VerifyResult VfNode(VerifyWalk* w, ExpressionType type, const ExpressionInputShape& in);

VerifyResult VfWord(VerifyWalk* w, std::uint32_t* value) {
    if (w->at >= w->end) return VerifyResult::Truncated;
    *value = *w->at++;
    return VerifyResult::Ok;
}
// The count is 64-bit because callers multiply counts taken from the stream. A linear curve with
// 0x80000000 keys needs 2^32 words, which would wrap to 0 in 32 bits and pass. Comparing with the
// words left, before moving, also avoids forming a pointer past the end.
VerifyResult VfSkip(VerifyWalk* w, std::uint64_t words) {
    if (words > static_cast<std::uint64_t>(w->end - w->at)) return VerifyResult::Truncated;
    w->at += words;
    return VerifyResult::Ok;
}
// Checks a byte offset for a read of the given width. In a 64-byte record a 16-byte vector may
// start at 48 but not at 52. The sum is made in 64 bits so that an offset near 2^32 cannot wrap
// back into range.
VerifyResult VfFieldAt(VerifyWalk* w, const ExpressionInputShape& in, std::uint32_t bytes) {
    std::uint32_t o = 0;
    OVT_VX_TRY(VfWord(w, &o));
    if (o % 4u != 0 || static_cast<std::uint64_t>(o) + bytes > in.size) return VerifyResult::BadField;
    return VerifyResult::Ok;
}
VerifyResult VfConstant(VerifyWalk* w, std::uint32_t bytes) {
    // Taken before VfWord advances, because the constant's offset counts from the operand word
    // itself. With 40 bytes from there to the image end, a 16-byte vector is accepted up to offset
    // 24. The offset is unsigned, so it cannot point backwards.
    const unsigned char* operand = reinterpret_cast<const unsigned char*>(w->at);
    std::uint32_t r = 0;
    OVT_VX_TRY(VfWord(w, &r));
    if (r % 4u != 0 || static_cast<std::uint64_t>(r) + bytes > static_cast<std::uint64_t>(w->imageEnd - operand))
        return VerifyResult::BadConstant;
    return VerifyResult::Ok;
}
// Only an exact offset matches, and the first match wins. A null answer means the link is not
// declared, and callers turn it into BadLink.
const ExpressionInputShape* VfFindLink(const ExpressionInputLink* links, std::uint32_t count, std::uint32_t o) {
    for (std::uint32_t i = 0; i < count; ++i)
        if (links[i].offset == o) return links[i].target;
    return nullptr;
}
// u32 o, then a child of `type` over the linked record.
VerifyResult VfLinked(VerifyWalk* w, ExpressionType type, const ExpressionInputShape& in, bool pointer) {
    std::uint32_t o = 0;
    OVT_VX_TRY(VfWord(w, &o));
    const ExpressionInputShape* target = pointer ? VfFindLink(in.pointerLinks, in.pointerLinkCount, o)
                                                 : VfFindLink(in.offsetLinks, in.offsetLinkCount, o);
    if (target == nullptr) return VerifyResult::BadLink;
    // From here on, field and link offsets are judged against the linked record, not the one
    // holding the link. Shapes may refer to each other in a cycle, because every step consumes
    // words and adds depth.
    return VfNode(w, type, *target);
}
// A node that must fill exactly `length` words from the walk's position.
VerifyResult VfBlock(VerifyWalk* w, ExpressionType type, const ExpressionInputShape& in, std::uint32_t length) {
    if (length > static_cast<std::uint64_t>(w->end - w->at)) return VerifyResult::Truncated;
    // The nearer end stops the child from borrowing words that follow the block, and the equality
    // test below refuses words left over. Both matter because a declared length is what allows a
    // block to be skipped without parsing it. A length of 0 fails as Truncated, since even the
    // smallest node has an opcode.
    VerifyWalk block{w->at, w->at + length, w->imageEnd, w->depth};
    OVT_VX_TRY(VfNode(&block, type, in));
    if (block.at != block.end) return VerifyResult::BlockMismatch;
    w->at += length;
    return VerifyResult::Ok;
}
// Layout: a scalar selector, the case count, the total words of all that follows, the cases, then
// a default body. Each case is a threshold word or a condition node, a body length and the body.
// One threshold case with two-word constant bodies gives a total of 1 + 1 + 2 for the case and 2
// for the default, so 6.
VerifyResult VfSelection(VerifyWalk* w, ExpressionType body, const ExpressionInputShape& in, bool byCondition) {
    OVT_VX_TRY(VfNode(w, ExpressionType::Scalar, in));
    std::uint32_t count = 0, total = 0;
    OVT_VX_TRY(VfWord(w, &count));
    OVT_VX_TRY(VfWord(w, &total));
    if (total > static_cast<std::uint64_t>(w->end - w->at)) return VerifyResult::Truncated;
    VerifyWalk cases{w->at, w->at + total, w->imageEnd, w->depth};
    // A huge count cannot keep this loop running, since each pass consumes words and the first one
    // past the total returns an error.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        if (byCondition) {
            OVT_VX_TRY(VfNode(&cases, ExpressionType::Scalar, in));
        } else {
            OVT_VX_TRY(VfSkip(&cases, 1));
        }
        OVT_VX_TRY(VfWord(&cases, &length));
        OVT_VX_TRY(VfBlock(&cases, body, in, length));
    }
    // The default body has no length word of its own. It is required even with a count of 0, and
    // has to end exactly where the total says.
    OVT_VX_TRY(VfNode(&cases, body, in));
    if (cases.at != cases.end) return VerifyResult::BlockMismatch;
    w->at += total;
    return VerifyResult::Ok;
}
VerifyResult VfChildren(VerifyWalk* w, const ExpressionInputShape& in, std::initializer_list<ExpressionType> types) {
    for (const ExpressionType t : types) OVT_VX_TRY(VfNode(w, t, in));
    return VerifyResult::Ok;
}

constexpr ExpressionType kS = ExpressionType::Scalar;
constexpr ExpressionType kV = ExpressionType::Vector;
constexpr ExpressionType kM = ExpressionType::Matrix;
constexpr ExpressionType kA = ExpressionType::AnglePair;
constexpr ExpressionType kW = ExpressionType::RegisterStore;
constexpr ExpressionType kO = ExpressionType::Object;

// The arguments are checked against the caller's input, but the called body sees only a frame of n
// floats. With n = 3 the frame is 12 bytes, so the body may read fields at 0, 4 and 8. The frame
// declares no links or objects, so nodes that follow them are refused inside the body.
VerifyResult VfFrameCall(VerifyWalk* w, const ExpressionInputShape& in, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) OVT_VX_TRY(VfNode(w, kS, in));
    ExpressionInputShape frame;
    frame.size = 4u * n;
    return VfNode(w, kS, frame);
}

VerifyResult VfScalar(VerifyWalk* w, std::uint32_t op, const ExpressionInputShape& in) {
    std::uint32_t n = 0;
    switch (op) {
    case ScalarConstant: return VfSkip(w, 1);
    case ScalarField: return VfFieldAt(w, in, 4);
    case ScalarRandomRange: return VfSkip(w, 2);
    case ScalarNoise:
    case ScalarSignedNoise: OVT_VX_TRY(VfNode(w, kS, in)); return VfSkip(w, 2);
    case ScalarCall1: return VfFrameCall(w, in, 1);
    case ScalarCallN:
        OVT_VX_TRY(VfWord(w, &n));
        // Zero arguments are accepted; the body then has an empty frame, and any field read in it
        // fails.
        if (n > kExpressionMaxArguments) return VerifyResult::BadCount;
        return VfFrameCall(w, in, n);
    case ScalarNegate:
    case ScalarSquare:
    case ScalarCube:
    case ScalarSqrt:
    case ScalarSin:
    case ScalarCos:
    case ScalarTan:
    case ScalarExp:
    case ScalarLog: return VfNode(w, kS, in);
    case ScalarWrap:
    case ScalarAdd:
    case ScalarSubtract:
    case ScalarMultiply:
    case ScalarDivide:
    case ScalarMax:
    case ScalarMin: return VfChildren(w, in, {kS, kS});
    case ScalarWrapConstant:
    case ScalarAddConstant:
    case ScalarMultiplyConstant:
    case ScalarMaxConstant:
    case ScalarMinConstant: OVT_VX_TRY(VfNode(w, kS, in)); return VfSkip(w, 1);
    case ScalarSum:
    case ScalarProduct:
        OVT_VX_TRY(VfWord(w, &n));
        // A count of 0 still takes one child, so the walk has to consume one to stay in step with
        // the stream. The polynomial below treats its coefficient count the same way.
        for (std::uint32_t i = 0; i < (n == 0 ? 1u : n); ++i) OVT_VX_TRY(VfNode(w, kS, in));
        return VerifyResult::Ok;
    case ScalarPolynomial:
        OVT_VX_TRY(VfWord(w, &n));
        OVT_VX_TRY(VfNode(w, kS, in));
        return VfSkip(w, n == 0 ? 1u : n);
    case ScalarIfNonNegative:
        OVT_VX_TRY(VfNode(w, kS, in));
        OVT_VX_TRY(VfWord(w, &n));
        // The length word lets the body be skipped when the condition fails, so it has to match
        // the body exactly.
        return VfBlock(w, kS, in, n);
    case ScalarSelectByThreshold: return VfSelection(w, kS, in, false);
    case ScalarSelectByCondition: return VfSelection(w, kS, in, true);
    case ScalarLinearCurve:
        OVT_VX_TRY(VfNode(w, kS, in));
        OVT_VX_TRY(VfWord(w, &n));
        if (n == 0) return VerifyResult::BadCount;
        return VfSkip(w, 2ull * n);
    case ScalarCubicCurve:
        OVT_VX_TRY(VfNode(w, kS, in));
        OVT_VX_TRY(VfWord(w, &n));
        // Unlike the linear curve, a count of 0 is accepted here: the node then still carries two
        // words after the count.
        return VfSkip(w, 5ull * n + 2u);
    case ScalarFieldRatio2:
    case ScalarFieldRatio3:
    case ScalarFieldRatio4:
        // Relies on the three ratio opcodes being consecutive in the enum: they read 3, 5 and 7
        // field offsets in turn.
        for (std::uint32_t i = 0; i < 2u * (op - ScalarFieldRatio2) + 3u; ++i) OVT_VX_TRY(VfFieldAt(w, in, 4));
        return VerifyResult::Ok;
    case ScalarLength:
    case ScalarLengthSquared: return VfNode(w, kV, in);
    case ScalarDot:
    case ScalarDistance:
    case ScalarDistanceSquared: return VfChildren(w, in, {kV, kV});
    case ScalarAfterStore: return VfChildren(w, in, {kW, kS});
    case ScalarViaOffsetLink: return VfLinked(w, kS, in, false);
    case ScalarWave:
        OVT_VX_TRY(VfNode(w, kS, in));
        OVT_VX_TRY(VfSkip(w, 1));
        OVT_VX_TRY(VfWord(w, &n));
        if (n == 0) return VerifyResult::BadCount;
        return VfSkip(w, 2);
    case ScalarViaPointerLink: return VfLinked(w, kS, in, true);
    default: return VerifyResult::BadOpcode;
    }
}

VerifyResult VfVector(VerifyWalk* w, std::uint32_t op, const ExpressionInputShape& in) {
    std::uint32_t n = 0;
    // Register reads have no operands, so the opcode alone completes the node. The range test
    // depends on the enum keeping the vector registers and both sets of matrix rows contiguous.
    if (op >= VectorRegister0 && op <= MatrixRegister1Row3) return VerifyResult::Ok;
    switch (op) {
    case VectorCopy:
    case VectorNormalize: return VfNode(w, kV, in);
    case VectorConstant: return VfConstant(w, 16);
    // The whole 16 bytes have to fit in the record, even if the expression uses just three
    // components.
    case VectorField: return VfFieldAt(w, in, 16);
    case VectorAdd:
    case VectorSubtract:
    case VectorCross:
    case VectorProject:
    case VectorReject:
    case VectorMultiply: return VfChildren(w, in, {kV, kV});
    case VectorWeightedSum:
    case VectorScaledSum:
        OVT_VX_TRY(VfWord(w, &n));
        for (std::uint32_t i = 0; i < (n == 0 ? 1u : n); ++i) {
            OVT_VX_TRY(VfNode(w, kV, in));
            if (op == VectorScaledSum) {
                OVT_VX_TRY(VfNode(w, kS, in));
            } else {
                OVT_VX_TRY(VfSkip(w, 1));
            }
        }
        return VerifyResult::Ok;
    case VectorScale: return VfChildren(w, in, {kV, kS});
    case VectorScaleConstant: OVT_VX_TRY(VfNode(w, kV, in)); return VfSkip(w, 1);
    case VectorTransform: return VfChildren(w, in, {kV, kM});
    case VectorProjectOnLine:
    case VectorProjectOnPlane: return VfChildren(w, in, {kV, kV, kV});
    case VectorRotate: return VfChildren(w, in, {kV, kV, kA});
    case VectorRotateAround: return VfChildren(w, in, {kV, kV, kV, kA});
    // The trailing literal word follows the three children, so it is skipped last; the spherical
    // and cylindrical forms do the same.
    case VectorFromScalars: OVT_VX_TRY(VfChildren(w, in, {kS, kS, kS})); return VfSkip(w, 1);
    case VectorSpherical: OVT_VX_TRY(VfChildren(w, in, {kA, kA, kS})); return VfSkip(w, 1);
    case VectorCylindrical: OVT_VX_TRY(VfChildren(w, in, {kA, kS, kS})); return VfSkip(w, 1);
    case VectorSelectByThreshold: return VfSelection(w, kV, in, false);
    case VectorSelectByCondition: return VfSelection(w, kV, in, true);
    case VectorAfterStore: return VfChildren(w, in, {kW, kV});
    case VectorViaOffsetLink: return VfLinked(w, kV, in, false);
    case VectorFromObject: return VfNode(w, kO, in);
    case VectorViaPointerLink: return VfLinked(w, kV, in, true);
    default: return VerifyResult::BadOpcode;
    }
}

VerifyResult VfMatrix(VerifyWalk* w, std::uint32_t op, const ExpressionInputShape& in) {
    switch (op) {
    case MatrixCopy:
    case MatrixInverse:
    case MatrixTranspose: return VfNode(w, kM, in);
    case MatrixConstant: return VfConstant(w, 64);
    case MatrixField: return VfFieldAt(w, in, 64);
    case MatrixIdentity:
    case MatrixRegister0:
    case MatrixRegister1: return VerifyResult::Ok;
    case MatrixMultiply: return VfChildren(w, in, {kM, kM});
    case MatrixScaleColumns:
    case MatrixTranslate: return VfChildren(w, in, {kM, kV});
    case MatrixRotate: return VfChildren(w, in, {kM, kV, kA});
    case MatrixScaling: return VfNode(w, kV, in);
    case MatrixRotation: return VfChildren(w, in, {kV, kA});
    case MatrixFromRows: return VfChildren(w, in, {kV, kV, kV, kV});
    case MatrixSelectByThreshold: return VfSelection(w, kM, in, false);
    case MatrixSelectByCondition: return VfSelection(w, kM, in, true);
    case MatrixAfterStore: return VfChildren(w, in, {kW, kM});
    case MatrixViaOffsetLink: return VfLinked(w, kM, in, false);
    case MatrixViaPointerLink: return VfLinked(w, kM, in, true);
    default: return VerifyResult::BadOpcode;
    }
}

// Accepts an object only where the input shape declares one. A direct link needs a target marked
// isObject, and an embedded object needs its offset in the objectOffsets list. The two Via forms
// go through a link first and then check a further object node against the linked record.
VerifyResult VfObject(VerifyWalk* w, std::uint32_t op, const ExpressionInputShape& in) {
    std::uint32_t o = 0;
    switch (op) {
    case ObjectPointerField:
    case ObjectOffsetField: {
        OVT_VX_TRY(VfWord(w, &o));
        const ExpressionInputShape* target = op == ObjectPointerField
                                                 ? VfFindLink(in.pointerLinks, in.pointerLinkCount, o)
                                                 : VfFindLink(in.offsetLinks, in.offsetLinkCount, o);
        return target != nullptr && target->isObject ? VerifyResult::Ok : VerifyResult::BadLink;
    }
    case ObjectEmbedded:
        OVT_VX_TRY(VfWord(w, &o));
        for (std::uint32_t i = 0; i < in.objectOffsetCount; ++i)
            if (in.objectOffsets[i] == o) return VerifyResult::Ok;
        return VerifyResult::BadLink;
    case ObjectViaOffsetLink: return VfLinked(w, kO, in, false);
    case ObjectViaPointerLink: return VfLinked(w, kO, in, true);
    default: return VerifyResult::BadOpcode;
    }
}

VerifyResult VfNode(VerifyWalk* w, ExpressionType type, const ExpressionInputShape& in) {
    // Tested before anything is read, which bounds the recursion of this checker too. With a limit
    // of 64, a chain of 64 nested nodes passes and the 65th is refused. Siblings do not add up,
    // because depth is restored after each node.
    if (w->depth >= kExpressionMaxDepth) return VerifyResult::TooDeep;
    std::uint32_t op = 0;
    OVT_VX_TRY(VfWord(w, &op));
    ++w->depth;
    // This value stands when an angle pair or register store opcode matches no branch below, so
    // those two types need no default case.
    VerifyResult result = VerifyResult::BadOpcode;
    switch (type) {
    case ExpressionType::Scalar: result = VfScalar(w, op, in); break;
    case ExpressionType::Vector: result = VfVector(w, op, in); break;
    case ExpressionType::Matrix: result = VfMatrix(w, op, in); break;
    case ExpressionType::AnglePair:
        if (op == AngleConstant) result = VfSkip(w, 2);
        else if (op == AngleFromScalar) result = VfNode(w, kS, in);
        else if (op == AngleBetween || op == AngleBetweenUnit) result = VfChildren(w, in, {kV, kV});
        break;
    case ExpressionType::RegisterStore:
        // Opcodes 0 to 3 store a vector and 4 to 5 a matrix, so the enum order decides the type of
        // the child.
        if (op < StoreMatrixRegister0) result = VfNode(w, kV, in);
        else if (op < kRegisterStoreExpressionOpCount) result = VfNode(w, kM, in);
        break;
    case ExpressionType::Object: result = VfObject(w, op, in); break;
    }
    --w->depth;
    return result;
}

#undef OVT_VX_TRY

} // namespace

const char* ExpressionVerifyResultName(ExpressionVerifyResult result) {
    switch (result) {
    case VerifyResult::Ok: return "ok";
    case VerifyResult::BadOpcode: return "opcode outside its table";
    case VerifyResult::Truncated: return "stream ends inside a node";
    case VerifyResult::BlockMismatch: return "block length does not match its node";
    case VerifyResult::TooDeep: return "expression nested too deep";
    case VerifyResult::BadField: return "field outside the input record";
    case VerifyResult::BadConstant: return "constant outside the image";
    case VerifyResult::BadLink: return "link the input does not provide";
    case VerifyResult::BadCount: return "count outside its limits";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "unknown";
}

// The code has to lie inside the image that ends at imageEnd, because constants are measured
// against the distance between them. Words left after the root node are not an error here, unlike
// in a block; wordsUsed tells the caller where the expression ended. On failure wordsUsed is left
// untouched.
ExpressionVerifyResult VerifyEffectExpression(const std::uint32_t* code, std::uint32_t wordCount,
                                              ExpressionType type, const ExpressionInputShape& input,
                                              const void* imageEnd, std::uint32_t* wordsUsed) {
    VerifyWalk walk{code, code + wordCount, static_cast<const unsigned char*>(imageEnd), 0};
    const VerifyResult result = VfNode(&walk, type, input);
    if (result == VerifyResult::Ok && wordsUsed != nullptr) *wordsUsed = static_cast<std::uint32_t>(walk.at - code);
    return result;
}

} // namespace fzgl

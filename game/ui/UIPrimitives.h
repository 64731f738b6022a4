#pragma once
// The primitive interface every 2D part derives from, and the message window's
// composites built from it. A primitive's destructor only restores the interface, so
// a composite takes its primitive arrays down element by element, in the reverse order
// of its parts: the members below are declared in building order for that reason.
#include <cstdint>

class CPrim {
public:
    // Tests watch the order parts are torn down in; null in the program.
    using TeardownHook = void (*)(const CPrim* prim);
    static void SetTeardownHook(TeardownHook hook);

    virtual ~CPrim();
    virtual void Draw() {}
    virtual CPrim* Next() { return nullptr; }
};

class CPrimQuad : public CPrim {};
class CPrimSprite : public CPrim {};
class CPrimClip : public CPrim {};

// The message text body: two clip primitives, two pages of 1,152 glyph sprites and two
// extra sprites; torn down extras first, clips last.
class CTalkTextBox {
public:
    static constexpr std::uint32_t kPages = 2;
    static constexpr std::uint32_t kGlyphsPerPage = 1152;

    CPrimClip clips[2];
    CPrimSprite glyphs[kPages][kGlyphsPerPage];
    CPrimSprite extras[2];
};

// The message box frame: three quads, 90 name-plate sprites, a nine-slice box and one
// sprite; torn down from the sprite to the quads.
class CTalkBoxFrame {
public:
    static constexpr std::uint32_t kNamePlateSprites = 90;

    CPrimQuad quads[3];
    CPrimSprite namePlate[kNamePlateSprites];
    CPrimSprite box[9];
    CPrimSprite sprite;
};

// The message window's primitives: its text body, then its frame, so the frame goes
// first.
class CTalkWindowPrims {
public:
    CTalkTextBox text;
    CTalkBoxFrame frame;
};

#pragma once
// A counter's line with its values: in the Latin-script languages the row's word and
// number tags take them (goods in slot 1, price or medals in 2, count in 3, total in 4,
// the character's family name in 5); in Korean and Traditional Chinese the row is a
// format the checked formatter fills with the arguments given.
#include "game/ui/item/ItemRef.h"
#include "source/system/CheckedFormat.h"

#include <cstdint>
#include <initializer_list>

struct ShopLineValues {
    ItemRef goods = {kItemRefNone, -1};
    std::int32_t price = 0;
    std::int32_t count = 0;
    std::int32_t total = 0;
    std::int32_t family = -1;
};

void FormatShopLine(char* out, std::uint32_t size, const char* row, const ShopLineValues& values,
                    std::initializer_list<FormatArg> formatArgs);

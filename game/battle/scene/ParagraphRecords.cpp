#include "game/battle/scene/ParagraphRecords.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::int32_t kConditionCodes[] = {
    0,   10,  20,  30,  33,  36,  40,  60,  70,  80,  90,  100, 110, 170, 180,   185,   190,  230, 235, 240,
    250, 260, 270, 280, 300, 310, 320, 330, 370, 380, 390, 400, 410, 420, 430,   440,   450,  500, 510, 520,
    530, 540, 550, 560, 570, 580, 590, 600, 610, 620, 630, 640, 650, 660, 700,   800,   900,  10003, 99998, 99999,
};

constexpr std::int32_t kCommandCodes[] = {
    0,    10,   20,   30,   40,   50,   60,   70,   100,  110,  120,  130,  140,  145,  150,  160,  170,  180,  190,
    200,  210,  220,  230,  240,  260,  263,  264,  265,  267,  270,  300,  310,  320,  330,  340,  350,  355,  360,
    370,  390,  400,  420,  440,  470,  480,  485,  490,  500,  510,  520,  550,  555,  560,  570,  580,  590,  600,
    610,  700,  710,  720,  730,  740,  750,  760,  770,  780,  785,  790,  800,  810,  820,  830,  840,  850,  860,
    870,  880,  890,  900,  910,  915,  920,  930,  940,  950,  960,  1000, 1010, 1020, 1030, 1040, 1050, 1060, 1070,
    1090, 1150, 1160, 1170, 1180, 1190, 1270, 1300, 1500, 1600, 1605, 1610, 1620, 1630, 1640, 1720, 1730, 1735, 1740,
    1750, 1760, 1800, 1810, 1820, 1830, 1840, 1850, 1860, 1870, 1880, 1890, 1900, 1910, 2010, 2020, 2030, 2040, 2050,
    2060, 2080, 2090, 2100, 10000,
};

static_assert(std::size(kConditionCodes) == 60 && std::size(kCommandCodes) == 138);

template <std::size_t N>
bool IsSortedCode(const std::int32_t (&codes)[N], std::int32_t code) {
    return std::binary_search(std::begin(codes), std::end(codes), code);
}

} // namespace

bool IsParagraphConditionCode(std::int32_t code) { return IsSortedCode(kConditionCodes, code); }
bool IsParagraphCommandCode(std::int32_t code) { return IsSortedCode(kCommandCodes, code); }

bool StampConditionRecord(std::int32_t code, SParagraphRecordHead* head) {
    if (head == nullptr || !IsParagraphConditionCode(code)) return false;
    head->code = code;
    return true;
}

bool StampCommandRecord(std::int32_t code, SParagraphRecordHead* head) {
    if (head == nullptr || !IsParagraphCommandCode(code)) return false;
    head->code = code;
    return true;
}

#include "game/data/BagItem.h"

#include "game/data/Archive.h"

void CBagItem::Init() {
    for (CBagBonusSlot& s : slots) s = {0, 0xFF, 0};
    id = -1;
    kind = kEmpty;
    count = 0;
}

void CBagItem::Serialize(CArchive& ar) {
    SerializeFields(ar, id, kind, count);
    for (CBagBonusSlot& s : slots) SerializeFields(ar, s.value, s.type, s.extra);
}

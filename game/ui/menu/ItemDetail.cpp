/*
 * Turns an item reference into the texts and numbers that two detail panels hold, one for
 * equipment and one for materials. Both Layout methods first reset the panel and then return early
 * for an id they cannot use, which leaves a blank panel and nothing from the previous item. Stat
 * and bonus lines go through shared formatters, which take their sign, point and percent texts
 * from the game text and vary the layout by the script of the current language.
 */
#include "game/ui/menu/ItemDetail.h"

#include "game/data/BagItem.h"
#include "game/data/BonusValues.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameTextSet.h"
#include "game/data/ItemFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/NameText.h"
#include "game/data/PlayRecord.h"
#include "game/data/TextLanguage.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/query/PartyQueries.h"
#include "source/system/CheckedFormat.h"
#include "source/system/Settings.h"

#include <algorithm>

namespace {
constexpr std::uint32_t kSignRow = 2872, kPointRow = 2898, kPercentRow = 2830;
constexpr std::int32_t kMaxPrice = 999999;

// Passes on the magnitude only, so -35 prints as 35. The bonus formatters put the same sign text
// in front whichever sign the value had.
FormatArg DetailUnsigned(std::int32_t v) { return FormatArg::Unsigned(static_cast<std::uint32_t>(v < 0 ? -v : v)); }

void ClearDetailLine(SDetailLine& line) {
    line.label[0] = line.value[0] = '\0';
    line.tenths = false;
}

void BonusLine(SDetailLine& line, std::int32_t type, std::int32_t value, bool statsBlock) {
    ClearDetailLine(line);
    // A type outside 0 to 99 leaves the line cleared, so callers may pass an unused bonus.
    if (type < 0 || type > 99) return;
    const char* name = GetBonusName(type);
    FormatGameText(line.label, sizeof line.label, "%s", {FormatArg::Text(name != nullptr ? name : "")});
    const DetailScript script = CurrentDetailScript();
    // The bonus type decides how the number is read: a value of 125 prints as 125 for a whole type
    // and as 12 and 5 around the point for the others.
    line.tenths = !IsBonusTypeWhole(static_cast<std::uint32_t>(type));
    if (!line.tenths)
        FormatDetailBonusWhole(line.value, sizeof line.value, value, statsBlock, script);
    else
        FormatDetailBonusTenths(line.value, sizeof line.value, value, script);
}

// Does not reset the line, and in particular not its tenths mark; it relies on Layout having
// cleared all lines first.
void StatLine(SDetailLine& line, std::uint32_t row, std::int32_t value) {
    FormatGameText(line.label, sizeof line.label, "%s", {FormatArg::Text(GetGameText(row))});
    FormatDetailWhole(line.value, sizeof line.value, value);
}

void DetailPrice(char* out, std::uint32_t size, std::int32_t price) {
    out[0] = '\0';
    // A price of 0 or less gives an empty text, not a zero.
    if (price <= 0) return;
    FormatGameText(out, size, "%w%s", {DetailUnsigned(std::min(price, kMaxPrice)), FormatArg::Text(GetGameText(2807))});
}

// Who could wear the goods: the party in order, then the roster's others; family ids
// from 44 up have no face and take no place in the row.
void LayoutDetailFaces(CUIItemDetailPanel& panel, const ItemRef& ref) {
    // Appends from faceCount on, so the caller has to set that to 0 first. Skipped ids leave no
    // gap: 3, 50, 7 become the faces 3 and 7.
    std::int32_t ids[SItemDetailPrims::kFaces];
    const std::int32_t listed = ListAllPartyCharacters(ids, static_cast<std::int32_t>(SItemDetailPrims::kFaces));
    for (std::int32_t i = 0; i < listed; ++i) {
        if (ids[i] < 0 || ids[i] >= 44) continue;
        panel.faceIds[panel.faceCount] = ids[i];
        panel.faceCanEquip[panel.faceCount] = CanEquipItemRef(ids[i], &ref);
        ++panel.faceCount;
    }
}

template <class Table>
const typename Table::Record* DetailRecordOf(std::int32_t id) {
    // A table that is not there and an id it does not know can both end as null, so callers test
    // just the record.
    const Table* table = Table::GetInstance();
    return table != nullptr ? table->GetById(id) : nullptr;
}
} // namespace

DetailScript CurrentDetailScript() {
    if (IsLatinScriptLanguage()) return DetailScript::kLatin;
    return GetLoadTextLanguage() == 4 ? DetailScript::kKorean : DetailScript::kOther;
}

std::uint32_t FormatDetailWhole(char* out, std::uint32_t size, std::int32_t value) {
    return FormatGameText(out, size, "%w", {DetailUnsigned(value)});
}

std::uint32_t FormatDetailBonusWhole(char* out, std::uint32_t size, std::int32_t value, bool statsBlock,
                                     DetailScript script) {
    if (size > 0) out[0] = '\0';
    // A value of 100 shows nothing. In the stats block 0, 1 and negative values are hidden as
    // well, while a slot line still prints a 1.
    if (value == 100 || (statsBlock && value < 2)) return 0;
    const char* format = script == DetailScript::kLatin ? "%s%w" : "%s%4w";
    return FormatGameText(out, size, format, {FormatArg::Text(GetGameText(kSignRow)), DetailUnsigned(value)});
}

std::uint32_t FormatDetailTenths(char* out, std::uint32_t size, std::int32_t tenths, DetailScript script) {
    // Division truncates toward zero and the digit comes from the magnitude, so 125 gives 12 and
    // 5, and -125 gives -12 and 5.
    const std::int32_t whole = tenths / 10, digit = (tenths < 0 ? -tenths : tenths) % 10;
    switch (script) {
    case DetailScript::kLatin:
        return FormatGameText(out, size, "%w%s%d%s",
                              {DetailUnsigned(whole), FormatArg::Text(GetGameText(kPointRow)), FormatArg::Int(digit),
                               FormatArg::Text(GetGameText(kPercentRow))});
    case DetailScript::kKorean:
        // The whole part is passed as a signed number here, while the other two scripts drop its
        // minus through DetailUnsigned.
        return FormatGameText(out, size, "%d%s%d%s",
                              {FormatArg::Int(whole), FormatArg::Text(GetGameText(kPointRow)), FormatArg::Int(digit),
                               FormatArg::Text(GetGameText(kPercentRow))});
    default:
        return FormatGameText(out, size, "%w%s%w%s",
                              {DetailUnsigned(whole), FormatArg::Text(GetGameText(kPointRow)), DetailUnsigned(digit), FormatArg::Text(GetGameText(kPercentRow))});
    }
}

std::uint32_t FormatDetailBonusTenths(char* out, std::uint32_t size, std::int32_t tenths, DetailScript script) {
    if (size > 0) out[0] = '\0';
    const std::int32_t whole = tenths / 10, digit = (tenths < 0 ? -tenths : tenths) % 10;
    // Values from 1000 up leave the text empty; 999 still prints, as 99 and 9.
    if (whole > 99) return 0;
    const FormatArg sign = FormatArg::Text(GetGameText(kSignRow)), point = FormatArg::Text(GetGameText(kPointRow)),
                    percent = FormatArg::Text(GetGameText(kPercentRow));
    switch (script) {
    case DetailScript::kLatin: return FormatGameText(out, size, "%s%w%s%w%s", {sign, DetailUnsigned(whole), point, DetailUnsigned(digit), percent});
    case DetailScript::kKorean:
        return FormatGameText(out, size, "%s%2d%s%d%s",
                              {sign, FormatArg::Int(whole), point, FormatArg::Int(digit), percent});
    default: return FormatGameText(out, size, "%s%2w%s%w%s", {sign, DetailUnsigned(whole), point, DetailUnsigned(digit), percent});
    }
}

void CUIItemDetailPanel::Layout(const SItemDetailRecord& record) {
    name[0] = buyPrice[0] = salePrice[0] = '\0';
    buyValue = saleValue = 0;
    description = "";
    for (SDetailLine& l : stats) ClearDetailLine(l);
    for (SDetailLine& l : slots) ClearDetailLine(l);
    slotBlock = weaponModel = false;
    faceCount = 0;
    if (record.ref.id < 0) return;
    FormatItemRefName(name, sizeof name, &record.ref);
    // The clamped number is kept beside the text. A price clamped to 0 has the value 0 and an
    // empty text.
    buyValue = std::clamp(GetItemRefPrice(&record.ref), 0, kMaxPrice);
    saleValue = std::clamp(GetItemRefSellPrice(&record.ref), 0, kMaxPrice);
    DetailPrice(buyPrice, sizeof buyPrice, buyValue);
    DetailPrice(salePrice, sizeof salePrice, saleValue);
    // A stored piece describes itself by what it is a piece of.
    description = GetItemRefDescriptionResolved(&record.ref);
    ItemRef base{0, -1};
    // Kind 5 is a stored piece. It is resolved to its base, so the model flag and the stat lines
    // below follow what the piece is, while name, prices and faces use the reference as given.
    const bool stored = record.ref.kind == 5;
    if (stored)
        ResolveStoredEquipment(&base, &record.ref);
    else
        base = record.ref;
    weaponModel = base.kind == 1;
    LayoutDetailFaces(*this, record.ref);
    std::uint32_t line = 0;
    switch (base.kind) {
    case 1: {
        const CWeaponFixData* w = DetailRecordOf<CAllWeaponFixData>(base.id);
        if (w == nullptr) break;
        if (w->GetAttack() > 0) StatLine(stats[line++], 2820, w->GetAttack());
        if (w->strength2 > 0) StatLine(stats[line++], 2827, w->strength2);
        if (w->bonusType >= 0 && w->bonusType < 100) BonusLine(stats[line], w->bonusType, w->bonusAmount, true);
        break;
    }
    case 2: {
        const CGuardFixData* g = DetailRecordOf<CAllGuardFixData>(base.id);
        if (g == nullptr) break;
        StatLine(stats[0], 2821, g->GetDefence());
        if (g->bonusType >= 0 && g->bonusType <= 99) BonusLine(stats[1], g->bonusType, g->bonusAmount, true);
        break;
    }
    case 3: {
        const CAccessoryFixData* a = DetailRecordOf<CAllAccessoryFixData>(base.id);
        if (a == nullptr || a->bonusType < 0 || a->bonusType > 99) break;
        BonusLine(stats[0], a->bonusType, a->bonusAmount, true);
        // A value of 99 shows the name alone.
        if (a->bonusAmount == 99) stats[0].value[0] = '\0';
        break;
    }
    default: break;
    }
    // Only a stored accessory gets the slot block. An unused slot keeps its blank line, so each
    // bonus stays at its own slot's position.
    if (stored && base.kind == 3) {
        CBagItem piece;
        GetStoredPieceItem(&piece, &record.ref);
        slotBlock = true;
        for (std::uint32_t i = 0; i < kLines; ++i) {
            const CBagBonusSlot& s = piece.slots[i];
            if (s.IsUsed()) BonusLine(slots[i], s.type, s.value, false);
        }
    }
}

void CUIMaterialDetailPanel::Layout(const SMaterialDetailRecord& record) {
    name[0] = price[0] = '\0';
    priceValue = 0;
    description = "";
    rankRow = -1;
    sourceCount = 0;
    moreSources = false;
    // The id also indexes the play record's monster memo below, so the range check has to come
    // before either use.
    if (record.itemId < 0 || record.itemId >= 150) return;
    const CItemFixData* item = DetailRecordOf<CAllItemFixData>(record.itemId);
    if (item == nullptr) return;
    const ItemRef ref{4, record.itemId};
    FormatItemRefName(name, sizeof name, &ref);
    priceValue = std::clamp<std::int32_t>(item->purchasePrice, 0, kMaxPrice);
    // Written without DetailPrice, so a price of 0 prints as a number and no unit text follows.
    FormatGameText(price, sizeof price, "%w", {DetailUnsigned(priceValue)});
    description = GetItemRefDescription(&ref);
    // Rows run downward: rank 0 gives 2890 and rank 4 gives 2886. A rank above 4 keeps -1.
    if (item->rank <= 4) rankRow = 2890 - item->rank;
    const CPlayRecord* play = GetPlayRecordBlock();
    std::uint32_t found = 0;
    // Without a play record the loop does not run and the source list stays empty.
    for (std::uint32_t i = 0; play != nullptr && i < kSources; ++i) {
        const std::uint32_t monster = play->monsterMemo[record.itemId][i];
        // Entries of 200 and up name no monster and are skipped, so later ones move up in the
        // list.
        if (monster >= 200) continue;
        ++found;
        sourceMonsters[sourceCount++] = static_cast<std::int32_t>(ResolveMonsterBaseId(monster));
    }
    // True only when each memo entry held a monster; a full memo may have had no room for further
    // sources.
    moreSources = found >= kSources;
}

/*
 * Wraps the current mail box and the mail table so that callers can pass ids and positions
 * unchecked. Functions taking a mail id read the fixed table through FindMailRecord, and those
 * taking an index reach a box entry through FindMailEntry. A failed lookup yields -1, 0 or false,
 * or leaves the box alone.
 */
#include "game/ui/query/MailQueries.h"

#include "game/data/GameSaveData.h"
#include "game/data/QuestFixData.h"
#include "game/data/SaveDataAccessors.h"

namespace {

const CMailFixData* FindMailRecord(std::int32_t mailId) {
    const CAllMailFixData* table = CAllMailFixData::GetInstance();
    return table && mailId >= 0 && mailId <= 199 ? table->GetById(mailId) : nullptr;
}

// The pointer leads into the box's own array, so the setters below change the game data directly.
MailEntry* FindMailEntry(std::int32_t index) {
    CMailBox* box = GetMailBox();
    return box && index >= 0 && index < box->GetCount() ? &box->entries[index] : nullptr;
}

// Entries that IsEntryUsed rejects never reach the test.
template <class Test>
bool AnyValidMail(Test test) {
    const CMailBox* box = GetMailBox();
    if (!box) return false;
    for (std::int32_t i = 0; i < box->GetCount(); ++i)
        if (CMailBox::IsEntryUsed(box->entries[i]) && test(box->entries[i])) return true;
    return false;
}

} // namespace

std::int32_t GetMailSender(std::int32_t mailId) {
    const CMailFixData* r = FindMailRecord(mailId);
    return r ? r->senderPersonalId : -1;
}

std::int32_t GetMailFirstValue(std::int32_t mailId) {
    const CMailFixData* r = FindMailRecord(mailId);
    // The word is read as signed 16-bit: 0xFFFF gives -1.
    return r ? static_cast<std::int16_t>(r->word1) : 0;
}

// An unknown mail id also gives -1 and so counts as having no attachment.
bool MailHasAttachment(std::int32_t mailId) { return GetMailRewardTable(mailId) != -1; }

std::int32_t GetMailRewardTable(std::int32_t mailId) {
    const CMailFixData* r = FindMailRecord(mailId);
    return r ? r->attachmentRewardId : -1;
}

bool AddMail(std::int32_t mailId) {
    CMailBox* box = GetMailBox();
    return box && mailId >= 0 && box->Add(static_cast<std::uint32_t>(mailId));
}

std::int32_t GetMailId(std::int32_t index) {
    const MailEntry* e = FindMailEntry(index);
    return e ? e->mailId : -1;
}

bool IsMailRead(std::int32_t index) {
    const MailEntry* e = FindMailEntry(index);
    // A done letter counts as read too.
    return e && (e->state == 1 || e->state == 2);
}

bool IsMailDone(std::int32_t index) {
    const MailEntry* e = FindMailEntry(index);
    return e && e->state == 2;
}

bool GetMailArrivalMark(std::int32_t index) {
    const MailEntry* e = FindMailEntry(index);
    return e && e->newFlag != 0;
}

bool GetMailOpenedMark(std::int32_t index) {
    const MailEntry* e = FindMailEntry(index);
    return e && e->byte4 != 0;
}

void SetMailArrivalMark(std::int32_t index, std::uint8_t value) {
    if (MailEntry* e = FindMailEntry(index)) e->newFlag = value;
}

void SetMailOpenedMark(std::int32_t index, std::uint8_t value) {
    if (MailEntry* e = FindMailEntry(index)) e->byte4 = value;
}

void MarkMailRead(std::int32_t index) {
    MailEntry* e = FindMailEntry(index);
    CGameSaveData* data = GetCurrentGameData();
    // The state test keeps a done letter from falling back to read.
    if (e && data && e->state != 1 && e->state != 2) data->MarkMailRead(*e);
}

void MarkMailDone(std::int32_t index) {
    // This works from any state, so an unread letter can become done directly.
    if (MailEntry* e = FindMailEntry(index)) e->state = 2;
}

void RemoveMail(std::int32_t index) {
    CMailBox* box = GetMailBox();
    if (box && FindMailEntry(index)) box->Remove(index);
}

bool HasAnyMail() {
    const CMailBox* box = GetMailBox();
    // This counts entries without the validity test that the two queries below apply.
    return box && box->GetCount() >= 1;
}

bool HasUnreadMail() {
    return AnyValidMail([](const MailEntry& e) { return e.state == 0; });
}

bool HasUnopenedMail() {
    return AnyValidMail([](const MailEntry& e) { return e.byte4 == 0; });
}

#pragma once
// The post office's questions over the current game data's mail box (entries in
// arrival order) and the mail table. An entry is valid with a mail id of 0..199 and a
// state of 0..2 (0 unread, 1 read, 2 done); indices past the count do nothing.
#include <cstdint>

std::int32_t GetMailSender(std::int32_t mailId);
std::int32_t GetMailFirstValue(std::int32_t mailId);
bool MailHasAttachment(std::int32_t mailId);
std::int32_t GetMailRewardTable(std::int32_t mailId);
bool AddMail(std::int32_t mailId);

std::int32_t GetMailId(std::int32_t index);
bool IsMailRead(std::int32_t index);
bool IsMailDone(std::int32_t index);
bool GetMailArrivalMark(std::int32_t index);
bool GetMailOpenedMark(std::int32_t index);
void SetMailArrivalMark(std::int32_t index, std::uint8_t value);
void SetMailOpenedMark(std::int32_t index, std::uint8_t value);
// A done letter stays done.
void MarkMailRead(std::int32_t index);
void MarkMailDone(std::int32_t index);
void RemoveMail(std::int32_t index);

bool HasAnyMail();
bool HasUnreadMail();
bool HasUnopenedMail();

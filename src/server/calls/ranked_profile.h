#pragma once

#include "battle/model/card_info.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "data/player/user_title.h"

// Writes what a ranked record shows of its owner: level, representative card, title and guild. The season records of
// the modes name these fields alike.
template <class Record>
void StampRankedProfile(const UserInfo& user, Record& record) {
  record.OwnerID = user.objectId;
  record.Nickname = user.Nickname;
  record.Level = user.Level;
  if (const Ref<CardInfo> card = user.GetCardInfo(user.RepresentCardID)) {
    record.RepresentCardID = card->MasterCardID;
    record.RepresentCardSkinID = card->SkinID;
    record.RepresentCardIsTr = card->IsTr;
  }
  record.UserTitleID = user.CurrentTitle && user.CurrentTitle->IsUsable() ? user.CurrentTitle->MasterTitleID : -1;
  if (user.GuildInfo && !user.GuildInfo->objectId.empty()) {
    record.GuildUID = user.GuildInfo->objectId;
    record.GuildName = user.GuildInfo->Name;
    record.GuildMark = user.GuildInfo->Mark;
    record.GuildLevel = user.GuildInfo->Level;
  } else {
    record.GuildUID.clear();
    record.GuildName.clear();
    record.GuildMark = 0;
    record.GuildLevel = 0;
  }
}

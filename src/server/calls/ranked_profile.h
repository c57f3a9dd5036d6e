#pragma once

#include "battle/model/card_info.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "data/player/user_title.h"
#include "server/calls/guild_store.h"

// The owner's name, level and representative card, which every ranked record shows alike.
template <class Record>
void StampOwnerLook(const UserInfo& user, Record& record) {
  record.Nickname = user.Nickname;
  record.Level = user.Level;
  if (const Ref<CardInfo> card = user.GetCardInfo(user.RepresentCardID)) {
    record.RepresentCardID = card->MasterCardID;
    record.RepresentCardSkinID = card->SkinID;
    record.RepresentCardIsTr = card->IsTr;
    record.RepresentCardLevel = card->Level;
    record.RepresentCardGrade = card->Grade;
  }
}

// Writes what a ranked record shows of its owner: level, representative card, title and guild. The season records of
// the modes name these fields alike. The guild is the store's (a player's own record holds none on the server), and
// only a member's: a request to join is not a guild yet.
template <class Record>
void StampRankedProfile(CloudCall& call, const UserInfo& user, Record& record) {
  record.OwnerID = user.objectId;
  StampOwnerLook(user, record);
  record.UserTitleID = user.CurrentTitle && user.CurrentTitle->IsUsable() ? user.CurrentTitle->MasterTitleID : -1;
  const Ref<GuildInfo> guild = GuildStore(call).OfPlayer(user.objectId);
  if (guild && guild->IsGuildUser(user.objectId)) {
    record.GuildUID = guild->objectId;
    record.GuildName = guild->Name;
    record.GuildMark = guild->Mark;
    record.GuildLevel = guild->Level;
  } else {
    record.GuildUID.clear();
    record.GuildName.clear();
    record.GuildMark = 0;
    record.GuildLevel = 0;
  }
}

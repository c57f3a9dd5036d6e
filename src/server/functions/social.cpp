#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_token_shop.h"
#include "data/player/user_mail.h"
#include "data/player/user_title.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_store.h"
#include "server/calls/mail_box.h"
#include "server/calls/social_graph.h"
#include "server/calls/wallet.h"
#include "server/players/player_records.h"
#include "server/players/player_store.h"

namespace {

constexpr int kSearchResults = 20;
constexpr int kFriendRequestDays = 7;

// Another player as friend lists show them, from the copy that this call may have changed.
Dict Shown(const UserInfo& player) { return PlayerRecords::PublicProfile(PlayerRecords::Profile(player)); }

bool IsInactive(const CloudCall& call, const UserBase& player) {
  return (call.now - player.LastMailFetch).TotalDays() >= MasterTable::Const()->FriendDisableDays;
}

}  // namespace

CLOUD_FUNCTION(FriendRequest) {
  const std::string other = call.params.Text("ObjId");
  call.Require(other != call.user()->objectId, "CAN_NOT_REQUEST_SELF");
  const Ref<UserInfo> receiver = call.OtherUser(other);
  SocialGraph graph(call);
  call.Require(!graph.AreFriends(call.user()->objectId, other), "ALREADY_FRIEND");
  MailBox box(call.service, other);
  call.Require(!box.RequestFrom(call.user()->objectId), "ALREADY_SENT");
  graph.SendFriendRequest(call.user()->objectId, other, kFriendRequestDays);
}

// A request that the sender has answered too, by a request of their own, is gone with this one.
CLOUD_FUNCTION(AcceptFriend) {
  const Ref<UserInfo> user = call.user();
  MailBox box(call.service, user->objectId);
  const Ref<UserMail> mail = box.Find(call.params.Text("MailObjectId"));
  call.Require(mail && mail->Type == kFriendRequestMail && mail->From, "MAIL_NOT_FOUND");
  const std::string sender = mail->From->objectId;
  call.Require(call.players().Exists(sender), "USER_NOT_FOUND");
  SocialGraph graph(call);
  if (!graph.AreFriends(user->objectId, sender)) {
    call.Require(graph.FriendIds(user->objectId).Count() < user->GetMaxFriendCount(), "MAX_FRIEND_CNT_EXCEEDED");
    const Ref<UserInfo> other = call.OtherUser(sender);
    if (graph.FriendIds(sender).Count() >= other->GetMaxFriendCount()) {
      return call.reply.Set("Msg", "FRIEND_LIST_OF_OTHER_FULL");  // the request stays for later
    }
    graph.Befriend(user->objectId, sender);
  }
  box.Remove(mail->objectId);
  if (const Ref<UserMail> answer = MailBox(call.service, sender).RequestFrom(user->objectId)) {
    MailBox(call.service, sender).Remove(answer->objectId);
  }
  for (const auto& [key, value] : Shown(*call.OtherUser(sender))) call.reply.Set(key, value);
}

// Friends who have not played for a while may be let go whatever the day's count.
CLOUD_FUNCTION(DeleteFriend) {
  const Ref<UserInfo> user = call.user();
  const std::string other = call.params.Text("objectId");
  SocialGraph graph(call);
  call.Require(graph.AreFriends(user->objectId, other), "NOT_FRIEND");
  const bool counts = !call.players().Exists(other) || !IsInactive(call, *call.OtherUser(other));
  if (counts) {
    call.Require(user->DailyFriendDeleteCount < MasterTable::Const()->MaxFriendDeleteCount,
                 "TOAST_CAN_NOT_DELETE_TODAY");
    user->DailyFriendDeleteCount += 1;
  }
  graph.Unfriend(user->objectId, other);
  user->Memo.Remove(other);
}

CLOUD_FUNCTION(AddFriendMemo) {
  const Ref<UserInfo> user = call.user();
  const std::string other = call.params.Text("friObjId");
  const std::string memo = call.params.Text("memoText");
  call.Require(SocialGraph(call).AreFriends(user->objectId, other), "NOT_FRIEND");
  if (memo.empty()) {
    user->Memo.Remove(other);
  } else {
    user->Memo.Set(other, memo);
  }
}

// Kept as typed: the input's own limit is the only one.
CLOUD_FUNCTION(SetStatusMsg) { call.user()->StatusMsg = call.params.Text("msgText"); }

// The price that the player was shown must still be the price. "FriendSlotCount" is the number of slots that the game
// knows the player has bought: a screen that is behind them is refused.
CLOUD_FUNCTION(AddFriendSlot) {
  const Ref<UserInfo> user = call.user();
  call.Require(!call.params.Has("FriendSlotCount") || call.params.Int("FriendSlotCount") == user->ExtraFriendSlot,
               "PRICE_CHANGED");
  const Ref<ConstValue> tunables = MasterTable::Const();
  call.Require(user->ExtraFriendSlot < tunables->MaxExtraFriendSlot, "MAX_FRIEND_SLOT");
  const int price = std::min(SaturateToInt32(1.0 * tunables->ExtraFriendSlotPriceRatio * (user->ExtraFriendSlot + 1)),
                             tunables->MaxExtraFriendSlotPrice);
  call.Require(call.params.Amount("Price") == price, "PRICE_CHANGED");
  Charge(call, "Cash", price);
  user->ExtraFriendSlot += 1;
}

// By any part of the name, tag included, in any letter case. Players who have not chosen a name are not found.
CLOUD_FUNCTION(SearchUser) {
  const std::string wanted = Text::Trim(call.params.Text("Nickname"));
  call.Require(!wanted.empty(), "LABEL_SEARCH_INPUT_DESC");
  const List<Dict> rows = call.database().Query(R"(
      SELECT players.id FROM players JOIN accounts ON accounts.id = players.account_id
      WHERE NOT banned AND profile ->> 'Nickname' != '' AND instr(lower(profile ->> 'Nickname'), lower(?)) > 0
      ORDER BY profile ->> 'LastMailFetch' DESC LIMIT ?)",
                                                wanted, kSearchResults);
  call.reply.Set("FriendInfos",
                 rows.Select([&](const Dict& row) { return Value(call.players().PublicProfile(row["id"].AsText())); }));
}

CLOUD_FUNCTION(GetUserProfileInfo) {
  const std::string other = call.params.Text("gameUserObjID");
  call.Require(call.players().Exists(other), "USER_NOT_FOUND");
  Dict shown = call.players().PublicProfile(other);
  shown.Set("FriendCnt", SocialGraph(call).FriendIds(other).Count());
  call.reply.Set("UserInfo", shown);
}

// The guild that another player belongs to; a request to join one is theirs alone, and the answer leaves it out.
CLOUD_FUNCTION(FetchGuildInfo) {
  const std::string other = call.params.Text("gameUserObjID");
  call.Require(call.players().Exists(other), "USER_NOT_FOUND");
  if (const Ref<GuildInfo> guild = GuildStore(call).OfPlayer(other); guild && guild->IsGuildUser(other))
    call.reply.Set("GuildInfo", GuildStore::Shown(*guild, false));
}

// Only a title that the player holds now may be shown: a timed one until it runs out.
CLOUD_FUNCTION(SetCurrentUserTitle) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterUserTitle> title = call.RowOf(MasterTable::Instance().MasterUserTitle, "ID");
  call.Require(user->CheckUserTitleHistory(title->ID), "TITLE_NOT_GAINED");
  const Ref<TemporaryUserTitle> shown = New<TemporaryUserTitle>();
  shown->MasterTitleID = title->ID;
  if (title->Duration > 0) {
    const Ref<TemporaryUserTitle> held = user->TemporaryTitleList.Find([&](const Ref<TemporaryUserTitle>& entry) {
      return entry->MasterTitleID == title->ID && call.now < entry->EndDate;
    });
    call.Require(held != nullptr, "TITLE_TIMED_OUT");
    shown->EndDate = held->EndDate;
  }
  user->CurrentTitle = shown;
}

CLOUD_FUNCTION(UnsetCurrentUserTitle) { call.user()->CurrentTitle = nullptr; }

// Mails

namespace {

Ref<UserMail> OwnMail(CloudCall& call, MailBox& box, std::string_view parameter) {
  const Ref<UserMail> mail = box.Find(call.params.Text(parameter));
  call.Require(mail != nullptr, "MAIL_NOT_FOUND");
  return mail;
}

bool HasExpired(const CloudCall& call, const UserMail& mail) {
  return mail.ExpireAt != DateTime() && mail.ExpireAt <= call.now;
}

// A claim whose pieces of equipment do not all fit in the player's store is refused, and the mail keeps them.
void RequireEquipmentRoom(CloudCall& call, const List<Ref<GeneralReward>>& rewards) {
  const int pieces = rewards.Count([](const Ref<GeneralReward>& r) { return r->RewardType == "Equipment"; });
  call.Require(pieces <= EquipmentRoom(*call.user()), "MAX_EQUIP_COUNT");
}

}  // namespace

// A claim that is asked for again finds the mail claimed, and pays nothing.
CLOUD_FUNCTION(ClaimMailReward) {
  MailBox box(call.service, call.user()->objectId);
  const Ref<UserMail> mail = OwnMail(call, box, "objID");
  call.Require(!mail->Claimed, "AlreadyClaimed");
  call.Require(!HasExpired(call, *mail), "MAIL_EXPIRED");
  call.Require(!mail->From && mail->Type != "RewardSelectBox" && mail->Type != "LegendArenaDirectTicket",
               "NOT_A_REWARD_MAIL");
  RequireEquipmentRoom(call, mail->Rewards);
  call.reply.Set("Rewards", Grant(call, mail->Rewards));
  mail->Claimed = true;
  box.Save(*mail);
  call.reply.Set("MailBox", false);
}

// Each choice is a place in the box's list; one place may be chosen more than once.
CLOUD_FUNCTION(ClaimRewardSelectBox) {
  MailBox box(call.service, call.user()->objectId);
  const Ref<UserMail> mail = OwnMail(call, box, "MailID");
  call.Require(!mail->Claimed, "AlreadyClaimed");
  call.Require(!HasExpired(call, *mail), "MAIL_EXPIRED");
  call.Require(mail->Type == "RewardSelectBox" && mail->Rewards.Count() == 1, "NOT_A_REWARD_MAIL");
  const Ref<MasterRewardSelectBox> selectBox = call.RowOf(MasterTable::Instance().MasterRewardSelectBox, "BoxID");
  call.Require(selectBox->ID == mail->Rewards[0]->Extra, "NOT_A_REWARD_MAIL");
  const List<int> chosen = call.params.Ints("SelectList");
  if (chosen.Count() != selectBox->RewardSelectCount ||
      !chosen.All([&](int place) { return selectBox->Rewards.HasIndex(place); })) {
    Parameters::Refuse("SelectList", "as many places of the box's rewards as it lets one choose");
  }
  const List<Ref<GeneralReward>> picked = chosen.Select([&](int place) { return selectBox->Rewards[place]; });
  RequireEquipmentRoom(call, picked);
  List<Value> rewards;
  for (const Ref<GeneralReward>& reward : picked) rewards.AddRange(GrantEach(call, *reward));
  call.reply.Set("Rewards", rewards);
  mail->Claimed = true;
  box.Save(*mail);
}

// A mail whose rewards are still waiting is not thrown away with them.
CLOUD_FUNCTION(DeleteUserMail) {
  MailBox box(call.service, call.user()->objectId);
  const Ref<UserMail> mail = box.Find(call.params.Text("objID"));
  if (!mail) return;  // gone already
  const bool holdsRewards = !mail->Rewards.Empty() && !mail->Claimed && mail->Type != kFriendRequestMail;
  call.Require(!holdsRewards || HasExpired(call, *mail), "MAIL_NOT_CLAIMED");
  box.Remove(mail->objectId);
}

CLOUD_FUNCTION(DeleteUserFriendRequestMails) {
  MailBox box(call.service, call.user()->objectId);
  for (const std::string& id : call.params.Texts("objIDs")) {
    const Ref<UserMail> mail = box.Find(id);
    if (mail && mail->Type == kFriendRequestMail) box.Remove(id);
  }
}

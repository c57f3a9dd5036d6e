#include "features/meta/social/feed/social_action_rows.h"
#include "core/json_binding.h"

#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "core/record_copy.h"
#include "core/services/textures.h"
#include "core/text_util.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_achievement.h"
#include "data/master/master_arena.h"
#include "data/master/master_card.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_masters_lab.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "features/modes/raid/raid_rank_popup.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"

using enum EPopupMsg;
using namespace ClientUtil;

namespace {

constexpr Color kStrangerGrey{0.74f, 0.74f, 0.74f, 1};
constexpr const char* kOwnTextColor = "654B29";
constexpr const char* kOtherTextColor = "7F7466";

std::string ShortNameOf(const std::string& nickname) {
  const size_t tag = nickname.rfind('#');
  return tag == std::string::npos ? nickname : nickname.substr(0, tag);
}

// "g" of the invariant culture, in the device's time.
std::string DateText(const ServerDateTime& time) { return time.date.ToString("MM/dd/yyyy HH:mm"); }

template <class Record>
Ref<Record> ReadParam(const std::string& param) {
  try {
    if (const Ref<Record> record = Util::DeserializeJson<Record>(param)) return record;
  } catch (const Error& error) {
    Log::Exception(error);
  }
  return New<Record>();
}

// The background of a row that grows with its text: as tall as the other widgets, and a margin below them. The row
// takes the same height, so that its list makes room for it.
void FitBackgroundToContent(Widget& row, const Handle<Sprite>& background) {
  constexpr float kMeasuredHeight = 10;
  constexpr float kMargin = 8;
  if (!background) return;
  background->SetHeight(kMeasuredHeight);
  row.UpdateLayout();
  std::optional<Rect> all;
  for (const Ref<Node>& child : row.GetNode()->ChildView()) {
    const std::optional<Rect> bounds = child->IsActive() ? Widget::BoundsOf(child, row.GetNode()) : std::nullopt;
    if (bounds) all = all ? all->Union(*bounds) : bounds;
  }
  const float height = std::trunc(all ? all->height : kMeasuredHeight) + kMargin;
  background->SetHeight(height);
  row.SetHeight(height);
  row.UpdateLayout();
}

}  // namespace

std::string OrdinalSuffix(int number) { return Util::GetOrdinalSuffix(number); }

// The counter

void SocialActionLikeCount::Apply(const Ref<SocialPost>& post, bool fillTooltip) {
  const List<Ref<UserBase>> likers = post->GetLikeUsers();
  if (tooltip) {
    if (fillTooltip) {
      tooltip->TOOLTIP_STRING =
          Text::Join(likers.Select([](const Ref<UserBase>& player) { return player->Nickname; }), "\n");
    }
    tooltip->SetEnabled(fillTooltip);
  }
  cnt->SetText(std::to_string(likers.Count()));
}

// The common row

bool SocialActionBase::IsOwn() const { return data->Author && data->Author->objectId == user->objectId; }
bool SocialActionBase::IsFriendsPost() const {
  return !IsOwn() && data->Author && user->IsFriend(data->Author->objectId);
}
bool SocialActionBase::HasLiked() const { return data->IsLikedBy(user->objectId); }
std::string SocialActionBase::ShortName() const { return ShortNameOf(data->Nickname()); }

Handle<NewsFeedMenu> SocialActionBase::Reporter() const { return GetInParents<NewsFeedMenu>(); }

void SocialActionBase::Report(EPopupMsg msg, const List<Value>& param) const {
  if (const Handle<NewsFeedMenu> page = Reporter()) page->OnMessage(nullptr, msg, param);
}

void SocialActionBase::ToastKey(const std::string& key) const { Report(RequireToastMsg, {GetLocalStr(key)}); }

void SocialActionBase::Apply(const Ref<SocialPost>& post) {
  UIListItem::Apply(post);
  if (likeUser) likeUser->Apply(post, true);
  const bool close = IsOwn() || (post->Author && user->IsFriend(post->Author->objectId));
  const std::string name = close ? ShortName() : post->Nickname();
  if (date) date->SetText(DateText(post->createdAt));
  if (nickname) nickname->SetText(Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), post->Level(), name, ""));
  UpdateAddFriendBtn();
}

void SocialActionBase::UpdateAddFriendBtn() {
  const bool own = IsOwn();
  const bool friends = !own && data->Author && user->IsFriend(data->Author->objectId);
  std::string sprite = "new_social_bg_2";
  Color tint{1, 1, 1, 1};
  if (own)
    sprite = "new_social_bg_7";
  else if (!friends && data->Global)
    sprite = "new_social_bg_1";
  else if (!friends)
    tint = kStrangerGrey;
  if (background) {
    background->SetSprite(sprite);
    background->SetColor(tint);
  }
  if ((own || friends) && nickname) nickname->SetColor({1, 1, 1, 1});
  if (myFriendName) {
    std::string line;
    if (!own && !friends) {
      const Ref<UserBase> pal =
          data->GetLikeUsers().Find([&](const Ref<UserBase>& player) { return user->IsFriend(player->objectId); });
      if (pal) line = Format(GetLocalStr("FRIENDS_FRIEND_FORMAT"), pal->GetNickname());
    }
    myFriendName->SetText(line);
  }
  if (friendAddBtn) {
    const bool asks = !own && !friends && !data->Global;
    friendAddBtn->SetActive(asks);
    if (const Handle<Button> button = friendAddBtn->Get<Button>()) {
      button->SetInteractable(asks && !reqedFriend.Contains(data->Author->objectId));
    }
  }
  if (date) date->SetColor(own ? mySocialDateColor : otherSocialDateColor);
}

void SocialActionBase::OnAddFriend() {
  ShowYesNoPopupBox(Format(GetLocalStr("ASK_FRIEND_DESC2"), data->Author->GetNickname()), Reporter(),
                    BindWeak(&SocialActionBase::ReqFriend));
}

void SocialActionBase::ReqFriend() {
  const Handle<Button> button = friendAddBtn ? friendAddBtn->Get<Button>() : Handle<Button>();
  if (button) button->SetInteractable(false);
  const std::string author = data->Author->objectId;
  user->CallCloudFunction("FriendRequest", {{"ObjId", author}}, BindWeak([this, author](const CloudResult& result) {
                            if (!result.Succeeded() && result.ErrNo() != "ALREADY_SENT") {
                              return ToastKey(result.ErrNo());
                            }
                            if (!reqedFriend.Contains(author)) reqedFriend.Add(author);
                            ToastKey("FRIEND_REQ_SUCCESS");
                            Report(FriendRequestSent, {Value(author)});
                          }));
}

void SocialActionBase::OutlineNickname() {
  if (nickname) nickname->outline = IsOwn() ? myNickOutlineColor : otherNickOutlineColor;
}

void SocialActionBase::ShowActionButton(const Handle<Button>& button) const {
  button->SetActive(IsFriendsPost());
  button->SetInteractable(!HasLiked());
}

void SocialActionBase::ShowReward(const Value& reward, const std::string& title) const {
  const Handle<NewsFeedMenu> page = Reporter();
  if (!page) return;
  Engine::Current().Host().StartRoutine(ShowRewardPopup(page, List<Value>{reward}, title));
}

void SocialActionBase::Congratulate(const Handle<Button>& button, const std::string& function) {
  button->SetInteractable(false);
  const Ref<SocialPost> post = data;
  user->CallCloudFunction(
      function, {{"ObjectId", post->objectId}}, BindWeak([this, button, post](const CloudResult& result) {
        if (!result.Succeeded()) {
          button->SetInteractable(true);
          return ToastKey(result.ErrNo());
        }
        post->AddLike(user);
        Apply(post);
        Report(NewUserInfoReceived);
        Report(RequireToastMsg,
               {Format(GetLocalStr("FRIEND_POINT_EARNED_SIMPLE"), result.reply.GetOr("FriendPoint").ToString())});
      }));
}

void SocialActionBase::CongratulateForReward(const Handle<Button>& button) {
  if (button) button->SetInteractable(false);
  const Ref<SocialPost> post = data;
  const bool levelUp = post->Type == "LevelUp";
  user->CallCloudFunction("SocialAction_Congrat", {{"ObjectId", post->objectId}},
                          BindWeak([this, button, post, levelUp](const CloudResult& result) {
                            if (!result.Succeeded()) {
                              if (button) button->SetInteractable(true);
                              return ToastKey(result.ErrNo());
                            }
                            ShowReward(levelUp ? result.reply.GetOr("Reward") : Value(result.reply));
                            post->AddLike(user);
                            Apply(post);
                          }));
}

// The gift roads apply nothing to the player by themselves: the hub's refresh does.
void SocialActionBase::ReceiveGift(const Handle<Button>& button, const std::string& function) {
  if (button) button->SetInteractable(false);
  const Ref<SocialPost> post = data;
  const bool levelUp = post->Type == "LevelUp";
  user->CallCloudFunction(function, {{"ObjectId", post->objectId}},
                          BindWeak([this, button, post, levelUp](const CloudResult& result) {
                            if (!result.Succeeded()) {
                              if (button) button->SetInteractable(true);
                              return ToastKey(result.ErrNo());
                            }
                            ShowReward(levelUp ? Value(result.reply) : result.reply.GetOr("Reward"));
                            if (!levelUp) post->AddLike(user);
                            Apply(post);
                            Report(NewUserInfoReceived);
                          }));
}

void UIListItemEmptySocialAction::Apply(const Ref<SocialPost>& post) {
  UIListItem::Apply(post);
  GetNode()->SetActive(false);
}

// Any post in one row

void UIListItemSocialAction::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  for (const Handle<Node>& kind : types) {
    if (kind) kind->SetActive(kind->Name() == post->Type);
  }
  const std::string whole = post->Nickname();
  const size_t tag = whole.rfind('#');
  if (nickname) {
    nickname->SetText(Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), post->Level(), whole.substr(0, tag),
                             tag == std::string::npos ? "" : whole.substr(tag)));
  }
  // The text names the author too, as the level-up row's does.
  if (post->Type == "LevelUp" && desc)
    desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_LEVELUP"), post->Level(), ShortName()));
  if (Widget* row = Widget::On(*GetNode())) FitBackgroundToContent(*row, background);
}

void UIListItemSocialAction::OnHelp() { ClientUtil::ReleaseUnusedPictures(); }

void UIListItemSocialActionHelp::Apply(const Ref<SocialPost>& post) {
  UIListItem::Apply(post);
  nickname->SetText(
      Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), post->Level(), ShortNameOf(post->Nickname()), ""));
  desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_LEVELUP"), post->Level(), ShortNameOf(post->Nickname())));
  mode = ReadParam<ModObj>(post->Param);
  if (Widget* row = Widget::On(*GetNode())) FitBackgroundToContent(*row, background);
}

// Arena

void UIListItemSocialActionArenaClear::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  record = ReadParam<ArenaRecord>(post->Param);
  OutlineNickname();
  const int modeId = record->Seed ? record->Seed->GetIntModID() : -1;
  std::string name, icon, colour;
  const MasterTable& master = MasterTable::Instance();
  if (post->Type == "LegendArenaClear") {
    const Ref<MasterLegendArena> arena = master.MasterLegendArena.GetOr(modeId);
    name = arena ? arena->GetName() : "";
    icon = "map_dungeon12";
    colour = "FF891E";
  } else {
    const Ref<MasterArenaGrade> grade = FindByID(master.MasterArenaGrade, record->Seed ? record->Seed->GradeID : -1);
    const Ref<MasterArena> arena = master.MasterArena.GetOr(modeId);
    name = (grade ? grade->GetName() : GetLocalStr("Label_Grade_Hell")) + "][" + (arena ? arena->GetName() : "");
    icon = "map_dungeon03";
    colour = "1F6FFF";
  }
  if (arenaGradeIcon) arenaGradeIcon->SetSprite(icon);
  if (desc) {
    desc->SetText(
        Format(GetLocalStr("SOCIAL_ACTION_DESC_ARENA_CLEAR"), name, IsOwn() ? kOwnTextColor : kOtherTextColor, colour));
  }
  ShowActionButton(congratBtn);
  if (replayBtnBG) replayBtnBG->SetColor(IsOwn() ? MyReplayBtnColor : FriendReplayBtnColor);
  if (replayInnerIcon) replayInnerIcon->SetColor(IsOwn() ? MyReplayInnerColor : FriendReplayInnerColor);
}

bool UIListItemSocialActionArenaClear::CanCongrat() const {
  return congratBtn->GetNode()->IsActive() && congratBtn->IsInteractable();
}

void UIListItemSocialActionArenaClear::OnCongrat() { Congratulate(congratBtn, "SocialAction_SimpleCongrat"); }

// Gacha

void UIListItemSocialActionGacha::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  const Ref<SocialGachaData> drawn = ReadParam<SocialGachaData>(post->Param);
  const MasterTable& master = MasterTable::Instance();
  const Ref<CardGachaShop> shop = master.CardGachaShop.GetOr(drawn->ShopId);
  if (!shop) {
    GetNode()->SetActive(false);
    return;
  }
  const auto tierOf = [&](int id) {
    const Ref<MasterCard> card = master.MasterCard.GetOr(id);
    return card ? card->Tier : 0;
  };
  const List<int> kept = drawn->Cards.Where([&](int id) { return tierOf(id) > 2; });
  const bool legend = drawn->Cards.Any([&](int id) { return tierOf(id) > 3; });
  if (desc)
    desc->SetText(
        Format(GetLocalStr(legend ? "SOCIAL_ACTION_DESC_GACHA3" : "SOCIAL_ACTION_DESC_GACHA2"), shop->GetName()));
  List<Ref<CardInfo>> cards;
  for (const int id : kept) {
    if (master.MasterCard.GetOr(id))
      cards.Add(CardInfo::CreateMockCardInfo(-100, id, -1, -1, true, false, 0, -1, true));
  }
  cards.Sort([&](const Ref<CardInfo>& a, const Ref<CardInfo>& b) {
    const int ta = tierOf(a->MasterCardID), tb = tierOf(b->MasterCardID);
    return ta != tb ? ta > tb : a->MasterCardID < b->MasterCardID;
  });
  cardList->Apply(cards, user);
  if (cardListScrollView) cardListScrollView->SetEnabled(cards.Count() > 4);
  ShowActionButton(gachaCongratBtn);
}

bool UIListItemSocialActionGacha::CanCongrat() const {
  return GetNode()->IsActive() && gachaCongratBtn->GetNode()->IsActive() && gachaCongratBtn->IsInteractable();
}

void UIListItemSocialActionGacha::OnCongrat() { Congratulate(gachaCongratBtn, "SocialAction_SimpleCongrat"); }

// Level up

void UIListItemSocialActionLevelUp::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  if (desc) desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_LEVELUP"), post->Param, ShortName()));
  ShowActionButton(levelupCongratBtn);
}

bool UIListItemSocialActionLevelUp::CanCongrat() const {
  return levelupCongratBtn->GetNode()->IsActive() && levelupCongratBtn->IsInteractable();
}

void UIListItemSocialActionLevelUp::OnCongrat() { CongratulateForReward(levelupCongratBtn); }
void UIListItemSocialActionLevelUp::OnReceiveGift() { ReceiveGift({}, "SocialAction_Gift"); }

// Masters lab

void UIListItemSocialActionMastersLabClear::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  record = ReadParam<MastersLabRecord>(post->Param);
  OutlineNickname();
  const Ref<MasterMastersLab> lab =
      MasterTable::Instance().MasterMastersLab.GetOr(record->Seed ? record->Seed->GetIntModID() : -1);
  if (desc) {
    desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_MASTERSLAB_CLEAR"), lab ? lab->GetName() : "",
                         IsOwn() ? kOwnTextColor : kOtherTextColor));
  }
  if (labIcon && lab) labIcon->SetSprite(lab->Img);
  ShowActionButton(congratBtn);
  if (detailBtnBG) {
    detailBtnBG->SetColor(IsOwn() ? DBColor_IsMine : IsFriendsPost() ? DBColor_IsFriend : DBColor_IsGlobal);
  }
}

bool UIListItemSocialActionMastersLabClear::CanCongrat() const {
  return congratBtn->GetNode()->IsActive() && congratBtn->IsInteractable();
}

void UIListItemSocialActionMastersLabClear::OnCongrat() { Congratulate(congratBtn, "SocialAction_SimpleCongrat"); }

// Hard outpost

void UIListItemSocialActionToHardOutpost::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  const int number = Text::TryParseInt(post->Param).value_or(0);
  if (desc) {
    desc->SetText(
        Format(GetLocalStr("SOCIAL_ACTION_DESC_TO_HARD_OUTPOST"), GetLocalStr(Format("HardOutpost{0}", number))));
  }
  congratBtn->SetActive(IsFriendsPost());
  congratBtn->SetInteractable(!HasLiked());  // a congratulation is given once
}

void UIListItemSocialActionToHardOutpost::OnCongrat() { Congratulate(congratBtn, "SocialAction_SimpleCongrat"); }

// A purchase

void UIListItemSocialActionGift::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  const MasterTable& master = MasterTable::Instance();
  std::optional<std::string> item;
  if (const std::optional<int> index = Text::TryParseInt(post->Param)) {
    if (const Ref<CashChargeShop> row = master.CashChargeShop.GetOr(*index)) item = row->GetName();
  } else {
    const Value param = Text::Trim(post->Param).starts_with("{") ? ParseJson(post->Param) : Value();
    const std::string table = param.IsMap() ? param.Get("TableName").ToString() : "";
    const int at = param.IsMap() ? Text::TryParseInt(param.Get("ID").ToString()).value_or(-1) : -1;
    Ref<MasterData> row;
    if (table == "CashChargeShop") row = master.CashChargeShop.GetOr(at);
    if (table == "WeeklyShop") row = master.WeeklyShop.GetOr(at);
    if (table == "TimeLimitShop") row = master.TimeLimitShop.GetOr(at);
    if (row) item = row->GetName();
  }
  if (item && desc) desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_BUY"), *item));
  giftDesc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_GIFT"), ShortName()));
  ShowActionButton(giftBtn);
}

void UIListItemSocialActionGift::OnReceiveGift() { ReceiveGift(giftBtn, "SocialAction_Gift"); }
void UIListItemSocialActionGift::OnCongrat() { CongratulateForReward({}); }

// A rank

void UIListItemSocialActionRankGift::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  const Value param = ParseJson(post->Param.empty() ? "{}" : post->Param);
  const MasterTable& master = MasterTable::Instance();
  const Ref<MasterRank> mode = master.MasterRank.GetOr(param.Get("RankID").To<int>());
  int ordinal = 0;
  if (mode) {
    List<Ref<MasterRank>> same =
        master.MasterRank.Where([&](const Ref<MasterRank>& row) { return row && row->Type == mode->Type; });
    same.Sort([](const Ref<MasterRank>& a, const Ref<MasterRank>& b) { return a->ID < b->ID; });
    ordinal = same.FindIndex([&](const Ref<MasterRank>& row) { return row == mode; }) + 1;
  }
  const std::string modeName = mode ? mode->GetName() : "";
  if (mainTitle) mainTitle->SetText(modeName);
  if (subTitle) subTitle->SetText(Format(GetLocalStr("RANK_TITLE_NUM"), ordinal, OrdinalSuffix(ordinal)));
  if (giftBtn) {
    ShowActionButton(giftBtn);
    if (replaySpacer) replaySpacer->SetActive(!giftBtn->GetNode()->IsActive());
  }
  if (level) level->SetText(param.Get("Level").ToString());
  if (fullName) fullName->SetText(Text::Replace(param.Get("Nickname").ToString(), "#", "[99]#") + "[-]");
  if (title) {
    title->SetActive(false);
    const Value titleId = param.Get("UserTitleID");
    const Ref<MasterUserTitle> shown = titleId.IsNone() ? nullptr : FindByID(master.MasterUserTitle, titleId.To<int>());
    title->SetActive(shown && shown->Enabled);
    title->SetText(shown && shown->Enabled ? shown->GetNameWithTierColor() : "");
  }
  const int rankNumber = param.Get("Rank").To<int>();
  if (rank) rank->SetText(param.Get("Rank").ToString());
  if (desc) {
    desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_RANK_GIFT"), modeName,
                         Format("{0}{1}", rankNumber, OrdinalSuffix(rankNumber))));
  }
  if (cardViewer) {
    const Ref<MasterCard> card = master.MasterCard.GetOr(param.Get("RepresentCardID").To<int>());
    const Value skin = param.Get("RepresentCardSkinID");
    if (card) {
      cardViewer->Apply(CardInfo::CreateMockCardInfo(
          0, card->ID, -1, -1, false, param.Get("RepresentCardIsTr").IsBool() && param["RepresentCardIsTr"].To<bool>(),
          skin.IsNone() ? 0 : skin.To<int>(), -1, true));
    }
  }
}

void UIListItemSocialActionRankGift::OnReceiveGift() { ReceiveGift(giftBtn, "SocialAction_RankGift"); }

// Raid rankings

void UIListItemSocialActionRaidRankResult::Apply(const Ref<SocialPost>& post) {
  UIListItem::Apply(post);
  const Value param = ParseJson(post->Param.empty() ? "{}" : post->Param);
  List<Ref<UserEventRankRecord>> records;
  const Value firsts = param.Get("FirstRankDatas");
  if (firsts.IsList()) {
    for (const Value& entry : firsts.AsList()) {
      if (entry.IsMap()) records.Add(Util::RecordFrom<UserEventRankRecord>(entry));
    }
  }
  rankList->Apply(records, user);
  if (date) date->SetText(DateText(post->createdAt));
  const bool mine = records.Any([&](const Ref<UserEventRankRecord>& r) { return r->OwnerID == user->objectId; });
  const bool friends =
      !mine && records.Any([&](const Ref<UserEventRankRecord>& r) { return user->IsFriend(r->OwnerID); });
  if (background) {
    background->SetSprite(mine ? "new_social_bg_7" : friends || !post->Global ? "new_social_bg_2" : "new_social_bg_1");
    background->SetColor(!mine && !friends && !post->Global ? kStrangerGrey : Color{1, 1, 1, 1});
  }
  if (nickname) {
    if (mine || friends) nickname->SetColor({1, 1, 1, 1});
    nickname->outline = mine ? myNickOutlineColor : otherNickOutlineColor;
  }
  if (date) date->SetColor(mine ? mySocialDateColor : otherSocialDateColor);
  if (likeUser) likeUser->Apply(post, false);
  // Up to five first places fit: the strip holds still and its records let a drag through to the feed.
  const bool scrolls = records.Count() >= 6;
  if (rankListScrollView) {
    rankListScrollView->ResetPosition();
    rankListScrollView->SetEnabled(scrolls);
  }
  for (const Handle<UIListItemBase>& row : rankList->GetAllItems()) {
    if (const Handle<Widget> area = row->GetNode()->Get<Widget>()) area->touchable = scrolls;
  }
  congratBtn->SetInteractable(!HasLiked());
}

bool UIListItemSocialActionRaidRankResult::CanCongrat() const {
  return congratBtn->GetNode()->IsActive() && congratBtn->IsInteractable();
}

void UIListItemSocialActionRaidRankResult::OnCongrat() { Congratulate(congratBtn, "SocialAction_Global_Congrat"); }

void UIListItem_Social_RaidRank1stRecord::Apply(const Ref<UserEventRankRecord>& record) {
  UIListItem::Apply(record);
  const int boss = Text::TryParseInt(Text::Replace(record->RankType, "DamageTo", "")).value_or(-1);
  recordViewer->Apply(boss, record);
}

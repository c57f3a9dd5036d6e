/*
 * Fills the feed rows for a player's deeds: arena and lab clears, draws, levels, outposts,
 * purchases and ranks. Each Apply hands the post to SocialActionBase first, then reads Param in
 * the form its kind uses, looks up what it names in the master tables, writes the line of text and
 * sets up the reaction button. The taps go back to the base's shared roads with a button and,
 * where needed, the name of a server function. CanCongrat reads the state that Apply left on the
 * button, so it means something only after Apply.
 */
#include "features/meta/social/feed/social_action_rows.h"

#include "battle/model/card_info.h"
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
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"

using namespace ClientUtil;

namespace {

// The words of a clear in the colour that the row's background calls for.
constexpr const char* kOwnTextColor = "654B29";
constexpr const char* kOtherTextColor = "7F7466";

// A whole number of a post's Param; the fallback where the post holds none.
int IntIn(const Value& param, std::string_view key, int fallback = -1) {
  // The value goes through its text form, so a number and a number written as a string read alike.
  return Text::TryParseInt(param.Get(key).ToString()).value_or(fallback);
}

}  // namespace

// Arena

void UIListItemSocialActionArenaClear::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  // ReadPostParam gives an empty record for a broken Param, so record itself is never null here.
  // Its Seed can be, which is why each use below asks first.
  record = ReadPostParam<ArenaRecord>(post->Param);
  OutlineNickname();
  // Without a battle the id is -1, and an arena that is not found leaves its part of the name
  // empty.
  const int modeId = record->Seed ? record->Seed->GetIntModID() : -1;
  std::string name, icon, colour;
  const MasterTable& master = MasterTable::Instance();
  if (post->Type == "LegendArenaClear") {
    const Ref<MasterLegendArena> arena = master.MasterLegendArena.GetOr(modeId);
    name = arena ? arena->GetName() : "";
    icon = "map_dungeon12";
    colour = "FF891E";
  } else {
    // The grade comes from the battle, not from the arena. When no row matches, the name falls
    // back to the Label_Grade_Hell text.
    const Ref<MasterArenaGrade> grade = FindByID(master.MasterArenaGrade, record->Seed ? record->Seed->GradeID : -1);
    const Ref<MasterArena> arena = master.MasterArena.GetOr(modeId);
    // Grade and arena travel as one value: "Gold" and "Cave" give "Gold][Cave". Only the inner
    // pair of brackets is put in here.
    name = (grade ? grade->GetName() : GetLocalStr("Label_Grade_Hell")) + "][" + (arena ? arena->GetName() : "");
    icon = "map_dungeon03";
    colour = "1F6FFF";
  }
  if (arenaGradeIcon) arenaGradeIcon->SetSprite(icon);
  if (desc) {
    // The text gets three values in this order: the name, the colour of the words, and the colour
    // picked above for the kind of arena. Translations depend on that numbering.
    desc->SetText(
        Format(GetLocalStr("SOCIAL_ACTION_DESC_ARENA_CLEAR"), name, IsOwn() ? kOwnTextColor : kOtherTextColor, colour));
  }
  ShowActionButton(congratBtn);
  if (replayBtnBG) replayBtnBG->SetColor(IsOwn() ? MyReplayBtnColor : FriendReplayBtnColor);
  if (replayInnerIcon) replayInnerIcon->SetColor(IsOwn() ? MyReplayInnerColor : FriendReplayInnerColor);
}

// Asks the button instead of the post, so the answer turns false as soon as the button is hidden
// or switched off. The button is required in the layout, as there is no null check.
bool UIListItemSocialActionArenaClear::CanCongrat() const {
  return congratBtn->GetNode()->IsActive() && congratBtn->IsInteractable();
}

void UIListItemSocialActionArenaClear::OnCongrat() { Congratulate(congratBtn, "SocialAction_SimpleCongrat"); }

// Gacha

void UIListItemSocialActionGacha::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  const Ref<SocialGachaData> drawn = ReadPostParam<SocialGachaData>(post->Param);
  const MasterTable& master = MasterTable::Instance();
  const Ref<CardGachaShop> shop = master.CardGachaShop.GetOr(drawn->ShopId);
  // The text needs the shop's name, so a post from a shop that the tables don't hold hides its row
  // and leaves the cards and the button untouched.
  if (!shop) {
    GetNode()->SetActive(false);
    return;
  }
  // A card missing from the tables counts as tier 0, so it passes neither filter below.
  const auto tierOf = [&](int id) {
    const Ref<MasterCard> card = master.MasterCard.GetOr(id);
    return card ? card->Tier : 0;
  };
  // With drawn tiers 1, 3 and 4, the cards of tier 3 and 4 are kept, and the 4 makes legend true,
  // which picks the GACHA3 text. With 1 and 3 only the 3 is kept and the GACHA2 text is used.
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
  // Higher tiers come first, and equal tiers go by rising id, which keeps the order the same on
  // every Apply. Cards 7 (tier 3), 9 (tier 4) and 5 (tier 3) end up as 9, 5, 7.
  cards.Sort([&](const Ref<CardInfo>& a, const Ref<CardInfo>& b) {
    const int ta = tierOf(a->MasterCardID), tb = tierOf(b->MasterCardID);
    return ta != tb ? ta > tb : a->MasterCardID < b->MasterCardID;
  });
  cardList->Apply(cards, user);
  // Four fit: the strip holds still and its cards let a drag through to the feed.
  const bool scrolls = cards.Count() > 4;
  if (cardListScrollView) cardListScrollView->SetEnabled(scrolls);
  // Has to follow cardList->Apply, because it walks the items made from the cards. The flag is
  // written for both outcomes, so a strip refilled with fewer cards doesn't keep the earlier
  // value.
  for (const Handle<UIListItemBase>& row : cardList->GetAllItems()) {
    if (const Handle<Widget> area = row->GetNode()->Get<Widget>()) area->touchable = scrolls;
  }
  ShowActionButton(gachaCongratBtn);
}

bool UIListItemSocialActionGacha::CanCongrat() const {
  return gachaCongratBtn->GetNode()->IsActive() && gachaCongratBtn->IsInteractable();
}

// Inside the class the name NewsFeedMenu means the field, which hides the type. The header
// therefore writes "class NewsFeedMenu" for the return type, while here the return type stands
// outside the class scope and needs no such help.
Handle<NewsFeedMenu> UIListItemSocialActionGacha::Reporter() const {
  return NewsFeedMenu ? NewsFeedMenu : SocialActionBase::Reporter();
}

void UIListItemSocialActionGacha::OnCongrat() { Congratulate(gachaCongratBtn, "SocialAction_SimpleCongrat"); }

// Level up

void UIListItemSocialActionLevelUp::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  // Param is plain text for this kind, not JSON, and goes into the line just as it came.
  if (desc) desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_LEVELUP"), post->Param, ShortName()));
  ShowActionButton(levelupCongratBtn);
}

bool UIListItemSocialActionLevelUp::CanCongrat() const {
  return levelupCongratBtn->GetNode()->IsActive() && levelupCongratBtn->IsInteractable();
}

// Takes the rewarded road, unlike the arena, draw, lab and outpost rows, which send a simple
// congratulation.
void UIListItemSocialActionLevelUp::OnCongrat() { CongratulateForReward(levelupCongratBtn); }
// This row has no gift button of its own, so an empty handle is passed.
void UIListItemSocialActionLevelUp::OnReceiveGift() { ReceiveGift({}, "SocialAction_Gift"); }

// Masters lab

void UIListItemSocialActionMastersLabClear::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  record = ReadPostParam<MastersLabRecord>(post->Param);
  OutlineNickname();
  // A missing battle or an unknown lab gives null: the name is then empty and the icon is left as
  // it is.
  const Ref<MasterMastersLab> lab =
      MasterTable::Instance().MasterMastersLab.GetOr(record->Seed ? record->Seed->GetIntModID() : -1);
  if (desc) {
    desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_MASTERSLAB_CLEAR"), lab ? lab->GetName() : "",
                         IsOwn() ? kOwnTextColor : kOtherTextColor));
  }
  if (labIcon && lab) labIcon->SetSprite(lab->Img);
  ShowActionButton(congratBtn);
  if (detailBtnBG) {
    // IsFriendsPost is false for the player's own post, so the three cases don't overlap. The last
    // colour is for authors who are neither the player nor a friend.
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
  // Param is a bare number that becomes part of a text key: "3" asks for HardOutpost3. Text that
  // is no number counts as 0.
  const int number = Text::TryParseInt(post->Param).value_or(0);
  if (desc) {
    desc->SetText(
        Format(GetLocalStr("SOCIAL_ACTION_DESC_TO_HARD_OUTPOST"), GetLocalStr(Format("HardOutpost{0}", number))));
  }
  // Set by hand instead of through ShowActionButton: the button stays visible on a friend's post
  // after the reaction and only stops taking taps.
  congratBtn->SetActive(IsFriendsPost());
  congratBtn->SetInteractable(!HasLiked());  // a congratulation is given once
}

void UIListItemSocialActionToHardOutpost::OnCongrat() { Congratulate(congratBtn, "SocialAction_SimpleCongrat"); }

// A purchase

void UIListItemSocialActionGift::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  const MasterTable& master = MasterTable::Instance();
  std::optional<std::string> item;
  // Param comes in two forms. A bare number is a row of CashChargeShop; otherwise it is an object
  // such as {"TableName": "WeeklyShop", "ID": 3}, which names its table.
  if (const std::optional<int> index = Text::TryParseInt(post->Param)) {
    if (const Ref<CashChargeShop> row = master.CashChargeShop.GetOr(*index)) item = row->GetName();
  } else {
    // Only text that starts with a brace is parsed. Anything else becomes an empty value, which
    // leads to no table and no row.
    const Value param = Text::Trim(post->Param).starts_with("{") ? ParseJson(post->Param) : Value();
    const std::string table = param.IsMap() ? param.Get("TableName").ToString() : "";
    const int at = param.IsMap() ? Text::TryParseInt(param.Get("ID").ToString()).value_or(-1) : -1;
    Ref<MasterData> row;
    if (table == "CashChargeShop") row = master.CashChargeShop.GetOr(at);
    if (table == "WeeklyShop") row = master.WeeklyShop.GetOr(at);
    if (table == "TimeLimitShop") row = master.TimeLimitShop.GetOr(at);
    if (row) item = row->GetName();
  }
  // An unset item means that no row was found, and the description is then not written here.
  if (item && desc) desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_BUY"), *item));
  giftDesc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_GIFT"), ShortName()));
  ShowActionButton(giftBtn);
}

void UIListItemSocialActionGift::OnReceiveGift() { ReceiveGift(giftBtn, "SocialAction_Gift"); }
// Goes without a button, since giftBtn belongs to taking the gift.
void UIListItemSocialActionGift::OnCongrat() { CongratulateForReward({}); }

// A rank

void UIListItemSocialActionRankGift::Apply(const Ref<SocialPost>& post) {
  SocialActionBase::Apply(post);
  // A broken Param reads as an empty object, so the lookups below fall back one by one and the row
  // is still filled.
  const Value param = ReadPostObject(post->Param);
  const MasterTable& master = MasterTable::Instance();
  const Ref<MasterRank> mode = master.MasterRank.GetOr(IntIn(param, "RankID"));
  int ordinal = 0;
  if (mode) {
    // The title's number is the place of this mode among the modes of its type, ordered by id and
    // counted from 1. If the type has ids 4, 7 and 9, mode 7 is found at index 1 and gets 2. An
    // unknown mode keeps 0.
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
    // The spacer shows exactly when the gift button doesn't, so it has to be set after
    // ShowActionButton has decided.
    if (replaySpacer) replaySpacer->SetActive(!giftBtn->GetNode()->IsActive());
  }
  // The rank line keeps the level the author had when the rank was posted; the head shows the level they have now.
  if (level) level->SetText(param.Get("Level").ToString());
  // The markup opens at the "#" and closes at the end of the name: "Rook#12" becomes
  // "Rook[99]#12[-]".
  if (fullName) fullName->SetText(Text::Replace(param.Get("Nickname").ToString(), "#", "[99]#") + "[-]");
  if (title) {
    title->SetActive(false);
    const std::optional<int> titleId = Text::TryParseInt(param.Get("UserTitleID").ToString());
    // A title that is absent, unknown or not enabled leaves the label hidden and empty.
    const Ref<MasterUserTitle> shown = titleId ? FindByID(master.MasterUserTitle, *titleId) : nullptr;
    title->SetActive(shown && shown->Enabled);
    title->SetText(shown && shown->Enabled ? shown->GetNameWithTierColor() : "");
  }
  // The number is needed for the ordinal in the description, where 3 gives "3rd" in English. The
  // rank label shows the posted text itself.
  const int rankNumber = IntIn(param, "Rank", 0);
  if (rank) rank->SetText(param.Get("Rank").ToString());
  if (desc) {
    desc->SetText(Format(GetLocalStr("SOCIAL_ACTION_DESC_RANK_GIFT"), modeName,
                         Format("{0}{1}", rankNumber, OrdinalSuffix(rankNumber))));
  }
  if (cardViewer) {
    // With no known hero the viewer isn't touched.
    const Ref<MasterCard> card = master.MasterCard.GetOr(IntIn(param, "RepresentCardID"));
    if (card) {
      // The holder's hero at its highest level and grade, in the look the holder gave it.
      cardViewer->Apply(CardInfo::CreateMockCardInfo(
          0, card->ID, -1, -1, false, param.Get("RepresentCardIsTr").IsBool() && param["RepresentCardIsTr"].To<bool>(),
          IntIn(param, "RepresentCardSkinID", 0), -1, true));
    }
  }
}

void UIListItemSocialActionRankGift::OnReceiveGift() { ReceiveGift(giftBtn, "SocialAction_RankGift"); }

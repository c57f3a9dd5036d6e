/*
 * Handles the hub's messages about the player's own data: profile, cards, new-item marks, mail and
 * shop badges, level-ups and conditional package offers. OnPlayerState and OnSeenItem switch on
 * the stored msg, read their arguments from param, and return false when no case matches. The
 * helpers below them push the change on to the hub, the home, the top bar, the world map and the
 * side menus. Removing a seen mark comes before the badges are refreshed, so that they reflect the
 * shortened lists.
 */
#include "app/hub/home/card_texture_bakery.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/main_menu/messages.h"
#include "app/hub/top_bar.h"
#include "app/world_map/world_map.h"
#include "battle/model/card_info.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "data/player/user_info.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/quests/guide_quest.h"
#include "features/meta/quests/pass_menu.h"
#include "features/meta/social/chat/chat_menu.h"
#include "features/shop/conditional_package.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/user_level_up.h"

// True means that a case matched, not that something changed: a skin change for another battle
// setting, or a notice for a menu that is absent, is still reported as handled.
bool HubMessages::OnPlayerState() {
  switch (msg) {
    using enum EPopupMsg;
    case NewUserInfoReceived: SpreadUserInfo(); break;
    case RepCard: RefreshRepCard(); break;
    case QuestProgressChanged:
      if (WorldMap::Instance) WorldMap::Instance->UpdateQuestPlace(user);
      break;
    case NewStoryDungeonOpened: WorldMap::Instance->UpdateGameModTokens(); break;
    case CardInfoUpdated: RefreshCard(param[0].As<Ref<CardInfo>>()); break;
    case ManyCardInfoUpdated:
      for (const Ref<CardInfo>& card : param[0].As<List<Ref<CardInfo>>>()) RefreshCard(card);
      break;
    case UISkinChanged:
      if (param[0].As<int>() == hub.myHome->curBattleSettingIndex) {
        // The setting index is dropped because UISkinPreview expects the skin at position 0: {2,
        // 7} arrives here and {7} is passed on, provided setting 2 is the current one.
        hub.OnMessage(sender, UISkinPreview, param.GetRange(1, param.Count() - 1));
      }
      break;
    case MailRewardClaimed:
    case MailDeleted:
    case MailUpdated:
    case UpdateMailNoti: hub.UpdateMailNoti(); break;
    case FetchUserMail: hub.FetchUserMail(); break;
    case AuthInfoChanged: hub.UpdateOptionNoti(); break;
    case UpdateHomeBtnNoti: hub.UpdateHomeNoti(param[0].As<bool>()); break;
    case UpdateShopAndGachaNoti:
      hub.UpdateGachaNoti();
      hub.UpdateShopNoti();
      break;
    case GuildChanged:
    case AppliedGuildSkillChanged: hub.myHome->UpdateUserStat(); break;
    case UpdateGuildNoti:
      if (const Handle<ChatMenu> chat = hub.chatMenu.As<ChatMenu>()) chat->UpdateNoti();
      break;
    case UpdateDiaryNoti:
      if (const Handle<DiaryMenu> diary = hub.diaryMenu.As<DiaryMenu>()) diary->UpdateNoti();
      break;
    case UpdatePassNoti:
      if (const Handle<PassMenu> passes = hub.passMenu.As<PassMenu>()) passes->UpdateNoti(user);
      break;
    case OnRewardedUserExp: ShowLevelUp(param[0].As<int>()); break;
    case ShowConditionalPackagePopup: OfferConditionalPackage(); break;
    default: return false;
  }
  return true;
}

// The player has looked at something that was marked as new.
bool HubMessages::OnSeenItem() {
  // Reads param[0] only when it is called, which matters for the clearing messages below.
  const auto isNamed = [this](const auto& item) { return item->objectId == param[0].ToString(); };
  const Handle<MyHomeMenuController>& home = hub.myHome;
  switch (msg) {
    using enum EPopupMsg;
    case NewCardTouched:
      user->NotiData->NewCards.RemoveAll(isNamed);
      user->SaveNotiData();
      if (home->cardNoti) home->cardNoti->SetActive(!user->NotiData->NewCards.Empty());
      break;
    case NewRuneTouched:
    case ClearNewRuneNoti:
      // The clear message matches every rune before isNamed is tried, so it needs no parameter; a
      // touch removes only the rune whose objectId was sent.
      user->NotiData->NewRunes.RemoveAll([&](const auto& rune) { return msg == ClearNewRuneNoti || isNamed(rune); });
      user->SaveNotiData();
      home->UpdateRuneNoti(user);
      break;
    case NewEquipTouched:
    case ClearNewEquipNoti:
      user->NotiData->NewEquips.RemoveAll(
          [&](const auto& piece) { return msg == ClearNewEquipNoti || isNamed(piece); });
      user->SaveNotiData();
      // Touched and cleared equipment ends with the same redraw as UpdateEquipNoti, which itself
      // changes no list and saves nothing.
      [[fallthrough]];
    case UpdateEquipNoti: home->UpdateEquipNoti(user); break;
    // A title and a chapter have no badge on the home's button.
    case NewTitleTouched: {
      const int title = param[0].As<int>();
      // A title may be marked in two lists: one holds plain title ids, the other records that
      // carry the id in MasterTitleID. Both are cleared of it.
      user->NotiData->NewUserTitles.Remove(title);
      user->NotiData->NewTempUserTitles.RemoveAll([&](const auto& held) { return held->MasterTitleID == title; });
      hub.UpdateUserInfoNoti();
      hub.topbar->Apply(user, &hub);
      user->SaveNotiData();
      return true;
    }
    case NewStoryDungeonTouched:
      user->NotiData->NewOpenedStoryDungeon.Remove(param[0].As<int>());
      user->SaveNotiData();
      WorldMap::Instance->UpdateGameModTokens();
      return true;
    default: return false;
  }
  // Reached by the cases that break, those for cards, runes and equipment. It must follow them,
  // since the home's count is taken afresh here.
  RefreshHomeNoti();
  return true;
}

void HubMessages::RefreshHomeNoti() { hub.UpdateHomeNoti(hub.myHome->GetNotiCount() > 0); }

void HubMessages::RefreshRepCard() {
  WorldMap::Instance->UpdateUserCharacter(user);
  hub.topbar->main->UpdateRepCard();
}

void HubMessages::RefreshCard(const Ref<CardInfo>& card) {
  // The card's own face, and its family mates' in the deck, whose share the card's growth changes.
  MainCardTable::Instance->cardTextureBakery->CaptureCard(card);
  MainCardTable::Instance->cardTextureBakery->RecountAll();
  // The representative card is also shown on the map and in the top bar, so a change to it has to
  // reach them too.
  if (card->ID == user->RepresentCardID) RefreshRepCard();
}

void HubMessages::SpreadUserInfo() {
  // An open home gets the new data through this call alone; the direct update further down is for
  // a closed one.
  hub.TellOpenScreens(EPopupMsg::UserInfoUpdated, {user});
  WorldMap::Instance->OnMessage(&hub, EPopupMsg::UserInfoUpdated, {user});
  hub.UpdateUserInfoNoti();
  hub.UpdateNewFeedNoti();
  hub.UpdateShopNoti();
  hub.UpdateGachaNoti();
  if (hub.guideQuestViewer) hub.guideQuestViewer->UserinfoUpdated(user);
  hub.topbar->Apply(user, &hub);
  hub.UpdateLeftTopBtns();
  if (!hub.IsHomeOpen()) hub.myHome->UpdateUserInfo(user);  // an open one has just been told
  if (const Handle<DiaryMenu> diary = hub.diaryMenu.As<DiaryMenu>()) diary->UpdateUserInfo(user);
  if (const Handle<ChatMenu> chat = hub.chatMenu.As<ChatMenu>()) chat->UpdateUserInfo(user);
  if (const Handle<PassMenu> passes = hub.passMenu.As<PassMenu>()) passes->UpdateUserInfo(user);
  // The flag is lifted only while the counter is not full; with a full counter it stays as it was.
  if (!hub.IsMythCounterFull()) hub.disableMythSummonNoti = false;
}

// The player already has the new level, so the old one is found by taking the experience off again.
void HubMessages::ShowLevelUp(int gainedExp) {
  // Experience within the current level that covers the whole gain means no level was crossed, so
  // there is nothing to show.
  if (user->CurrentExp >= gainedExp) return;
  // Levels are taken off a clone, so the player's own record keeps the new level for the popup's
  // second argument.
  const Ref<UserInfo> before = Clone(user);
  // The level drops first, then that lower level's maximum is subtracted. With 30 experience at
  // level 5 after gaining 250, 220 is left; if level 4 takes 100 and level 3 takes 200, it falls
  // to 120, then to -80, and the old level is 3. Level 1 is the floor.
  for (int64_t left = gainedExp - user->CurrentExp; left > 0 && before->Level > 1; left -= before->GetMaxExp()) {
    --before->Level;
  }
  ClientUtil::LoadScene<UserLevelupPopup>(
      "UserLevelUpPopup", [before, after = user](auto popup) { popup->Init(before, after); }, &hub);
}

void HubMessages::OfferConditionalPackage() {
  // Nothing is offered during a PvP battle, nor without both a condition type and a value.
  if (hub.pvpBattling || param.Count() < 2) return;
  const std::string type = param[0].ToString();
  const std::string value = param[1].ToString();
  // The type must match exactly. The value is looser: "AllPackage" fits any condition, and an item
  // without a condition fits any value. A package ending at this very moment still counts, one in
  // the purchase history does not.
  const auto isOnOffer = [&](const Ref<ConditionalPackageInfo>& package) {
    const auto item = FindByID(MasterTable::Instance().ConditionalPackageShop, package->PackageID);
    return item && item->ConditionType == type &&
           (value == "AllPackage" || Util::IsNullOrEmptyOrNone(item->Condition) || item->Condition == value) &&
           package->EndDate.ToServerTime() >= Util::GetServerTime() &&
           !user->ConditionalPackageShopHistory.Contains(package->PackageID);
  };
  const Ref<ConditionalPackageInfo> package = user->CurConditionalPackages.Find(isOnOffer);
  if (!package) return;

  // The same package counts as a new offer only when both appearance dates are set and differ; if
  // either is unset, the id alone decides.
  const auto isSameOffer = [&](const Ref<ConditionalPackageInfo>& old) {
    const ServerDateTime unset;
    return old->PackageID == package->PackageID && (old->NextAppearDate == unset || package->NextAppearDate == unset ||
                                                    old->NextAppearDate == package->NextAppearDate);
  };
  if (hub.oldConditionalPackageInfos.Any(isSameOffer)) return;
  // The whole current list is remembered, so the packages beside the chosen one count as offered
  // too. This happens before the popup loads, so a repeated message stops at the check above. The
  // deep copy keeps later changes to the player's packages out of the comparison.
  hub.oldConditionalPackageInfos = Util::DeepCopy(user->CurConditionalPackages);
  // The offer reports to the screen that asked for it, when it named itself, else to the hub.
  PopupListener listener(&hub);
  if (param.Count() > 2 && !param[2].IsNone()) {
    // An asker that is not a popup listener leaves the hub in place.
    if (const Ref<IPopupMsgListener> asker = param[2].As<Ref<Object>>().As<IPopupMsgListener>()) listener = asker;
  }
  ClientUtil::LoadScene<ConditionalPackagePopup>(
      "ConditionalPackagePopup", [player = user, package](auto popup) { popup->Init(player, package); }, listener);
}

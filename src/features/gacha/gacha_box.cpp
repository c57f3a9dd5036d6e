/*
 * Drives the boxes of the summon menu: each finds the price row for its type and ID, decides
 * whether the player may open it, and shows its badges. Init stores the row and ends in
 * UpdateUserInfo, which lets the checks set isOpen before the button and badges read it.
 * UpdateByTime starts on enable, waits for the row, and closes a box of limited time when its
 * event ends. The badges of new gachas rest on two ID lists in the preferences, which
 * InitNewNotiData fills and RefreshNewNoti updates. A GachaBoxGroup shows or hides itself by the
 * state of its boxes.
 */
#include "core/colors.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/rules_host.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_menu.h"
#include "platform/device/preferences.h"
#include "platform/widgets/sprite.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr const char* kNewSets = "NewCardGachaItems";
constexpr const char* kSeenSets = "LastCardGachaItems";

List<int> Stored(const char* key) { return ClientUtil::StringToIntList(Preferences::GetString(key)); }
void Store(const char* key, const List<int>& ids) { Preferences::SetString(key, ClientUtil::IntListToString(ids)); }

Ref<GachaShopPrice> RowOf(GachaBox::GachaType type, int id) {
  switch (type) {
    case GachaBox::GachaType::Equipment: return FindByID(Tables().EquipGacha, id);
    case GachaBox::GachaType::Rune: return FindByID(Tables().RuneGacha, id);
    default: return FindByID(Tables().CardGachaShop, id);
  }
}

}  // namespace

// ---- The badges of new gachas

void GachaMenu::InitNewNotiData() {
  const List<int> seen = Stored(kSeenSets);
  List<int> ids;
  for (const Ref<EnchantEvent>& event : GachaMenu::GachaEvents()) {
    if (!seen.Contains(event->SetID) && !ids.Contains(event->SetID)) ids.Add(event->SetID);
  }
  // On a first run the running sets go straight to the seen list, so they light no badge; later
  // runs put unseen sets in the new list. With 3 already seen and sets 3 and 7 running, 7 alone is
  // added to the new list.
  const bool firstRun = !Preferences::HasKey(kSeenSets);
  List<int> into = Stored(firstRun ? kSeenSets : kNewSets);
  for (const int id : ids) {
    if (!into.Contains(id)) into.Add(id);
  }
  Store(firstRun ? kSeenSets : kNewSets, into);
}

bool GachaMenu::IsShowNoti() {
  const List<int> fresh = Stored(kNewSets);
  return GachaMenu::GachaEvents().Any([&](const Ref<EnchantEvent>& event) {
    const Ref<CardGachaShop> shop = FindByID(Tables().CardGachaShop, static_cast<int>(event->Param2));
    // A gacha with a GachaInfoTag does not count here, since its box shows that tag in place of
    // the new badge.
    return shop && !shop->Params.Contains("GachaInfoTag") && fresh.Contains(event->SetID);
  });
}

bool GachaMenu::IsShowNoti(int eventSetID) { return Stored(kNewSets).Contains(eventSetID); }

// ---- GachaBox

void GachaBox::OnCreate() {
  ShowIfBound(timer, false);
  ShowIfBound(newNoti, false);
  ShowIfBound(gachaInfoLabel, false);
}

void GachaBox::Init(const Handle<GachaMenu>& menu, const Ref<UserInfo>& player) {
  gachaMenu = menu;
  user = player;
  Init(gachaType, shopID);
}

void GachaBox::Init(GachaType type, int id) {
  gachaType = type;
  shopID = id;
  info = RowOf(gachaType, shopID);
  // A negative freeID means the box has no free counterpart. The free row is sought in the same
  // table as the main one.
  freeInfo = freeID >= 0 ? RowOf(gachaType, freeID) : nullptr;
  canFreeGacha = [] { return false; };
  // The callback reads user when it is called, so it can be set up before a player is known and
  // reports no free draw until then.
  if (freeInfo) canFreeGacha = [this] { return user && freeInfo->GetRemainFreeGachaCount(user) > 0; };
  if (!info) {
    Log::Error("The summon box {0} names no gacha {1}", GetNode()->Name(), shopID);
    GetNode()->SetActive(false);
    return;
  }
  gachaBoxGroup = GetInParents<GachaBoxGroup>();
  title->SetText(info->GetName());
  if (image && !info->Img.empty()) {
    // The callback keeps a handle to the picture alone and tests it, as the picture may be gone
    // when the texture arrives.
    const Handle<Picture> picture = image;
    StartRoutine(ClientUtil::LoadTexture(
        ClientUtil::ReplaceCDN(info->Img),
        [picture](const Ref<Texture>& texture) {
          if (picture && texture) picture->SetTexture(texture);
        },
        FilterMode::Bilinear));
  }
  UpdateUserInfo();
}

bool GachaBox::IsTimeLimited() const {
  const auto shop = info.As<CardGachaShop>();
  return shop && !shop->ShowDefault;
}

void GachaBox::CheckReqLevel(const std::string& content) {
  const Ref<OpenCondition> condition =
      FindRow(Tables().OpenCondition, [&](const OpenCondition& row) { return row.GameMod == content; });
  // Without a condition row for this content the box is open at any level.
  isOpen = !condition || user->CheckOpen(condition);
  ShowIfBound(reqConditionBlocker, !isOpen);
  if (!isOpen && condition && reqConditionLabel) {
    reqConditionLabel->SetText(FormatLocal("REQ_LEVEL_TO_USE", condition->ReqLevel));
  }
}

void GachaBox::UpdateUserInfo() {
  // Init by type and ID can come before a player is known, so nothing is drawn until both row and
  // user are set.
  if (!info || !user) return;
  isOpen = true;
  const DateTime now = Util::GetServerTime();
  if (gachaType == GachaType::Rune) CheckReqLevel("RuneGacha");
  if (gachaType == GachaType::Equipment) CheckReqLevel("EquipmentGacha");
  if (const auto shop = info.As<CardGachaShop>()) {
    if (shop->ChanceType == "Myth") CheckMythQuest();
    if (!shop->ShowDefault) ShowEventGacha(*shop);
    if (addToGachaEventTag) ShowAddedHero();
  }
  button->SetInteractable(isOpen);
  ShowBadges(now);
}

// A gacha of myths opens with the quest that leads to them.
void GachaBox::CheckMythQuest() {
  isOpen = user->CheckOpen("MythCardGacha");
  ShowIfBound(reqConditionBlocker, !isOpen);
  ShowIfBound(mythQuestBtn, !isOpen && gachaMenu && user->MythQuest);
  if (!isOpen && reqConditionLabel) {
    reqConditionLabel->SetText(
        FormatLocal("REQ_TO_USE", GetLocalStr("MYTH_CARD_QUEST") + " " + GetLocalStr("FinishQuest")));
  }
}

// A gacha of limited time is open while an event shows it; in a group it stays, locked, and alone it hides. Its tag,
// if it has one, stands in the place of the badge of a new gacha.
void GachaBox::ShowEventGacha(const CardGachaShop& shop) {
  if (!showEvent) {
    showEvent = GachaMenu::GachaEvents().Find(
        [&](const Ref<EnchantEvent>& event) { return static_cast<int>(event->Param2) == shop.ID; });
  }
  isOpen = showEvent != nullptr;
  if (gachaBoxGroup) {
    ShowIfBound(reqConditionBlocker, !isOpen);
  } else {
    GetNode()->SetActive(isOpen);
  }
  const Value tag = shop.Params.GetOr("GachaInfoTag");
  if (gachaInfoLabel && (!newNoti || !newNoti->IsActive()) && !tag.IsNone()) {
    gachaInfoLabel->SetText(GetLocalStr(tag.ToString()));
    gachaInfoLabel->SetActive(true);
  }
  if (newNoti && (!gachaInfoLabel || !gachaInfoLabel->IsActive())) {
    // isOpen is tested first because it is what proves showEvent non-null.
    newNoti->SetActive(isOpen && GachaMenu::IsShowNoti(showEvent->SetID));
  }
}

// The tag and the face of the hero that an event adds to this gacha.
void GachaBox::ShowAddedHero() {
  const List<Ref<EnchantEvent>> adding = EnchantEvent::GetAddToGachaEvent(info);
  addToGachaEventTag->SetActive(!adding.Empty());
  if (!adding.Empty() && addToGachaEventCharacter) {
    const Value id = adding[0]->Param.GetOr("MasterCardID");
    const Ref<MasterCard> card = id.IsNumber() ? FindByID(Tables().MasterCard, id.As<int>()) : nullptr;
    if (card) ClientUtil::LoadTexture("CharImg/" + card->Img, addToGachaEventCharacter);
  }
}

// The badges of an open gacha: free draws, a myth summon earned by the counter (where free draws do not show), and
// the tokens an event pays for a draw.
void GachaBox::ShowBadges(DateTime now) {
  ShowIfBound(freeNoti, freeInfo && canFreeGacha() && isOpen);
  if (mythSummonNoti) {
    // The free badge has to be settled first, since this one shows just while that one is
    // inactive. A counter equal to the maximum is enough.
    mythSummonNoti->SetActive((!freeNoti || !freeNoti->IsActive()) &&
                              user->MythGachaCounter >= MasterTable::Const()->MaxMythGachaCounter && isOpen);
  }
  if (eventLabel) {
    const Ref<MasterDungeonEvent> tokens = FindRow(Tables().MasterDungeonEvent, [&](const MasterDungeonEvent& row) {
      // The start counts and the end does not: an event from 10:00 to 12:00 matches at 10:00 and
      // no longer at 12:00.
      return row.TokenPerGachaCash > 0 && row.BeginDate.ToServerTime() <= now && now < row.EndDate.ToServerTime();
    });
    eventLabel->SetActive(tokens && isOpen);
    if (tokens) eventLabel->SetText(FormatLocal("FORM_GET_BY_EVENT", GetLocalStr(tokens->GetTokenNameKey())));
  }
}

void GachaBox::RefreshNewNoti() {
  if (!newNoti || !newNoti->IsActive()) return;
  newNoti->SetActive(false);
  if (!IsTimeLimited()) return;
  // The set of the first event that ever showed this gacha, running or not.
  const Ref<EnchantEvent> event = FindRow(Tables().EnchantEvent, [&](const EnchantEvent& row) {
    return row.Action == "ShowGacha" && static_cast<int>(row.Param2) == info->ID;
  });
  if (!event) return;
  // The set moves from the new list to the seen one, and both must change: if it were just
  // removed, the next InitNewNotiData would not find it among the seen and would add it again
  // while its event runs. New 7 and seen 3 become an empty new list and seen 3, 7.
  List<int> fresh = Stored(kNewSets);
  fresh.Remove(event->SetID);
  Store(kNewSets, fresh);
  List<int> seen = Stored(kSeenSets);
  if (!seen.Contains(event->SetID)) seen.Add(event->SetID);
  Store(kSeenSets, seen);
}

// Enabling can come before Init, so the routine itself waits frame by frame until info is set.
void GachaBox::OnEnable() { StartRoutine(UpdateByTime(), "UpdateByTime"); }

// A gacha of limited time counts down to its event's end, and then closes: hidden on its own, blocked in a group.
Routine GachaBox::UpdateByTime() {
  while (!info) co_await NextFrame();
  if (!IsTimeLimited() || !showEvent) co_return;
  ShowIfBound(timer, true);
  while (true) {
    const DateTime now = Util::GetServerTime();
    const TimeSpan left = showEvent->GetRealEndDate(now).ToServerTime() - now;
    if (left.TotalMilliseconds() < 0) {
      ShowIfBound(timer, false);
      // The button must be disabled before UpdateVisible runs, because the group counts a box by
      // whether its button can be pressed.
      button->SetInteractable(false);
      isOpen = false;
      if (gachaBoxGroup) {
        ShowIfBound(reqConditionBlocker, true);
        gachaBoxGroup->UpdateVisible();
      } else {
        GetNode()->SetActive(false);
      }
      // This comes after the box or its group has been updated, so that the menu lays out what is
      // left.
      if (gachaMenu) gachaMenu->RepositionBoxes();
      co_return;
    }
    if (timer) timer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
    co_await Seconds(1);
  }
}

void GachaBox::OpenMythQuest() {
  if (gachaMenu) gachaMenu->OpenMythQuestPopup();
}

void GachaBox::OnTap() {
  if (isOpen && gachaMenu) gachaMenu->ShowGachaDetail(this);
}

// ---- GachaBoxGroup

void GachaBoxGroup::Init() {
  // Inactive boxes are collected too, so that one switched on later is counted by UpdateVisible.
  gachaBoxes = GetAllInChildren<GachaBox>(Search::WithInactive);
  UpdateVisible();
}

void GachaBoxGroup::UpdateVisible() {
  // One box that is active and can be pressed keeps the group shown; with none, or with no boxes
  // at all, it hides.
  GetNode()->SetActive(gachaBoxes.Any(
      [](const Handle<GachaBox>& box) { return box && box->GetNode()->IsActive() && box->button->IsInteractable(); }));
}

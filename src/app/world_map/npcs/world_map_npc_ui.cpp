/*
 * Draws the box over an NPC from its record and the player's state, counts down its timer and
 * turns a tap into actions. Init comes before UpdateFuncBox, which resets the marks, paints the
 * default colours, lays the record's own over them and restarts the timer routine. When the timer
 * runs out the NPC is switched off, unless the timer is the trade shop's. Select reads its actions
 * from the same text that helps to decide the look, and passes popups to the owner.
 */
#include "app/world_map/npcs/world_map_npc_ui.h"

#include "app/world_map/npcs/world_map_npc.h"
#include "core/colors.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "ui/framework/gestures/draggable_target.h"
#include "ui/framework/screen.h"
#include "ui/widgets/boxes/talk_balloon.h"

namespace {

constexpr Color kLitBox{1, 0.43f, 0, 1};
constexpr Color kLitTimer{1, 235 / 255.0f, 4 / 255.0f, 1};
constexpr Color kDullIcon{0.33f, 0.33f, 0.33f, 1};
constexpr float kGiftScale = 2.25f;
constexpr float kSmallTalkSeconds = 1.3f;

// The separator has to be in the text: "DungeonEvent,12" split at the comma gives 12.
int NumberAfter(const std::string& text, char separator) { return Text::ParseInt(Text::Split(text, separator)[1]); }

Ref<MasterDungeonEvent> EventOf(const std::string& nameAndRow) {
  return MasterTable::Instance().MasterDungeonEvent[NumberAfter(nameAndRow, ',')];
}

// Days change by the server's clock, not the device's.
bool IsToday(DateTime date) { return date.Date() == Util::GetServerTime().Date(); }

}  // namespace

bool HasFreeTrade(const UserInfo& user) {
  return user.TradeShop->SellList.Any(
      [](const Ref<TradeShopItemInfo>& item) { return item->CurrencyType == "None" && !item->SoldOut; });
}

void WorldMapNpcUI::Init(const Handle<WorldMapNPC>& npc, const Ref<MasterNpcToken>& record, const Ref<UserInfo>& player,
                         const Handle<DraggableTarget>& camera, const std::string& touchSound) {
  owner = npc;
  npcToken = record;
  user = player;
  for (const Handle<TalkBalloon>& balloon : {talk, talkMini}) {
    balloon->SetOwner(npc);
    balloon->Hide();
  }
  dragTarget->target = camera;
  if (const Handle<Widget> area = col->Face()) {
    // Measured once here, since RunTimer works from these values: starting from the present size
    // would let the area grow with each restart.
    tapSize_ = area->Size();
    tapTop_ = area->LocalRect().Top();
    tapY_ = area->GetNode()->LocalPosition().y;
  }
  uiHeight->SetLocalPosition({0, record->UIHeight, 0});
  if (!touchSound.empty()) col->sound = touchSound;
}

// A part of the text is enough, so "ShowPopup:TradeShop,TalkMini" offers "TradeShop".
bool WorldMapNpcUI::Offers(std::string_view func) const { return Text::Contains(npcToken->Func, func); }

bool WorldMapNpcUI::GiftWaits() const { return Offers("DailyReward") && !IsToday(user->LoginGiftTakenTime); }

bool WorldMapNpcUI::IsLit() const {
  if (npcToken->FuncIcon == "story_emoticon07" || GiftWaits()) return true;
  if (Offers("TradeShop") && HasFreeTrade(*user)) return true;
  // With nothing stored yet the -1 differs from a count of 0 or more, so the box is lit.
  if (Offers("PackManShop") && user->PackManShop->AppearCount != Preferences::GetInt("LAST_PACKMAN_APPEAR_COUNT", -1)) {
    return true;
  }
  return Offers("SeasonPassPopup") && user->CurSeasonPass &&
         user->CurSeasonPass->EndDate.ToServerTime() > Util::GetServerTime();
}

void WorldMapNpcUI::UpdateFuncBox() {
  const bool hasFunc = !npcToken->Func.empty() && npcToken->Func != "None";
  Locked->SetActive(false);
  funcBox->SetActive(hasFunc);
  col->SetActive(hasFunc);
  // Set before the timer starts, because RunTimer sizes the tap area by whether this mark is
  // shown.
  eventUIRoot->SetActive(npcToken->GetShowEventUI(user));
  notiRoot->SetActive(false);
  titleNotiRoot->SetActive(false);
  title->SetActive(!npcToken->Title.empty());
  if (!npcToken->Title.empty()) title->SetTextKey(npcToken->Title);
  if (!hasFunc) return;

  // Without an icon the box is hidden, yet the tap area set above stays.
  npcToken->FuncIcon.empty() ? funcBox->SetActive(false) : PaintBox();
  if (npcToken->Func.starts_with("ShowPopup") && Offers("DayProgressQuestPopup")) {
    const auto event = MasterTable::Instance().MasterDayProgressEvent[NumberAfter(npcToken->Func, '|')];
    const Ref<DayProgressEventInfo> progress = user->GetDayProgressInfo(event->Type);
    titleNotiRoot->SetActive(progress && progress->GetFinishedQuestCount() > 0);
  }
  // After PaintBox, so that the record's colours win over the defaults.
  if (npcToken->UIInfo) ApplyUIInfo();
  // An inactive box gets its timer from OnEnable.
  if (IsActiveInScene()) RestartTimer();
  if (npcToken->ShowCondition.starts_with("DungeonEvent")) ShowDungeonEvent(*EventOf(npcToken->ShowCondition));
}

void WorldMapNpcUI::PaintBox() {
  const bool lit = IsLit();
  funcBoxIcon->SetSprite(npcToken->FuncIcon);
  funcBoxIcon->applyGradient = false;
  funcBoxIcon->SetColor(lit ? Color{} : kDullIcon);
  funcBox->SetColor(lit ? kLitBox : Color{});
  funcBoxArrow->SetColor(funcBox->GetColor());
  if (lit) timer->SetColor(kLitTimer);
  funcBoxIcon->GetNode()->SetLocalEuler({});
  tweenIcon->SetEnabled(Offers("DailyReward"));
  if (Offers("DailyReward")) {
    // A gift already taken today hides the box.
    funcBox->SetActive(GiftWaits());
    funcBox->GetNode()->SetLocalScale(kGiftScale);
  }
}

void WorldMapNpcUI::ShowDungeonEvent(const MasterDungeonEvent& event) {
  const Ref<DungeonEventInfo> record = event.GetEventInfo(user);
  const bool enterable = event.IsEnterable(user);
  Locked->SetActive(!enterable);
  if (npcToken->Func.starts_with("ShowPopup:DirectDungeonEvent")) {
    const int tickets = user->GetCurrency(Format("DungeonEventTicket{0}", event.ID));
    notiNum->SetText(std::to_string(tickets));
    notiNum->SetActive(tickets > 0);
    // A player without a record of the event counts as having a free turn left today, so the mark
    // shows without a number even at 0 tickets.
    notiRoot->SetActive(tickets > 0 || !record || !IsToday(record->LastTakeFreeTicketDate) ||
                        !IsToday(record->LastFreeEnterData));
  } else {
    notiNum->SetText("1");
    // The mark needs one dungeon that has opened and is not cleared; without a record none counts
    // as cleared.
    notiRoot->SetActive(enterable && event.Dungeons.Any([&record](int id) {
      const bool open =
          MasterTable::Instance().MasterDungeonEventDungeon[id]->OpenDate.ToServerTime() <= Util::GetServerTime();
      return open && !(record && record->ClearHistory.Contains(id));
    }));
  }
  enterable ? owner->UnLocked() : owner->IsLocked();
}

void WorldMapNpcUI::ApplyUIInfo() {
  const NPCFuncUIInfo& info = *npcToken->UIInfo;
  if (!info.FuncBoxColor.empty()) {
    funcBox->SetColor(ClientUtil::ParseHexColor(info.FuncBoxColor));
    funcBoxArrow->SetColor(funcBox->GetColor());
  }
  if (!info.TimerColor.empty()) timer->SetColor(ClientUtil::ParseHexColor(info.TimerColor));
  if (!info.FuncIconColor.empty()) {
    funcBoxIcon->applyGradient = false;
    funcBoxIcon->SetColor(ClientUtil::ParseHexColor(info.FuncIconColor));
  }
  if (!info.FuncIconGraTop.empty() || !info.FuncIconGraBottom.empty()) {
    funcBoxIcon->applyGradient = true;
    funcBoxIcon->gradientTop = ClientUtil::ParseHexColor(info.FuncIconGraTop);
    funcBoxIcon->gradientBottom = ClientUtil::ParseHexColor(info.FuncIconGraBottom);
  }
  // Height 0 is a real place for the timer, which has its own value for unset; for the title 0
  // leaves it where it is.
  if (info.TimerPosY != NPCFuncUIInfo::kNotSet) timer->GetNode()->SetLocalY(info.TimerPosY);
  if (info.TitlePosX != 0) title->GetNode()->SetLocalX(info.TitlePosX);
  if (info.TitlePosY != 0) title->GetNode()->SetLocalY(info.TitlePosY);
}

std::optional<DateTime> WorldMapNpcUI::TimerEnd() const {
  const std::string type = npcToken->UIInfo ? npcToken->UIInfo->TimerType : "";
  if (type == "PackManShop") return user->PackManShop->EndDate.ToServerTime();
  if (type == "TradeShop") return user->TradeShop->NextRefreshDate.ToServerTime();
  if (type == "SeasonPassPopup") return user->CurSeasonPass ? user->CurSeasonPass->EndDate.ToServerTime() : DateTime();
  // Tested before "DungeonEvent", with which it also starts; the other way round the shop would
  // get the event's end.
  if (type.starts_with("DungeonEventExtraShop")) return EventOf(type)->ExtraShopDate.ToServerTime();
  if (type.starts_with("DungeonEvent")) return EventOf(type)->EndDate.ToServerTime();
  return std::nullopt;
}

void WorldMapNpcUI::RestartTimer() { RestartRoutine(RunTimer(), "Timer"); }

// OnEnable may start this before Init has set the player, hence the wait.
Routine WorldMapNpcUI::RunTimer() {
  while (!user) co_await NextFrame();
  const std::optional<DateTime> end = TimerEnd();
  timer->SetActive(end.has_value());
  // The event mark stands under the timer, or on its line when there is none, so that the shore's row keeps its marks
  // above the bottom bar on a tall screen.
  eventUIRoot->SetLocalY(timer->GetNode()->LocalPosition().y - (end ? kMarkUnderTimer : 0));
  if (!end) co_return;
  const std::string type = npcToken->UIInfo->TimerType;
  // An empty date means the player has no season pass: the box goes, the NPC stays.
  if (type == "SeasonPassPopup" && *end == DateTime()) co_return SetActive(false);

  // The tap area reaches down over the timer, and further with the event mark, and no further up or aside.
  if (const Handle<Widget> area = col->Face()) {
    area->SetSize({tapSize_.x, tapSize_.y + (eventUIRoot->IsActive() ? 50 : 20)});
    // Keeps the top edge in place. An area 100 high, centred at y 10, ends at 60; at 120 high its
    // top is 60 above its centre, so y becomes 10 + 50 - 60 = 0.
    area->GetNode()->SetLocalY(tapY_ + tapTop_ - area->LocalRect().Top());
  }
  while (*end >= Util::GetServerTime()) {
    timer->SetText(ClientUtil::GetRemainTimeStr(*end - Util::GetServerTime()));
    co_await Seconds(1);
  }
  // The trade shop's date is its next refresh, so its NPC stays.
  if (type == "TradeShop") co_return;
  owner->ShowHideEff();
  owner->SetActive(false);
}

void WorldMapNpcUI::Select() {
  // "ShowPopup:TradeShop,TalkMini" gives the call "TradeShop" and then a line of small talk. An
  // action of another kind, or a ShowPopup without a call, does nothing.
  for (const std::string& action : Text::Split(npcToken->Func, ',')) {
    const size_t colon = action.find(':');
    const std::string call = colon == std::string::npos ? "" : action.substr(colon + 1);
    if (action.starts_with("ShowPopup") && !call.empty()) {
      owner->ShowNpcFuncPopup(call);
    } else if (action == "TalkMini" && !npcToken->TalkList.Empty()) {
      const std::string line = npcToken->TalkList[Util::RandomInt() % npcToken->TalkList.Count()];
      Talk(ClientUtil::GetLocalStr(line), kSmallTalkSeconds, true);
    }
  }
}

void WorldMapNpcUI::Talk(const std::string& words, float seconds, bool small) {
  (small ? talk : talkMini)->Hide();
  (small ? talkMini : talk)->Show(words, seconds, false);
}

void WorldMapNpcUI::FetchEventCombo() {
  // Bound weakly, as the answer may come after the box is gone.
  user->CallCloudFunction("FetchEventCombo", {}, BindWeak([this](const CloudResult& result) {
                            if (!result.failed) return owner->OnMessage(EPopupMsg::NewUserInfoReceived);
                            owner->OnMessage(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(result.error)});
                          }));
}

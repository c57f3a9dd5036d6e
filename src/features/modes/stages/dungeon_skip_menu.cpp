/*
 * Skips a stage a chosen number of times and shows what that costs. The slider's value is the one
 * source of the count, and OnSliderValueChanged derives the labels from it. A press on the open
 * menu passes stamina, then tickets, then full stores, then a yes/no question, before a cloud
 * function is called; OnSkipped takes the reply, advances the kill quests and opens the result.
 * Init must come first, since these steps use the user, mode, listener and battle setting it
 * stores. Callbacks hold a Handle to the menu and test it, because the menu can be gone when they
 * run.
 */
#include "features/modes/stages/dungeon_skip_menu.h"

#include "battle/view/results/skip_result.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_mine.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/master/mine_rules.h"
#include "data/master/outpost_rules.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/modes/outpost/outpost_widgets.h"
#include "features/modes/stages/stamina_station.h"
#include "platform/widgets/panel.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

// With this as the cost, ShowMenu leads to the charging station instead of a skip, unless the
// player holds that much stamina.
constexpr int kUnknownModeStamina = 99999;
constexpr Color kShort{1, 0, 0, 1};
constexpr Color kEnough{1, 1, 1, 1};

// At least 1, because the slider code divides by it.
int MostAtOnce() { return std::max(MasterTable::Const()->MaxSkipCountOnce, 1); }

void OpenSkipResult(const Handle<ScenePopupController>& listener, const Ref<UserInfo>& user) {
  // The callback captures the user and not the menu, so the result can be filled even if the menu
  // has gone by then.
  ClientUtil::LoadScene<SkipResult>("SkipResult", [user](Handle<SkipResult> result) { result->Init(user); }, listener);
}

}  // namespace

void DungeonSkipMenu::OnCreate() {
  // The same closed look that HideMenu ends in: transparent background, slider off to the side,
  // low panel depth.
  background->SetAlpha(0);
  sliderRoot->SetLocalPosition({SLIDER_POS_X, 0, 0});
  btnOn->SetActive(false);
  btnOff->SetActive(true);
  panel->depth = 2;
  adButton->SetActive(false);
}

void DungeonSkipMenu::Init(const Ref<UserInfo>& player, const std::string& mode, int id,
                           const Handle<ScenePopupController>& screen, const Handle<BattleSettingSelector>& selector) {
  user = player;
  mod = mode;
  modID = id;
  listener = screen;
  battleSettingSelector = selector;
  sliderRoot->SetActive(false);
  background->SetActive(false);
  // One step more than the largest count, because 0 is a position too. With a maximum of 10 there
  // are 11 steps, 0.1 apart, and the start value 0.1 stands for one skip.
  countSlider->numberOfSteps = MostAtOnce() + 1;
  countSlider->SetValue(1.0f / MostAtOnce());
  // Called directly so that the labels are right from the start; it needs the user, mode and ID
  // set above.
  OnSliderValueChanged();
}

int DungeonSkipMenu::GetSkipCount() const {
  // Rounded rather than cut, since a step such as 0.7 may come out just under 7 after the
  // multiplication and would otherwise count as 6.
  return static_cast<int>(RoundHalfEven(countSlider->GetValue() * MostAtOnce()));
}

void DungeonSkipMenu::OnSliderValueChanged() {
  // The slider may report a value before Init has given a user.
  if (!user) return;
  const float least = 1.0f / MostAtOnce();
  // Position 0 would mean no skips, so the slider is put back to one.
  if (countSlider->GetValue() < least) countSlider->SetValue(least, false);
  const int count = GetSkipCount();
  const int cost = GetDungeonStamina(count);
  const int free = user->GetRemainFreeSkipCount();
  skipCount->SetText(FormatLocal("CODE_SKIP_COUNT", count));
  stamina->SetText(std::to_string(cost));
  stamina->SetColor(user->CurStamina() >= cost ? kEnough : kShort);
  // Free skips are used up before tickets. With 2 free, a count of 2 shows the free label; a count
  // of 5 shows 3 tickets, in red if the player has fewer than 3. The ticket text is zero or
  // negative only while its label is hidden.
  const bool allFree = free >= count;
  freeCount->SetActive(allFree);
  freeCountTooltip->SetActive(allFree);
  ticketCount->SetActive(!allFree);
  ticketCountTooltip->SetActive(!allFree);
  ticketCount->SetText(std::to_string(count - free));
  ticketCount->SetColor(user->SkipTicket >= count - free ? kEnough : kShort);
  freeCount->SetText(FormatLocal("CODE_FREE_SKIP_COUNT", count, free));
  noti->SetActive(free > 0);
  notiNum->SetText(std::to_string(free));
  const Ref<ConstValue> values = MasterTable::Const();
  freeCountTooltip->TOOLTIP_STRING =
      FormatLocal("TOOLTIP_FREE_SKIP_COUNT", free, values->FreeSkipCount, values->AdFreeSkipCount);
}

int DungeonSkipMenu::GetDungeonStamina(int count) const {
  const auto& tables = MasterTable::Instance();
  if (mod == "Outpost") return count * OutpostRules::DungeonStamina(modID, SelectedHardLevel());
  if (mod == "MonsterDungeon") return count * tables.MasterMonsterDungeonDungeon[modID]->Stamina;
  if (mod == "DungeonEventDungeon") return count * tables.MasterDungeonEventDungeon[modID]->Stamina;
  if (mod == "Mine") {
    // The mine's cost depends on how often the player has entered today, by server time, so it is
    // worked out afresh on each call. The modes above simply multiply: 3 skips at 6 stamina cost
    // 18.
    const DateTime now = Util::GetServerTime();
    return MineRules::EnterStamina(*tables.MasterMine[modID], MineRules::TodayEnterCount(*user, now), count);
  }
  return kUnknownModeStamina;
}

std::string DungeonSkipMenu::GetDungeonName() const {
  const auto& tables = MasterTable::Instance();
  if (mod == "Outpost") {
    std::string name = tables.MasterOutpostDungeon[modID]->GetDungeonName();
    const int level = SelectedHardLevel();
    // A level without a row in the hard outpost table gets no prefix. Level 2 with a row looks up
    // HardOutpost2 and puts the result in brackets before the name.
    if (OutpostRules::HardLevelRow(level)) name = "[" + GetLocalStr(Format("HardOutpost{0}", level)) + "] " + name;
    return name;
  }
  if (mod == "MonsterDungeon") return tables.MasterMonsterDungeonDungeon[modID]->GetDungeonName();
  if (mod == "DungeonEventDungeon") return tables.MasterDungeonEventDungeon[modID]->GetName();
  if (mod == "Mine") {
    const Ref<MasterMine> mine = tables.MasterMine[modID];
    // Only the stages of this mine are counted, to set the player's record against the total.
    const int stages =
        tables.MasterMineStage.Count([&](const Ref<MasterMineStage>& row) { return row->MasterMineID == mine->ID; });
    return FormatLocal("MINE_SKIP_NAME", mine->GetName(), MineRules::Record(*user, mine->ID), stages);
  }
  return "-";
}

bool DungeonSkipMenu::IsCheckSoulStoneMod() const { return mod == "MonsterDungeon" || mod == "Outpost"; }
bool DungeonSkipMenu::IsCheckRuneMod() const { return mod == "Outpost"; }
bool DungeonSkipMenu::IsCheckDarkPieceMod() const {
  // The row is null where the level has no entry, so it is tested before its DarkPieceStandard is
  // read.
  const Ref<MasterHardOutpost> row = OutpostRules::HardLevelRow(SelectedHardLevel());
  return mod == "Outpost" && row && row->DarkPieceStandard > 0;
}

void DungeonSkipMenu::ShowMenu() {
  if (!showing) {
    showing = true;
    btnOn->SetActive(true);
    btnOff->SetActive(false);
    background->SetActive(true);
    sliderRoot->SetActive(true);
    panel->depth = 8;
    Tween::Alpha(background, 0.5f, 0.2f).Eased(Ease::OutQuad);
    // The ad button waits until the slider has arrived.
    Tween::MoveX(sliderRoot, 0, 0.2f).Eased(Ease::OutQuad).OnComplete([self = Handle<DungeonSkipMenu>(this)] {
      if (self) self->ShowAdButtonIfDue();
    });
    return;
  }
  const int count = GetSkipCount();
  // Checked before the tickets, so a player short of stamina is sent to charge without being asked
  // about tickets.
  if (user->CurStamina() < GetDungeonStamina(count)) return OpenStaminaChargingStation(user, listener.Lock());
  // Only the part not covered by free skips: 5 skips with 2 free need 3 tickets. At zero or below
  // OnUsing is not called at all.
  const int tickets = count - user->GetRemainFreeSkipCount();
  if (tickets >= 1 && !user->OnUsing("SkipTicket", tickets, {.listener = listener.Lock(), .offerCharging = true}))
    return;
  // The event dungeons go straight to the confirmation, with no question about full stores.
  if (mod == "DungeonEventDungeon") return ReqSendSkip(count);
  CheckStores(count, 0);
}

// The stores, in order: soul stones, runes, dark pieces. Each full one asks first.
void DungeonSkipMenu::CheckStores(int count, int step) {
  // Runs once per question: a yes calls it again with the next step, and the stores are measured
  // anew each time. In the outpost with soul stones and runes full, step 0 asks for the first,
  // step 1 for the second, and step 2 goes on to the dark pieces. Step 3 has nothing left to ask.
  const Ref<ConstValue> values = MasterTable::Const();
  const bool soulStonesFull = user->SoulStone >= values->MaxSoulStone;
  const bool runesFull = user->allRunes.Count() >= user->RuneInvenSize;
  const bool darkPiecesFull = user->SoulStone >= 1 && user->DarkPiece >= values->MaxDarkPiece;
  const Handle<DungeonSkipMenu> self = this;
  // Only opens the popup and returns. The inner callback runs later, so it holds its own copies of
  // count and next, while the outer lambda can use references because it is called within this
  // function.
  const auto ask = [&](const char* kind, int next) {
    ClientUtil::ShowConfirmDungeonPopup(
        user, listener, kind,
        [self, count, next] {
          if (self) self->CheckStores(count, next);
        },
        "LABEL_SKIP_ANYWAY");
  };
  if (step == 0 && IsCheckSoulStoneMod() && soulStonesFull) return ask("SoulStone", 1);
  // After the soul stones, runes are asked for in every mode; otherwise only where the mode checks them.
  if (step == 1 && runesFull) return ask("Rune", 2);
  if (step == 0 && IsCheckRuneMod() && runesFull) return ask("Rune", 2);
  // Reached from step 0 as well, when neither earlier store needed a question, hence the range and
  // not a single step.
  if (step <= 2 && IsCheckDarkPieceMod() && darkPiecesFull) return ask("DarkPiece", 3);
  ReqSendSkip(count);
}

void DungeonSkipMenu::ReqSendSkip(int count) {
  const Handle<DungeonSkipMenu> self = this;
  ClientUtil::ShowYesNoPopupBox(FormatLocal("CONFIRM_DUNGEON_SKIP", GetDungeonName(), count), listener, [self] {
    if (!self) return;
    // The mine has its own cloud function and its own way to show the result.
    self->mod == "Mine" ? self->SendSkipForMine() : self->SendSkip();
  });
}

void DungeonSkipMenu::SendSkip() {
  listener->OnMessage(listener.Lock(), EPopupMsg::WaitBoxOn, {});
  const Dict params{{"DungeonID", modID},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex},
                    {"SkipCount", GetSkipCount()},
                    {"HardLevel", SelectedHardLevel()}};
  const Handle<DungeonSkipMenu> self = this;
  // The mode is part of the function's name: Outpost calls OutpostSkipStart.
  user->CallCloudFunction(mod + "SkipStart", params, [self](const CloudResult& result) {
    if (!self) return AppServices::Get().WaitBoxOff();  // gone meanwhile: the box must not stay
    // A failed call is wrapped as a reply with an Error entry, so OnSkipped has a single error
    // path for both kinds of failure.
    self->OnSkipped(result.failed ? Dict{{"Error", result.error}} : result.reply, false);
  });
}

void DungeonSkipMenu::SendSkipForMine() {
  listener->OnMessage(listener.Lock(), EPopupMsg::WaitBoxOn, {});
  // No HardLevel here, unlike SendSkip.
  const Dict params{{"DungeonID", modID},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex},
                    {"SkipCount", GetSkipCount()}};
  const Handle<DungeonSkipMenu> self = this;
  user->CallCloudFunction("MineSkip", params, [self](const CloudResult& result) {
    if (!self) return AppServices::Get().WaitBoxOff();
    self->OnSkipped(result.failed ? Dict{{"Error", result.error}} : result.reply, true);
  });
}

void DungeonSkipMenu::OnSkipped(const Dict& reply, bool mine) {
  // Comes before the branches, so the wait box is closed on error as well as on success.
  listener->OnMessage(listener.Lock(), EPopupMsg::WaitBoxOff, {});
  if (const Value* error = reply.Find("Error")) {
    // Brings costs and colours in line with the user's present stamina and tickets. The return
    // below means that a failed skip counts no kills and opens no result.
    OnSliderValueChanged();
    return ClientUtil::ShowPopupBox(GetLocalStr(error->ToString()), listener);
  }
  if (const Value bonus = reply.GetOr("GuildSkillRewards"); bonus.IsList()) {
    ClientUtil::ShowGuildSkillRewardToast(listener, bonus.AsList());
  }
  OnEventKillMonster();
  if (mine) {
    const std::string name = MasterTable::Instance().MasterMine[modID]->GetName();
    const Ref<BattleSetting> deck = user->BattleSetting.GetOr(battleSettingSelector->battleSettingIndex);
    // The mine's result is built from the reply itself, so the callback takes copies of all it
    // needs; the other modes hand over just the user.
    ClientUtil::LoadScene<SkipResult>(
        "SkipResult",
        [player = user, name, deck, reply](Handle<SkipResult> result) {
          result->StartRoutine(result->ShowResult(player, name, deck, reply));
        },
        listener);
  } else {
    OpenSkipResult(listener, user);
  }
}

void DungeonSkipMenu::OnEventKillMonster() {
  const auto& tables = MasterTable::Instance();
  List<Ref<MasterMonster>> monsters;
  if (mod == "Outpost") monsters = tables.MasterOutpostDungeon[modID]->GetTotalMonsterList();
  if (mod == "MonsterDungeon") monsters = tables.MasterMonsterDungeonDungeon[modID]->GetTotalMonsterList();
  // Two lists in step: counts[i] belongs to distinct[i]. Monsters A, B, A become A, B with counts
  // 2, 1, so each quest gets one event per kind of monster. Modes other than the two above leave
  // both lists empty.
  List<Ref<MasterMonster>> distinct;
  List<int> counts;
  for (const Ref<MasterMonster>& monster : monsters) {
    const int index = distinct.IndexOf(monster);
    if (index < 0) {
      distinct.Add(monster);
      counts.Add(1);
    } else {
      counts[index] += 1;
    }
  }
  // The list that the hub fills with the quests' counters.
  const auto counters = New<QuestEventListeners>();
  // Must be answered before OnMessage returns, because the loop below reads the counters right
  // away.
  listener->OnMessage(listener.Lock(), EPopupMsg::AddQuestEventListener, {Value(Ref<Object>(counters))});
  const int times = GetSkipCount();
  for (int index = 0; index < distinct.Count(); ++index) {
    for (const Ref<IEventListener>& quest : counters->listeners) {
      // Kills per run times the number of skips: 2 in the stage and 5 skips report 10. The cast
      // comes before the multiplication, so the product is formed in 64 bits.
      quest->OnEvent("KillMonster", 1, static_cast<int64_t>(counts[index]) * times,
                     GetMonsterConditionStr(distinct[index]));
    }
  }
  // The quests' progress goes to the server only where a monster was counted.
  if (!distinct.Empty()) user->ReportLocalDataToServer();
}

std::string DungeonSkipMenu::GetMonsterConditionStr(const Ref<MasterMonster>& monster) const {
  const auto& tables = MasterTable::Instance();
  // The quests receive this as JSON and can tell by it where the kill took place. The chapter
  // number is filled in just for the outpost, and the MonsterDungeonID just for the monster
  // dungeon.
  const auto condition = New<MasterQuest::MonsterCondition>();
  condition->MasterMonsterID = monster->ID;
  if (mod == "Outpost")
    condition->ChapterNumber = tables.MasterOutpost[tables.MasterOutpostDungeon[modID]->OutpostID]->ChapterNumber;
  if (mod == "MonsterDungeon")
    condition->MonsterDungeonID = tables.MasterMonsterDungeonDungeon[modID]->MonsterDungeonID;
  condition->GameMod = mod;
  condition->ModID = std::to_string(modID);
  condition->MonsterAtb = monster->Element;
  return ToJson(condition);
}

void DungeonSkipMenu::HideMenu() {
  // Cleared before the animation ends, so a press during the slide counts as opening and not as a
  // skip.
  showing = false;
  btnOn->SetActive(false);
  btnOff->SetActive(true);
  adButton->SetActive(false);
  Tween::Alpha(background, 0, 0.1f).Eased(Ease::OutQuad);
  Tween::MoveX(sliderRoot, SLIDER_POS_X, 0.1f).Eased(Ease::OutQuad).OnComplete([self = Handle<DungeonSkipMenu>(this)] {
    if (!self) return;
    // Left until the slide is over; switched off or lowered earlier, the menu would vanish or drop
    // back while still moving.
    self->background->SetActive(false);
    self->sliderRoot->SetActive(false);
    self->panel->depth = 2;
  });
}

void DungeonSkipMenu::ShowAdButtonIfDue() {
  // With AdFreeSkipCount at 3, the button is offered after 0, 1 or 2 ads today and hidden from the
  // third on. Double members do not get it.
  adButton->SetActive(user->GetTodayAdFreeSkipCount() < MasterTable::Const()->AdFreeSkipCount &&
                      !user->IsDoubleMember());
}

void DungeonSkipMenu::AddFreeSkipCount() {
  if (user->IsDoubleMember()) return adButton->SetActive(false);
  const Handle<DungeonSkipMenu> self = this;
  AdManager::Instance().ShowAd(
      "AddFreeSkipCount",
      [self] {
        if (!self) return;
        self->listener->OnMessage(self->listener.Lock(), EPopupMsg::WaitBoxOn, {});
        self->user->CallCloudFunction("AddFreeSkipCount", {}, [self](const CloudResult& result) {
          if (!self) return;
          self->listener->OnMessage(self->listener.Lock(), EPopupMsg::WaitBoxOff, {});
          // Before the test for failure, so the button matches the day's count whichever way the
          // call went.
          self->ShowAdButtonIfDue();
          if (result.failed) return ClientUtil::ShowPopupBox(GetLocalStr(result.error), self->listener);
          // The new free skips can turn a ticket cost into a free one, so the labels are worked
          // out again for the same slider position.
          self->OnSliderValueChanged();
          self->listener->OnMessage(self->listener.Lock(), EPopupMsg::RequireToastMsg,
                                    {GetLocalStr("LABEL_ADD_FREE_SKIP_COUNT")});
        });
      },
      [self] {
        if (self) ClientUtil::ShowPopupBox(GetLocalStr("NO_MORE_ADS"), self->listener);
      });
}

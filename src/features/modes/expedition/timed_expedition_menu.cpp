/*
 * Runs a screen for expeditions that cost stamina, in one of three states: choosing, under way or
 * finished. UpdateUI picks the state from the user's ExpeditionInfo and the server clock, and runs
 * again after a user update, an area choice, a successful start or the end of the countdown. While
 * choosing, the slider's fraction is the one source of the stamina, the duration and the scaled
 * rewards. While under way, one routine moves the heroes and another counts down. Both scenes keep
 * their figures in lists, so that a refresh does not build them twice.
 */
#include "features/modes/expedition/expedition_menu.h"

#include "app/world_map/tokens/outpost_token.h"
#include "core/math_util.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/expedition_rules.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/outpost_rules.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/modes/outpost/outpost_menu.h"
#include "features/modes/outpost/outpost_widgets.h"
#include "features/modes/stages/chapter_panels.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/stamina_station.h"
#include "features/shop/shop_box.h"
#include "platform/device/preferences.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

constexpr const char* kLastLevelKey = "LAST_EXPEDITION_HARD_LEVEL";

// The last enabled chapter with three stars in every dungeon at the level, 0 when there is none.
int LastThreeStarChapter(const Ref<UserInfo>& user, int level) {
  // Later matches overwrite earlier ones, so "last" means last in table order, not the highest ID.
  int found = 0;
  for (const Ref<MasterOutpost>& chapter : MasterTable::Instance().MasterOutpost) {
    if (chapter->Enabled && OutpostToken::GetClearRate(chapter, user, level) >= 1) found = chapter->ID;
  }
  return found;
}

}  // namespace

void ExpeditionMenu_OLD::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  rewardTemplate->SetActive(false);
  // The level has to be known before the chapter is looked up, because the three stars are counted
  // per level.
  hardLevel = Preferences::GetInt(kLastLevelKey, 0);
  chapterID = LastThreeStarChapter(user, hardLevel);
  readyState->SetActive(true);
  battleSettingSelector->Apply(user, this, user->ExpeditionInfo ? user->ExpeditionInfo->BattleSettingIndex : 0);
  if (battleSettingSelector->comfortLevel) battleSettingSelector->comfortLevel->SetActive(false);
  UpdateUI();
  // Close sends the same message with false to take the extra currencies off the top bar again.
  if (father) SendToFather(EPopupMsg::TopBarExtra, {true, List<Value>{"SoulStone", "DarkPiece"}});
}

void ExpeditionMenu_OLD::Close() {
  GameModMenu::Close();
  if (father) SendToFather(EPopupMsg::TopBarExtra, {false});
}

void ExpeditionMenu_OLD::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GameModMenu::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::UserInfoUpdated) UpdateUI();
}

void ExpeditionMenu_OLD::UpdateUI() {
  const Ref<ExpeditionInfo> away = user->ExpeditionInfo;
  // An expedition whose reward has been claimed counts as none, so the player can choose again.
  const bool ready = !away || away->Rewarded;
  // A start at 10:00 with a Duration of 90 runs until 11:30. At 11:30 exactly the strict
  // comparison already gives the finished state, which is also when UpdateTimer sees nothing left.
  const bool running = !ready && user->ExpeditionStartedAt.AddMinutes(away->Duration) > Util::GetServerTime();
  readyState->SetActive(ready);
  ingState->SetActive(running);
  resultState->SetActive(!ready && !running);
  if (ready) ExpeditionScene::Clear(createdIngChars);
  // The result figures go as soon as the state is no longer the finished one; otherwise ShowResult
  // would find the list filled and keep showing the previous deck.
  if (ready || running) {
    for (const Handle<SpriteAnimation>& figure : createdResultChars) {
      if (figure) Destroy(figure->GetNode());
    }
    createdResultChars.Clear();
  }
  if (running) return ShowIng();
  if (!ready) return ShowResult();

  const Ref<MasterOutpost> chapter = MasterTable::Instance().MasterOutpost[chapterID];
  chapterInfo->Apply(chapter);
  OutpostMenu::UpdateOutpostDifficulty(outpostDifficulty, hardLevel);
  // These limits and the reward list below must be in place before OnSliderValueChanged, which
  // divides by maxStamina and scales the rewards by index.
  minStamina = ExpeditionRules::BaseStamina(*chapter, hardLevel);
  maxStamina = ExpeditionRules::kStaminaSteps * minStamina;
  // One step for each point of stamina plus one for zero: a maxStamina of 120 needs 121 stops,
  // each 1/120 apart.
  slider->numberOfSteps = maxStamina + 1;
  UpdateRewards();
  // The slider is set to the middle only once. Later refreshes keep the player's fraction, so half
  // stays half even when another chapter changes the stamina limits.
  if (first) {
    first = false;
    slider->SetValue(0.5f, false);
  }
  OnSliderValueChanged();
}

void ExpeditionMenu_OLD::ShowIng() {
  const Ref<ExpeditionInfo> away = user->ExpeditionInfo;
  const Ref<MasterOutpost> chapter = MasterTable::Instance().MasterOutpost[away->ChapterID];
  chapterInfoIng->Apply(chapter);
  OutpostMenu::UpdateOutpostDifficulty(outpostDifficultyIng, away->HardLevel);
  RestartRoutine(UpdateTimer(), "UpdateTimer");
  // The timer above restarts on each refresh, but heroes already on the scene go on from where
  // they are.
  if (!createdIngChars.Empty()) return;
  monsterPool = ExpeditionScene::MonsterPool(*chapter);
  ingCharPos->SetActive(false);
  // One branch is a temporary, so the conditional yields a temporary list, and binding it to this
  // reference keeps it alive to the end of the method. A missing BattleSetting gives an empty
  // deck.
  const List<int>& cardList = away->BattleSetting ? away->BattleSetting->CardList : List<int>();
  createdIngChars =
      ExpeditionScene::PlaceHeroes(ExpeditionScene::DeckHeroes(*user, cardList), cardList, ingCharPos, ingCharRoot);
  // Started after the heroes are placed, because the routine ends at once when it finds
  // createdIngChars empty.
  RestartRoutine(RunIngScene(), "RunIngScene");
}

void ExpeditionMenu_OLD::ShowResult() {
  const Ref<ExpeditionInfo> away = user->ExpeditionInfo;
  chapterInfoResult->Apply(MasterTable::Instance().MasterOutpost[away->ChapterID]);
  OutpostMenu::UpdateOutpostDifficulty(outpostDifficultyResult, away->HardLevel);
  resultCharPos->SetActive(false);
  // A refresh in the finished state must neither add a second set of figures nor schedule the
  // cheer again.
  if (!createdResultChars.Empty()) return;
  if (const Handle<Node> box = resultCharPos->Find("Box")) {
    if (const Handle<SpriteAnimation> mine = CharacterManager::Instance()->CreateCharacter("Mine_2")) {
      mine->GetNode()->SetParent(resultCharRoot);
      ClientUtil::InitTransform(mine->GetNode());
      mine->GetNode()->SetWorldPosition(box->WorldPosition());
      mine->ShadowOn();
      mine->GetNode()->SetLayerWithChildren(resultCharRoot->Layer());
      createdResultChars.Add(mine);
    }
  }
  // Every owned card of the deck cheers, monsters' pictures too.
  List<Ref<CardInfo>> cards;
  const List<int>& cardList = away->BattleSetting ? away->BattleSetting->CardList : List<int>();
  for (const int id : cardList) {
    // Cards of the deck that the user no longer has are left out.
    if (const Ref<CardInfo> card = user->GetCardInfo(id)) cards.Add(card);
  }
  for (const std::shared_ptr<ExpeditionChar>& hero :
       ExpeditionScene::PlaceHeroes(Util::Randomize(cards), cardList, resultCharPos, resultCharRoot)) {
    createdResultChars.Add(hero->charAnim);
  }
  // The higher a figure stands, the further back it is drawn, the box among them.
  createdResultChars.Sort([](const Handle<SpriteAnimation>& a, const Handle<SpriteAnimation>& b) {
    return a->GetNode()->WorldPosition().y > b->GetNode()->WorldPosition().y;
  });
  for (const Handle<SpriteAnimation>& figure : createdResultChars) {
    ExpeditionScene::DrawWithScreen(figure);
    // Moving each one to the end in sorted order reverses nothing: heights 3, 1, 2 are sorted to
    // 3, 2, 1, and the figure at 1 becomes the last sibling.
    figure->GetNode()->MoveToLast();
  }
  After(ExpeditionScene::kCheerDelay, [this] {
    // The delay may outlast the screen, or a state change may have destroyed the figures, so both
    // are checked when it fires.
    if (sceneClosed) return;
    for (const Handle<SpriteAnimation>& figure : createdResultChars) {
      if (figure) figure->PlayAnimation("win", true);
    }
  });
}

Routine ExpeditionMenu_OLD::RunIngScene() {
  // The list is the stop signal: once createdIngChars is empty, the routine ends at its next pass.
  while (!createdIngChars.Empty()) {
    for (const std::shared_ptr<ExpeditionChar>& hero : ExpeditionScene::Heroes(createdIngChars)) {
      ExpeditionScene::Step(hero, monsterPool, ingCharRoot, FrameClock::Delta(), *this, [](ExpeditionChar&) {});
    }
    co_await NextFrame();
  }
}

Routine ExpeditionMenu_OLD::UpdateTimer() {
  // The end is computed once, which is enough because ShowIng restarts this routine on each
  // refresh.
  const DateTime end = user->ExpeditionStartedAt.AddMinutes(user->ExpeditionInfo->Duration);
  for (;;) {
    // No claim stands beside this count: the finished state, with its own, comes with the tick after the end.
    const TimeSpan left = end - Util::GetServerTime();
    timer->SetText(ClientUtil::GetRemainTimeStr(left));
    if (left.ticks <= 0) {
      // The time is up by now, so UpdateUI takes the finished branch instead of coming back
      // through ShowIng and restarting this countdown.
      UpdateUI();
      co_return;
    }
    co_await Seconds(1);
  }
}

int ExpeditionMenu_OLD::GetUseStamina() const {
  // Rounding absorbs the error of the float fraction. With a maxStamina of 120, the stop for 10 is
  // stored as roughly 0.0833333 and still gives 10, where truncation could give 9.
  return ToInt32(RoundHalfEven(static_cast<double>(slider->GetValue()) * maxStamina));
}

std::string ExpeditionMenu_OLD::GetDurationStr() const {
  const int minutes =
      ToInt32(RoundHalfEven(static_cast<double>(slider->GetValue()) * ExpeditionRules::kLongestMinutes));
  // 150 minutes read as 2 hours 30 minutes, while 120 take the shorter text with hours alone.
  if (minutes % 60 != 0) return ClientUtil::GetLocalStr("CODE_HOUR_MINUTE", false, minutes / 60, minutes % 60);
  return ClientUtil::GetLocalStr("CODE_HOUR", false, minutes / 60);
}

void ExpeditionMenu_OLD::OnSliderValueChanged() {
  // There is no range to work with until UpdateUI has been through the choosing state, and the
  // fraction below would divide by zero.
  if (maxStamina <= 0) return;
  const float least = static_cast<float>(minStamina) / static_cast<float>(maxStamina);
  // The slider can be dragged to zero, but an expedition costs at least minStamina, so the handle
  // is pushed back up to that share.
  if (slider->GetValue() < least) slider->SetValue(least, false);
  const int use = GetUseStamina();
  const int stamina = user->CurStamina();
  curStamina->SetText(ToText(use));
  curStamina->SetColor(stamina >= use ? Color{1, 1, 1, 1} : Color{1, 0, 0, 1});
  minBtn->SetInteractable(minStamina < use);
  // With 80 stamina and a maxStamina of 120, the button works at 60 and is off at 80. It is also
  // off when the chosen amount is already more than the player has.
  maxBtn->SetInteractable(use < std::min(stamina, maxStamina));
  duration->SetText(ClientUtil::GetLocalStr("CODE_EXPEDITION_TIME", false, GetDurationStr()));
  const double ratio = ExpeditionRules::RewardRatio(use, minStamina);
  for (int i = 0; i < rewardInfoList.Count(); ++i) {
    // Values of 0 or below have no amount to scale, so those boxes keep the text that
    // UpdateRewards gave them. Box i belongs to reward i, which is why both lists are filled in
    // the same order.
    if (rewardInfoList[i]->RewardValue > 0)
      createdItems[i]->gemNum->SetText(
          ToText(static_cast<int64_t>(std::floor(ratio * rewardInfoList[i]->RewardValue))));
  }
}

void ExpeditionMenu_OLD::UpdateRewards() {
  const MasterTable& tables = MasterTable::Instance();
  const Ref<MasterOutpost> chapter = tables.MasterOutpost[chapterID];
  const Ref<MasterOutpostDungeon> last = tables.MasterOutpostDungeon[chapter->Dungeons.Last()];
  double runeLevel = last->RuneLevelStandard;
  double darkPiece = MasterTable::Const()->DefaultDarkPieceStandard;
  // A hard level replaces the dark piece standard but adds to the chapter's rune level. Without a
  // row for the level, the normal figures stand.
  if (hardLevel >= 1) {
    if (const Ref<MasterHardOutpost> row = OutpostRules::HardLevelRow(hardLevel)) {
      darkPiece = row->DarkPieceStandard;
      runeLevel += row->AddRuneLevelStandard;
    }
  }
  rewardInfoList.Clear();
  rewardInfoList.Add(New<GeneralReward>("Gold", ExpeditionRules::BaseGold(*chapter, hardLevel)));
  rewardInfoList.Add(New<GeneralReward>("CardExp", ExpeditionRules::BaseCardExp(*chapter, hardLevel)));
  // A value of -1 marks a reward whose amount is not known beforehand; its box shows a question
  // mark, a level range or the limit mark.
  rewardInfoList.Add(New<GeneralReward>("RandomRune", -1));
  if (user->CheckOpen("Raid")) rewardInfoList.Add(New<GeneralReward>("SoulStone", -1));
  if (darkPiece > 0) rewardInfoList.Add(New<GeneralReward>("DarkPiece", -1));
  for (const char* type : {"FireGem", "WaterGem", "EarthGem", "SuperGem", "Cash"})
    rewardInfoList.Add(New<GeneralReward>(type, -1));
  rewardInfoList.Add(New<GeneralReward>("CardPiece", -1, 0));
  rewardInfoList.Add(New<GeneralReward>("EquipEnchantScroll2", -1));

  const bool runesFull = ExpeditionBoxes::AtLimit(*user, "RandomRune");
  // The number of rewards varies, as SoulStone and DarkPiece come and go, so boxes beyond the
  // current list are hidden rather than destroyed.
  for (int i = 0; i < std::max(rewardInfoList.Count(), createdItems.Count()); ++i) {
    const Handle<ItemBox> box = ExpeditionBoxes::BoxAt(createdItems, i, rewardTemplate, rewardGrid);
    box->SetActive(i < rewardInfoList.Count());
    if (i >= rewardInfoList.Count()) continue;
    const Ref<GeneralReward>& reward = rewardInfoList[i];
    box->SetBox(reward);
    const std::string& type = reward->RewardType;
    if (type == "RandomRune") {
      // At the rune limit the mark takes the place of the level range, and the icon turns grey.
      // White is set in the other case because the same box is used again after the limit has
      // cleared.
      box->gemNum->SetText(runesFull ? ExpeditionBoxes::kMaxMark
                                     : DungeonDetailInfo::GetRuneDropLevelStr(runeLevel, 70));
      if (box->gemImg) box->gemImg->SetColor(runesFull ? ExpeditionBoxes::kGrey : Color{1, 1, 1, 1});
    } else if (reward->RewardValue < 1) {
      box->gemNum->SetText("?");
    }
    if (type == "SoulStone" || type == "DarkPiece") {
      const bool full = ExpeditionBoxes::AtLimit(*user, type);
      if (box->gemImg) box->gemImg->SetColor(full ? ExpeditionBoxes::kGrey : Color{1, 1, 1, 1});
      // Comes after the question mark was written, so that the limit mark replaces it.
      if (full) box->gemNum->SetText(ExpeditionBoxes::kMaxMark);
    }
    const std::string key = type == "RandomRune" ? "TOOLTIP_RUNE_DROP" : ExpeditionBoxes::TooltipOf(type);
    if (!key.empty() && box->tooltip) {
      box->tooltip->TOOLTIP_STRING = key;
      box->tooltip->SetEnabled(true);
    }
  }
  rewardGrid->Reposition();
}

void ExpeditionMenu_OLD::SetMax() {
  // A player with less than minStamina gets a share below the minimum here, which
  // OnSliderValueChanged then lifts: with limits of 10 and 120, 5 stamina ends up at 10, shown in
  // red.
  slider->SetValue(static_cast<float>(std::min(user->CurStamina(), maxStamina)) / static_cast<float>(maxStamina),
                   false);
  OnSliderValueChanged();
}

void ExpeditionMenu_OLD::SetMin() {
  slider->SetValue(static_cast<float>(minStamina) / static_cast<float>(maxStamina), false);
  OnSliderValueChanged();
}

void ExpeditionMenu_OLD::SelectArea() {
  // Both callbacks run later, when this menu may be gone, so they hold a handle and test it
  // instead of using this.
  const Handle<ExpeditionMenu_OLD> self = this;
  ClientUtil::LoadScene<ExpeditionChapterList>(
      "ExpeditionChapterList",
      [self](Handle<ExpeditionChapterList> list) {
        if (!self) return;
        list->Init(self->user, self->chapterID, self->hardLevel, self->slider->GetValue(), [self](int id, int level) {
          if (!self) return;
          self->chapterID = id;
          self->hardLevel = level;
          self->UpdateUI();
          Preferences::SetInt(kLastLevelKey, level);
        });
      },
      this);
}

void ExpeditionMenu_OLD::EndExpedition() {
  // The callback captures the player rather than the menu, so the result screen can be set up even
  // if the menu has gone by then.
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<ExpeditionResult>(
      "ExpeditionResult",
      [player](Handle<ExpeditionResult> result) {
        result->timed = true;
        result->Init(player);
      },
      this);
}

void ExpeditionMenu_OLD::StartExpedition() {
  // The stars come first, then the stamina, and only a start that passes both is put to the player
  // for confirmation.
  if (OutpostToken::GetClearRate(MasterTable::Instance().MasterOutpost[chapterID], user, hardLevel) < 1) {
    SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("REQ_THREE_STAR")});
    return;
  }
  if (user->CurStamina() < GetUseStamina()) {
    OpenStaminaChargingStation(user, this);
    return;
  }
  const Handle<ExpeditionMenu_OLD> self = this;
  ClientUtil::ShowYesNoPopupBox(
      ClientUtil::GetLocalStr("CONFIRM_EXPEDITION_START", false, GetDurationStr(), curStamina->GetText()), this,
      [self] {
        if (self) self->SendStart();
      });
}

void ExpeditionMenu_OLD::SendStart() {
  Dict params;
  params.Set("ChapterID", chapterID);
  params.Set("HardLevel", hardLevel);
  params.Set("BattleSettingIndex", battleSettingSelector->battleSettingIndex);
  // The raw fraction is sent, not the rounded stamina or minutes shown on the screen.
  params.Set("StaminaRatio", static_cast<double>(slider->GetValue()));
  const Handle<ExpeditionMenu_OLD> self = this;
  user->CallCloudFunction("ExpeditionStart", params, [self](const CloudResult& result) {
    // The reply may arrive after the screen has closed; nothing of it is shown then.
    if (!self || self->sceneClosed) return;
    if (!result.Succeeded()) {
      self->SendToFather(EPopupMsg::ShowBattleLoading, {false});
      return ClientUtil::ShowPopupBox(RefusalText(result), self);
    }
    self->UpdateUI();
    if (const Value* guild = result.reply.Find("GuildSkillRewards"); guild && guild->IsList())
      ClientUtil::ShowGuildSkillRewardToast(self, guild->AsList());
    self->OnMessage(nullptr, EPopupMsg::NewUserInfoReceived, {});
  });
}

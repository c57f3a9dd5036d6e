/*
 * Fills the entry screen of a campaign dungeon and takes the player from a tap on start to a
 * running battle. Open stores the user and the dungeon first, because the price, the texts and the
 * start all read them; UpdateUI then draws what depends on the chosen hard level. A start passes
 * the deck, helper and stamina checks, a confirmation, the full stores and the booster step before
 * the packet goes out. A step that fails or waits for an answer ends the call there, and the later
 * steps run from callbacks that hold the screen by handle.
 */
#include "features/modes/outpost/outpost_ready.h"

#include "app/world_map/outpost_list.h"
#include "battle/engine/game_master.h"
#include "data/master/const_value.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_monster.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/outpost_rules.h"
#include "data/master/record_helpers.h"
#include "data/master/tutorial_step.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/outpost/outpost_menu.h"
#include "features/modes/outpost/outpost_widgets.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "features/modes/stages/dungeon_skip_menu.h"
#include "features/modes/stages/stamina_station.h"
#include "features/online/friends/friend_selector.h"
#include "platform/device/preferences.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/event_strip.h"

namespace {

constexpr const char* kMode = "Outpost";
// The rune level cap shown when the chosen level has no row of its own in the hard level table.
constexpr int kNormalMaxRuneLevel = 70;
constexpr float kEventGridDrop = 40;
constexpr int kThreeStars = 3;

}  // namespace

// UpdateUI offsets the grid from this stored place and not from where it stands, so repeated calls
// leave it 40 lower, not 80 or 120.
void OutpostReady::OnCreate() { oriEventGridPosition = eventGrid->GetNode()->LocalPosition(); }

int OutpostReady::GetDungeonStamina(int dungeonID, int hardLevel) {
  return OutpostRules::DungeonStamina(dungeonID, hardLevel);
}

// Needs the dungeon that Open sets. The level is read anew on each call, so the price follows a
// change of level.
int OutpostReady::GetDungeonStamina() const { return GetDungeonStamina(dungeon->ID, SelectedHardLevel()); }

bool OutpostReady::CheckDarkPiece() const {
  // A level without a row gives no dark pieces, so their store is then left out of the checks
  // before a battle.
  const Ref<MasterHardOutpost> row = OutpostRules::HardLevelRow(SelectedHardLevel());
  return row && row->DarkPieceStandard > 0;
}

void OutpostReady::Open(const Ref<UserInfo>& player, const Ref<MasterOutpostDungeon>& row) {
  user = player;
  dungeon = row;
  SetActive(true);

  // The deck comes first: the friend selector below and the skip menu in UpdateUI are both handed
  // this selector.
  battleSettingSelector->Apply(user, this, ModeEntry::OpeningDeck(OutpostList::selectedBattleSettingIndex));

  const auto& tables = MasterTable::Instance();
  const Ref<MasterOutpost> outpost = tables.MasterOutpost[dungeon->OutpostID];
  const Ref<MasterMonster> boss = tables.MasterMonster.GetOr(outpost->BossID);
  friendSelector->Apply(user, battleSettingSelector, ModeEntry::ElementAgainst(boss.Get()));
  dungeonPreviewPanel->SetDungeonName(outpost->GetName(),
                                      Format("{0}-{1}", outpost->ChapterNumber, dungeon->GetName()));
  dungeonPreviewPanel->SetBackground(outpost->Img);
  dungeonPreviewPanel->ShowDungeonDetailInfo();
  const List<Ref<MasterMonster>> monsters = dungeon->GetMonsterList();
  // The record reads -1 for a dungeon that was never cleared, so a record of 0 already counts as a
  // clear.
  const bool clearedBefore = user->GetModClearRecord(kMode, dungeon->ID) != -1;
  dungeonPreviewPanel->SetMonsters(monsters, boss, clearedBefore, true, "", false, "");
  if (dungeonPreviewPanel->dungeonDetailInfo) dungeonPreviewPanel->dungeonDetailInfo->SetMonsterInfo(user, monsters);

  const DateTime now = Util::GetServerTime();
  // The begin is inclusive and the end exclusive, in server time: an event that ends at 12:00 no
  // longer counts at 12:00 sharp. With no match the reference is empty and the label stays hidden.
  const Ref<MasterDungeonEvent> event = FindRow(tables.MasterDungeonEvent, [&](const MasterDungeonEvent& row) {
    return row.TokenPerStamina > 0 && row.BeginDate.ToServerTime() <= now && now < row.EndDate.ToServerTime();
  });
  dungeonEventLabel->SetActive(bool(event));
  if (event)
    dungeonEventLabel->SetText(
        FormatLocal("FORM_GET_BY_EVENT", GetLocalStr(Format("DungeonEventToken{0}", event->ID))));

  eventGrid->Apply(kMode);
  UpdateUI();

  const std::string tag = Format("FirstOutpostReady{0}", dungeon->ID);
  const bool hasSteps = tables.TutorialStep.Any([&](const Ref<TutorialStep>& step) { return step->Tag == tag; });
  // The lesson starts only if the dungeon has no clear under plain "Outpost", this device has not
  // noted the lesson as done, and the table has steps for the tag. Dungeon 12, for example, uses
  // the tag "FirstOutpostReady12" and the key "TutorialDone_FirstOutpostReady12".
  if (user->GetModClearRecord(kMode, dungeon->ID) < 0 && !Preferences::HasKey("TutorialDone_" + tag) && hasSteps) {
    AppServices::Get().StartTutorial(tag);
  }
}

void OutpostReady::UpdateUI() {
  const int price = GetDungeonStamina();
  enterPrice->SetText(std::to_string(price));
  const int hard = SelectedHardLevel();
  const Ref<MasterOutpost> outpost = MasterTable::Instance().MasterOutpost[dungeon->OutpostID];
  // The list is indexed by level, with the single value as fallback: with two entries, levels 0
  // and 1 read the list and level 2 takes RuneLevelStandard.
  const double runeLevelStandard =
      hard < dungeon->RuneLevelStandards.Count() ? dungeon->RuneLevelStandards[hard] : dungeon->RuneLevelStandard;

  // Stars and best score are kept apart by level under this key, so three stars at one level do
  // not unlock the skip at another whose key differs.
  const std::string key = OutpostRules::RecordKey(hard);
  int maxRuneLevel = kNormalMaxRuneLevel;
  if (const Ref<MasterHardOutpost> row = OutpostRules::HardLevelRow(hard)) {
    dungeonPreviewPanel->background->SetColor(ClientUtil::ParseHexColor(row->BattleBackgroundColor));
    maxRuneLevel = row->MaxRuneLevel;
  }
  const double multiplier = OutpostRules::RewardMultiplier(*dungeon, hard);

  OutpostMenu::UpdateOutpostDifficulty(outpostDifficulty, hard);
  buffViewer->Apply(outpost, hard);
  // Must follow the Apply above, which shows or hides the viewer according to the buffs it finds.
  if (eventGrid && buffViewer->IsActive())
    eventGrid->GetNode()->SetLocalPosition(oriEventGridPosition - Vec3{0, kEventGridDrop, 0});

  const int stars = user->GetModStarRecord(key, dungeon->ID);
  dungeonPreviewPanel->SetBestScore(user->GetModClearRecord(key, dungeon->ID), "CODE_BESTRECORD");
  dungeonPreviewPanel->SetStar(user, key, dungeon->ID, dungeon->TurnToStar);

  if (const Handle<DungeonDetailInfo> details = dungeonPreviewPanel->dungeonDetailInfo) {
    details->SetBasicReward(OutpostRules::PaidAmount(dungeon->CardExp, multiplier, 1),
                            OutpostRules::PaidAmount(dungeon->Gold, multiplier, 1));
    details->SetThreeStarReward(dungeon->ThreeStarReward, stars > 2);
    details->SetRuneDropLevel(runeLevelStandard, maxRuneLevel);
  }

  // Three stars at the chosen level and the opened feature are both needed; the menu is set up
  // only when it is going to show.
  const bool skippable = stars >= kThreeStars && user->CheckOpen("DungeonSkip");
  skipMenu->SetActive(skippable);
  if (skipButton) skipButton->SetActive(skippable);
  if (skippable) skipMenu->Init(user, kMode, dungeon->ID, this, battleSettingSelector);

  boosterBtn->SetActive(stars >= kThreeStars && user->CheckOpen("StaminaBooster"));
  // The booster doubles the stamina, as the check in OnGameStart_ does: a price of 6 shows as 12
  // here and needs 12 there.
  boosterEnterPrice->SetText(Format("[00FF00]{0}[-]", price * 2));
  adIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_8", "button_icon_13"));
}

void OutpostReady::OnGameStart_(bool booster) {
  if (!ModeEntry::DeckCostFits(*this, *battleSettingSelector)) return;
  if (!ModeEntry::HelperChosen(*this, *friendSelector)) return;
  // Compared before anything is sent. At a price of 6, a player with 10 can start plainly, but
  // with the booster is led to the charging station.
  if (user->CurStamina() < GetDungeonStamina() * (booster ? 2 : 1)) {
    return OpenStaminaChargingStation(user, this);
  }
  const Handle<OutpostReady> self = this;
  ModeEntry::ConfirmStaffOrBook(*this, *battleSettingSelector, [self, booster] { self->StartOutpost(booster); });
}

void OutpostReady::StartOutpost(bool booster) { CheckStores(booster, 0); }

// Goes through the stores from index `from` and stops at the first full one; a confirmation calls
// this again with the next index. With soul stones and dark pieces full, it asks at 0, resumes at
// 1, passes the runes, asks at 2, resumes at 3 and, with nothing left, sends the battle. The
// fullness is worked out again on each call.
void OutpostReady::CheckStores(bool booster, int from) {
  const Ref<ConstValue> values = MasterTable::Const();
  const struct {
    const char* type;
    bool full;
  } stores[] = {
      {"SoulStone", user->SoulStone >= values->MaxSoulStone},
      {"Rune", user->allRunes.Count() >= user->RuneInvenSize},
      {"DarkPiece", CheckDarkPiece() && user->SoulStone >= 1 && user->DarkPiece >= values->MaxDarkPiece},
  };
  for (int index = from; index < static_cast<int>(std::size(stores)); ++index) {
    if (!stores[index].full) continue;
    const Handle<OutpostReady> self = this;
    ClientUtil::ShowConfirmDungeonPopup(user, this, stores[index].type, [self, booster, index] {
      // The answer may come after the screen has closed or gone, and then no battle must start.
      if (self && !self->sceneClosed) self->CheckStores(booster, index + 1);
    });
    return;
  }
  SendBattle(booster);
}

void OutpostReady::SendBattle(bool booster) {
  const Handle<OutpostReady> self = this;
  // The packet takes the flag that the callback receives, which need not be the one asked for
  // here.
  ModeEntry::SendBoosted(*this, *user, booster, [self](bool boosted) { self->SendBattleStartPacket(boosted); });
}

void OutpostReady::SendBattleStartPacket(bool booster) {
  // The level and the deck index are read at this moment, after all the questions, so the packet
  // carries the current choice.
  const Dict params{{"DungeonID", dungeon->ID},
                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex},
                    {"HardLevel", SelectedHardLevel()},
                    {"StaminaBooster", booster}};
  const Handle<OutpostReady> self = this;
  ModeEntry::StartWithHelper(*this, user, kMode, dungeon->ID, params, *friendSelector,
                             [self](const Ref<UserBase>& lender, const Ref<GameMaster>& engine) {
                               // Both are kept only once the start has succeeded in giving an
                               // engine; the battle screen takes startedBattle from here.
                               self->lastSelectedFriend = lender;
                               self->startedBattle = engine;
                             });
}

bool OutpostReady::ClosesOn(EPopupMsg msg) const {
  return StageEntry::ClosesOn(msg) || msg == EPopupMsg::ChapterCleared || msg == EPopupMsg::DungeonCleared;
}

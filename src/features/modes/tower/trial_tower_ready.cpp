/*
 * Prepares a climb of the trial tower: the player picks a handicap grade and a deck, sees what the
 * grade does and what the climb costs, and starts the battle. Init chooses the season and the
 * starting grade. The slider and the plus and minus buttons then change only `debuffLevel` and
 * call UpdateDebuffUI, which limits it and redraws all that depends on it. OnGameStart runs the
 * checks and hands over to SendBattleStartPacket, which sends the season, deck and grade. User
 * updates and the return from a covering scene redraw both halves.
 */
#include "features/modes/tower/trial_tower_ready.h"

#include "base/numbers.h"
#include "battle/engine/game_master.h"
#include "core/enum_util.h"
#include "data/client/rankings/trial_tower_season.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/stages/stamina_station.h"
#include "features/modes/tower/trial_tower_menu.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

constexpr const char* kMode = "TrialTower";
constexpr Color kAtTheTop{0.972549f, 0.5568628f, 0.5568628f, 1};
constexpr float kPressSeconds = 0.15f;

// Tells fractions from whole counts. A new type counts as a fraction unless it is added here.
bool IsShare(DebuffViewer::DebuffType type) {
  using enum DebuffViewer::DebuffType;
  return type != DecStartSwapChance && type != DecMaxSwapChance && type != InsertNightmareCard && type != DecHandCnt;
}

}  // namespace

// ---- A handicap ----

float DebuffViewer::ValueOf(const MasterTrialTowerDebuff& grade, DebuffType type) {
  switch (type) {
    using enum DebuffType;
    case DeltaRatio: return grade.DeltaRatio;
    case DecRcv: return grade.DecRcv;
    case DecStartSwapChance: return static_cast<float>(grade.DecStartSwapChance);
    case DecMaxSwapChance: return static_cast<float>(grade.DecMaxSwapChance);
    case DecBuffLifetime: return grade.DecBuffLifetime;
    case InsertNightmareCard: return static_cast<float>(grade.InsertNightmareCard);
    case DecHandCnt: return static_cast<float>(grade.DecHandCnt);
    case StunResist: return grade.StunResist;
    case DecAllDamage: return grade.DecAllDamage;
    case AttackDeltaRatio: return grade.AttackDeltaRatio;
  }
  // Reached only by a value outside the enum; 0 makes Apply hide the viewer.
  return 0;
}

// A fraction is written as a percentage with at most two decimals, a count as it is: 0.125 gives
// "12.5%", a count of 2 gives "2".
std::string DebuffViewer::Written(float value, DebuffType type) {
  return IsShare(type) ? Format("{0:0.##%}", value) : Format("{0}", value);
}

void DebuffViewer::Apply(const Ref<MasterTrialTowerDebuff>& grade) {
  // The enum's own name forms both the text key and the icon name, so renaming an enumerator
  // breaks both lookups. Two types borrow another icon below but keep their text key.
  const std::string key = "DungeonDebuff_" + std::string(EnumName(debuffType));
  const float value = grade ? ValueOf(*grade, debuffType) : 0;
  std::string iconName = key;
  if (debuffType == DebuffType::DecRcv) iconName = "buff_monster_04";
  if (debuffType == DebuffType::DecAllDamage) iconName = "buff_monster_13";
  icon->SetSprite("SkillIcon/" + iconName);
  const std::string written = Written(value, debuffType);
  // The text writes the value as it likes: a share as a percentage, a count as it stands.
  if (tooltip) tooltip->SetDesc(FormatLocal(key, value));
  desc->SetText(written);
  // A handicap the grade doesn't have is hidden, as are all of them when no grade row is found.
  SetActive(value != 0);
}

// ---- The ready screen ----

// The scene may list its handicaps itself; when it lists another number of them, they are taken from the grid.
void TrialTowerReady::OnCreate() {
  // Inactive viewers are included, because Apply hides those whose value is 0 and a search of
  // active ones would miss them.
  const List<Handle<DebuffViewer>> found = debuffGrid->GetNode()->GetAllInChildren<DebuffViewer>(Search::WithInactive);
  if (found.Count() != debuffList.Count()) debuffList = found;
}

void TrialTowerReady::Init(const Ref<UserInfo>& player, const Ref<MasterTrialTower>& season) {
  user = player;
  // Without a season of its own, the screen shows the last row of the table that has ended.
  info = season ? season : MasterTrialTower::GetLastEndedTrialTowerInfo();
  if (!info) return Close();  // no season has run yet: there is nothing to climb or show
  battleSettingSelector->Apply(user, this, BattleSettingSelector::kCachedIndexKey);
  // Must be set before UpdateDebuffUI, which divides by it to place the sliders.
  DebuffLevelCnt = info->GetDebuffCnt();
  // Starts from the player's stored grade, or 1 without tower data; UpdateDebuffUI lowers it if it
  // is above the highest open grade.
  debuffLevel = user->TrialTowerInfo ? std::max(1, user->TrialTowerInfo->DebuffLevel) : 1;
  UpdateUI();
  UpdateDebuffUI();
}

void TrialTowerReady::UpdateUI() {
  stamina->SetText(ToText(info->Stamina));
  // An ended season can be looked at but not climbed, so both start buttons are disabled unless
  // the shown season is the current one.
  const bool current = MasterTrialTower::GetCurTrialTowerInfo() == info;
  for (const Handle<Node>& start : {enterBtn, freeEnterBtn}) {
    if (const Handle<Button> button = start->Get<Button>()) button->SetInteractable(current);
  }
  // Exactly one start button shows: the free one at a cost of 0, the other from 1 up.
  freeEnterBtn->SetActive(info->Stamina < 1);
  enterBtn->SetActive(info->Stamina > 0);
  const Ref<TrialTowerRankRecord> record = user->LastTrialTowerSeasonRecord;
  // A score from another season is not shown; a dash stands for no climb this season.
  score->SetText(record && record->Season == info->ID ? ToText(record->HighestScore) : "-");
}

// Turns the slider's position into a grade, rounding halves to the even number and keeping the
// result between 1 and `highest`. With 10 grades and 6 open, 0.25 is 2.5 and gives 2, 0 gives 1,
// and 0.9 gives 9, cut to 6.
int TrialTowerReady::GradeAt(float sliderValue, int count, int highest) {
  const int grade = ToInt32(RoundHalfEven(static_cast<double>(sliderValue) * count));
  return std::clamp(grade, 1, std::max(1, highest));
}

void TrialTowerReady::UpdateDebuffUI() {
  maxDebuffLevel = user->TrialTowerInfo ? std::max(1, user->TrialTowerInfo->LastMaxDebuffLevel) : 1;
  // The limit is read anew each time, since a user update can change it, and the chosen grade must
  // be within it before the row is looked up.
  debuffLevel = std::min(debuffLevel, maxDebuffLevel);
  const Ref<MasterTrialTowerDebuff> grade = FindRow(
      MasterTable::Instance().MasterTrialTowerDebuff,
      [&](const MasterTrialTowerDebuff& row) { return row.Type == info->DebuffType && row.Grade == debuffLevel; });
  for (const Handle<DebuffViewer>& view : debuffList) view->Apply(grade);
  if (grade) {
    debuffGradeIcon->SetSprite(grade->GradeIcon);
    pointRatio->SetText(FormatLocal("TrialPointRatio_Foramt", grade->ScoreRatio));
  }
  debuffLV->SetText(FormatLocal("Format_Trial_Grade", debuffLevel));
  maxGradeDesc->SetText(Format("({0}/{1})", maxDebuffLevel, DebuffLevelCnt));
  // Moving the sliders from code can call OnDebuffLevelSliderChange; the flag makes it return, so
  // this method isn't entered again from within itself.
  updating_ = true;
  // Both sliders run over all the season's grades, not just the open ones: 6 open of 10 stands at
  // 0.6, and grade 3 at 0.3. The casts keep the division from being a whole-number one, which
  // would give 0.
  maxGradeSlider->SetValue(static_cast<float>(maxDebuffLevel) / DebuffLevelCnt);
  gradeSelectSlider->SetValue(static_cast<float>(debuffLevel) / DebuffLevelCnt);
  updating_ = false;
  const bool atTheTop = debuffLevel == maxDebuffLevel;
  maxLabel->SetActive(atTheTop);
  if (thumbArrow) thumbArrow->SetColor(atTheTop ? kAtTheTop : Color{1, 1, 1, 1});
  if (debuffLevelGrid) debuffLevelGrid->Reposition();
  debuffGrid->Reposition();
}

void TrialTowerReady::OnDebuffLevelSliderChange() {
  // The slider may report a change before Init has set the player and the season.
  if (!user || updating_) return;
  // Redrawing puts the thumb on the exact place of the grade, so a drag past the highest open one
  // springs back to it.
  debuffLevel = GradeAt(gradeSelectSlider->GetValue(), DebuffLevelCnt, maxDebuffLevel);
  UpdateDebuffUI();
}

void TrialTowerReady::DebuffLvMinus() {
  if (debuffLevel <= 1) return;
  --debuffLevel;
  UpdateDebuffUI();
}

void TrialTowerReady::DebuffLvPlus() {
  if (debuffLevel >= maxDebuffLevel) return;
  ++debuffLevel;
  UpdateDebuffUI();
}

// The icon fades from whole to `onPressAlpha` while held and back when let go, each from its end, whatever the tween
// before it had reached.
void TrialTowerReady::OnSliderPress() {
  // With only grade 1 open there is nothing to choose, so the icon doesn't react.
  if (maxDebuffLevel < 2) return;
  FadeGradeIcon(shrinkScale, 1, onPressAlpha, Ease::InSine);
}

void TrialTowerReady::OnSliderRelease() {
  if (maxDebuffLevel < 2) return;
  FadeGradeIcon({1, 1, 1}, onPressAlpha, 1, Ease::OutSine);
}

void TrialTowerReady::FadeGradeIcon(Vec3 scale, float fromAlpha, float toAlpha, Ease ease) {
  // Both running tweens are stopped first, or a quick press and release would leave two of them
  // writing the same scale and alpha.
  shrinkTween.Cancel();
  alphaTween.Cancel();
  shrinkTween = Tween::Scale(debuffGradeIcon, scale, kPressSeconds).Eased(ease);
  const Handle<Sprite> icon = debuffGradeIcon;
  alphaTween = Tween::Number(debuffGradeIcon, fromAlpha, toAlpha, kPressSeconds, [icon](float alpha) {
                 if (icon) icon->SetAlpha(alpha);
               }).Eased(ease);
}

void TrialTowerReady::OnGameStart() {
  // The deck's cost is checked first, then stamina, and only then is the player asked to confirm.
  // Too little stamina opens the charging station and ends the attempt; having exactly the cost is
  // enough.
  if (!ModeEntry::DeckCostFits(*this, *battleSettingSelector)) return;
  if (user->CurStamina() < info->Stamina) {
    return OpenStaminaChargingStation(user, this);
  }
  const Handle<TrialTowerReady> self = this;
  ModeEntry::ConfirmStaffOrBook(*this, *battleSettingSelector, [self] { self->SendBattleStartPacket(); });
}

void TrialTowerReady::SendBattleStartPacket() {
  // The loading view is asked for before the request goes out, so it covers the wait for the
  // reply.
  SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, kMode});
  const Dict params{{"DungeonID", info->ID},
                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", battleSettingSelector->battleSettingIndex},
                    {"DebuffLevel", debuffLevel}};
  const Handle<TrialTowerReady> self = this;
  ModeBattle::Start(user, kMode, params, this, [self](const Ref<GameMaster>& engine, const Dict& reply) {
    ModeEntry::OpenStarted(engine, reply, self);
  });
}

void TrialTowerReady::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // A false result ends the handling here, so the refresh below runs only for messages Receive
  // lets through.
  if (!ModeEntry::Receive<ScenePopupController>(*this, sender, msg, param, {EPopupMsg::GoToWorldMap})) return;
  if (msg == EPopupMsg::UserInfoUpdated) {
    // New user data can change the deck's comfort level, the best score and the highest open
    // grade, so all three parts are refreshed.
    battleSettingSelector->UpdateComfortLevel();
    UpdateUI();
    UpdateDebuffUI();
  }
}

bool TrialTowerReady::CoveredBy(const std::string& sceneName) {
  return sceneName == "Battle2" || sceneName == "CardBook" || sceneName == "RuneBook";
}

// A climb left on the way is scored too: its best score shows when the battle has gone.
void TrialTowerReady::OnUncovered() {
  UpdateUI();
  UpdateDebuffUI();
}

void UIListItemTrialTowerDebuff::Apply(const Ref<MasterTrialTowerDebuff>& grade) {
  UIListItem::Apply(grade);
  // A null grade leaves the name that was there.
  if (grade) buffName->SetText(grade->GetName());
}

// Placeholders: a row's level is never stepped, so these leave `buffLevel` as it is.
void UIListItemTrialTowerDebuff::SetLevel(int) {}
void UIListItemTrialTowerDebuff::Plus() {}
void UIListItemTrialTowerDebuff::Minus() {}

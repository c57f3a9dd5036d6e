/*
 * Runs the screen where a raid's boss and level are picked from two carousels. Open builds the
 * level rows, finds the running season, builds the boss rows and centres one of them a frame
 * later. From then on the selection follows the scrolling: OnFrame takes the row nearest the
 * centre of each carousel and passes it to SelectBoss or SelectLevel, which keep curBossElt and
 * curLevel for the name and info. Choosing a boss in turn springs the levels to the one
 * TargetLevel gives. UpdateTimer calls Open again once the season has closed.
 */
#include "features/modes/raid/summon_raid_boss.h"

#include "battle/model/card_info.h"
#include "core/services/node_util.h"
#include "data/master/enchant_event.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/modes/raid/enter_raid.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

constexpr Color kWhite{1, 1, 1, 1};

List<Ref<EnchantEvent>> BossEvents() {
  return RulesHost::Get().GetCurrEvent().Where(
      [](const Ref<EnchantEvent>& event) { return event && event->Action == "AddRaidBoss"; });
}

}  // namespace

// ---- The screen.

Ref<MasterRaid> SummonRaidBoss::LevelRow(int level) const { return Tables().MasterRaid.GetOr(level - 1); }

// A level is dark when its row costs dark pieces; a level outside the table is not. LevelRow finds
// rows by position, level 1 at index 0, so the table has to run in level order without gaps.
bool SummonRaidBoss::IsDark(int level) const {
  const Ref<MasterRaid> row = LevelRow(level);
  return row && row->ReqDarkPiece > 0;
}

// The level after the highest cleared, capped at maxLevel, or the highest affordable one below it
// when the player's dark pieces fall short. With level 11 cleared and 10 pieces held, level 12 at
// a cost of 20 is out of reach; if level 11 costs 10, the result is 11. Level 1 is the answer when
// no row qualifies.
int SummonRaidBoss::TargetLevel(const UserInfo& player, int bossID, int maxLevel) {
  int target = std::min(player.GetRaidMaxClearLevel(bossID) + 1, maxLevel);
  const Ref<MasterRaid> row = Tables().MasterRaid.GetOr(target - 1);
  if (row && row->ReqDarkPiece > player.DarkPiece) {
    int affordable = 1;
    for (const auto& other : Tables().MasterRaid) {
      if (other->Level <= target && other->ReqDarkPiece <= player.DarkPiece)
        affordable = std::max(affordable, other->Level);
    }
    target = affordable;
  }
  return target;
}

void SummonRaidBoss::Open(const Ref<UserInfo>& player) {
  user = player;
  raidSummonDesc = GetLocalStr("DESC_SUMMON_RAID_CONDITION");
  raidSummonDescCleared = GetLocalStr("DESC_SUMMON_RAID_CONDITION_CLEAR");
  bossCards.Clear();
  raidBossEltTemplate->GetNode()->SetActive(false);
  levelEltTemplate->GetNode()->SetActive(false);
  MakeLevels();
  reSummonRaidInfo = nullptr;
  raidUserList = nullptr;
  curSeason = EnterRaid::RunningSeason(Util::GetServerTime());
  if (!curSeason) {
    SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("NOT_RAID_SEASON")});
    Send(EPopupMsg::GoToRaidMain);
    return;
  }
  summonBtn->SetActive(true);
  reSummonBtn->SetActive(false);
  MakeBosses();
  for (const Handle<Node>& button : levelSelectorButtons) button->SetActive(true);
  // Has to be known before FirstBoss and SelectBoss run, as both cap their levels with it.
  maxLevel = 0;
  for (const auto& elt : levelElts) maxLevel = std::max(maxLevel, elt->level);
  grid->Reposition();

  const Handle<RaidBossElt> target = FirstBoss();
  const Handle<SummonRaidBoss> self = this;
  // A re-summon that follows at once cancels this: its own boss is the one to centre.
  centring = AfterFrames(1, [self, target] {
    // A frame has passed, so the screen or the row may be gone. Resetting the scroll comes before
    // the centring, which it would otherwise undo.
    if (!self || !target) return;
    self->grid->Reposition();
    if (self->scrollView) self->scrollView->ResetPosition();
    self->SetCenter(target->GetNode());
  });
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

// A row for each level of the table, made afresh. Each new one goes first, so the levels climb upwards.
void SummonRaidBoss::MakeLevels() {
  for (const Handle<RaidLevelElt>& elt : levelElts) {
    if (elt) Destroy(elt->GetNode());
  }
  levelElts.Clear();
  for (const Ref<MasterRaid>& row : Tables().MasterRaid) {
    if (!row) continue;
    const Handle<RaidLevelElt> elt = Instantiate(levelEltTemplate, gridLevel);
    ClientUtil::InitTransform(elt->GetNode());
    elt->GetNode()->SetSiblingIndex(0);
    elt->GetNode()->SetActive(true);
    elt->Apply(row);
    levelElts.Add(elt);
  }
  gridLevel->Reposition();
  if (scrollViewLevel) scrollViewLevel->ResetPosition();
}

// A row for each boss of the season, then one for each that a running event adds, with the boss's card.
void SummonRaidBoss::MakeBosses() {
  for (const Handle<RaidBossElt>& elt : elts) {
    if (elt) Destroy(elt->GetNode());
  }
  elts.Clear();
  // Forgets the old selection, whose row was just destroyed. With curLevel at -1 the next
  // SelectLevel counts as a change even for the same level number, so the new boss rows get their
  // images.
  curBossElt = nullptr;
  curLevel = -1;
  List<int> bosses = curSeason->BossMonsters;
  const List<Ref<EnchantEvent>> events = BossEvents();
  for (const auto& event : events) bosses.Add(static_cast<int>(event->Param2));
  seasonBossElts = 0;
  for (int i = 0; i < bosses.Count(); ++i) {
    const int id = bosses[i];
    const Ref<MasterMonster> monster = FindByID(Tables().MasterMonster, id);
    if (!monster) continue;
    // Counts rows made, not ids: if one of three season bosses has no monster record, the count is
    // 2 and elts[2] is the first event row, which FirstBoss relies on.
    if (i < curSeason->BossMonsters.Count()) ++seasonBossElts;
    const Handle<RaidBossElt> elt = Instantiate(raidBossEltTemplate, grid);
    ClientUtil::InitTransform(elt->GetNode());
    elt->GetNode()->SetActive(true);
    elt->SetSelected(false);
    const Ref<EnchantEvent> event =
        events.Find([&](const Ref<EnchantEvent>& e) { return static_cast<int>(e->Param2) == id; });
    elt->Apply(monster, this, event);
    elts.Add(elt);
    AddBossCard(*monster);
  }
}

// The boss the carousel opens on: the first that an event adds, else the first whose next level has not paid for its
// opening, else the middle one.
Handle<RaidBossElt> SummonRaidBoss::FirstBoss() const {
  Handle<RaidBossElt> target;
  if (elts.Count() > seasonBossElts) target = elts[seasonBossElts];
  if (!target) {
    target = elts.Find([&](const Handle<RaidBossElt>& elt) {
      const int level = std::min(user->GetRaidMaxClearLevel(elt->monsterInfo->ID) + 1, maxLevel);
      return !user->IsRewardedRaidLevel(elt->monsterInfo->ID, level);
    });
  }
  if (!target && !elts.Empty()) target = elts[elts.Count() / 2];
  return target;
}

void SummonRaidBoss::SetCenter(const Handle<Node>& target) {
  if (target && centerOnChild) centerOnChild->CenterOn(target);
}

void SummonRaidBoss::OnFrame() {
  if (centerOnChild && centerOnChild->Centered() && centerPos) {
    Handle<RaidBossElt> nearest;
    float best = std::numeric_limits<float>::max();
    for (const Handle<RaidBossElt>& elt : elts) {
      if (!elt || !elt->GetNode()->IsActive()) continue;
      const float d = std::abs(centerPos->WorldPosition().x - elt->GetNode()->WorldPosition().x);
      // Full size within 0.1 of the centre, where the line also reaches 1, so there is no jump;
      // then 0.75 at a distance of 0.3 and the floor of 0.5 from 0.5 outwards.
      const float scale = d < 0.1f ? 1 : std::max(0.5f, 1.125f - 1.25f * d);
      elt->GetNode()->SetLocalScale(Vec3{scale, scale, scale});
      if (d < best) {
        best = d;
        nearest = elt;
      }
    }
    if (nearest) SelectBoss(nearest);
  }
  if (centerOnChildLevel && centerOnChildLevel->Centered() && centerPosLevel) {
    Handle<RaidLevelElt> nearest;
    float best = std::numeric_limits<float>::max();
    for (const Handle<RaidLevelElt>& elt : levelElts) {
      if (!elt || !elt->GetNode()->IsActive()) continue;
      const float d = std::abs(centerPosLevel->WorldPosition().y - elt->GetNode()->WorldPosition().y);
      if (d < best) {
        best = d;
        nearest = elt;
      }
    }
    if (nearest) SelectLevel(nearest);
  }
}

// Matches the node's name against the level as text, so level 7 is found by the name 7. The result
// is null when no row has that name, which the callers take as nothing to do.
Handle<RaidLevelElt> SummonRaidBoss::LevelNamed(int level) const {
  return levelElts.Find([&](const Handle<RaidLevelElt>& e) { return e && e->GetNode()->Name() == ToText(level); });
}

// The boss's own level: sprung to briskly, after which the levels spring more softly.
void SummonRaidBoss::CenterLevel(int level) {
  const Handle<RaidLevelElt> elt = LevelNamed(level);
  if (!elt || !centerOnChildLevel) return;
  centerOnChildLevel->springStrength = 30;
  centerOnChildLevel->CenterOn(elt->GetNode());
  // Once there, later centring of the levels springs more softly.
  const Handle<CenterOnChild> levels = centerOnChildLevel;
  // Add gives the key only after the lambda has been built, so the lambda shares a holder that is
  // filled in afterwards. It removes itself at the first finish, and later centrings do not run
  // it.
  const auto key = std::make_shared<int>();
  *key = centerOnChildLevel->onFinished.Add([levels, key] {
    if (!levels) return;
    levels->springStrength = 15;
    levels->onFinished.Remove(*key);
  });
}

void SummonRaidBoss::AddBossCard(const MasterMonster& boss) {
  if (boss.DropCardPieceID < 0 || !FindByID(Tables().MasterCard, boss.DropCardPieceID)) return;
  bossCards.Add(CardInfo::CreateMockCardInfo(-1, boss.DropCardPieceID, -1, -1, true, false, 0, -1, true));
}

void SummonRaidBoss::ShowRaidCards() {
  if (bossCards.Empty()) return;
  const List<Ref<CardInfo>> cards = bossCards;
  const Handle<Node> from = cardPopPos ? cardPopPos : GetNode();
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [player = user, cards, from](Handle<CardMenu> menu) {
        menu->SetShowTRPreviewBtn(true);
        menu->Open(player, cards, from, nullptr, {}, 0.01f);
      },
      this);
}

void SummonRaidBoss::SelectBoss(const Handle<RaidBossElt>& elt) {
  if (!elt || elt == curBossElt) return;
  if (curBossElt) curBossElt->SetSelected(false);
  elt->SetSelected(true);
  // Set before the calls below, which read it. CenterLevel just starts the spring: curLevel
  // changes later, when OnFrame finds the levels centred, and SelectLevel then refreshes the name
  // again.
  curBossElt = elt;
  CenterLevel(TargetLevel(*user, elt->monsterInfo->ID, maxLevel));
  UpdateBossName();
  UpdateInfo();
}

void SummonRaidBoss::SelectLevel(const Handle<RaidLevelElt>& elt) {
  if (!elt || elt->level == curLevel) return;
  // Images are changed for all bosses at the first level chosen and when the choice crosses
  // between ordinary and dark. If 10 is ordinary and 11 and 12 are dark, going from 10 to 11
  // changes them and from 11 to 12 does not.
  if (curLevel < 1 || IsDark(elt->level) != IsDark(curLevel)) {
    for (const Handle<RaidBossElt>& boss : elts) {
      if (boss) boss->UpdateMonsterImage(IsDark(elt->level));
    }
  }
  curLevel = elt->level;
  UpdateBossName();
  UpdateInfo();
}

void SummonRaidBoss::UpdateBossName() {
  if (!curBossElt || curLevel == -1) return;
  const std::string name = curBossElt->monsterInfo->GetName();
  const bool dark = IsDark(curLevel);
  bossName->SetText(dark ? FormatLocal("TR_RAID_BOSS_PREFIX", name) : name);
  const Color shade = levelEltTemplate ? (dark ? levelEltTemplate->trColor : levelEltTemplate->nornalColor) : kWhite;
  if (bossName->applyGradient) bossName->gradientBottom = shade;
  if (bossNameBG) bossNameBG->SetSprite(dark ? "card_edit_job_logo7" : "card_edit_job_logo6");
}

void SummonRaidBoss::PlusLevel() { StepLevel(curLevel + 1); }
void SummonRaidBoss::MinusLevel() { StepLevel(curLevel - 1); }

// Moves the carousel and leaves curLevel to OnFrame. At the top of 15 levels, PlusLevel asks for
// 16, no row has that name and nothing moves.
void SummonRaidBoss::StepLevel(int level) {
  const Handle<RaidLevelElt> elt = LevelNamed(level);
  if (elt && centerOnChildLevel) centerOnChildLevel->CenterOn(elt->GetNode());
}

Routine SummonRaidBoss::UpdateTimer() {
  if (!curSeason) {
    nextSeasonTimer->GetNode()->SetActive(false);
    co_return;
  }
  while (true) {
    const TimeSpan left = curSeason->CloseTime.ToServerTime() - Util::GetServerTime();
    nextSeasonTimer->SetText(FormatLocal("LABEL_REMAIN_RAID_SEASON", ClientUtil::GetRemainTimeStr(left)));
    if (left.ticks < 0) {
      co_await NextFrame();
      // Open looks for a running season afresh and, if it finds one, starts this routine anew, so
      // this run ends here.
      Open(user);
      co_return;
    }
    co_await Seconds(1);
  }
}

void SummonRaidBoss::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
    case NewUserInfoReceived: UpdateInfo(); break;
    case GoToRaidMain: Close(); break;
    default: break;
  }
}

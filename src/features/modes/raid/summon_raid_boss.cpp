#include "features/modes/raid/summon_raid_boss.h"

#include "battle/model/card_info.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/monster_skill.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/game_server_client.h"
#include "data/client/raid_cache.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_skill.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/modes/raid/enter_raid.h"
#include "features/modes/raid/raid_bar.h"
#include "features/modes/raid/raid_user_list.h"
#include "features/shop/shop_box.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

constexpr Color kShort{1, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kDarkTint{1, 0.7f, 0.8f, 1};

List<Ref<EnchantEvent>> BossEvents() {
  return RulesHost::Get().GetCurrEvent().Where(
      [](const Ref<EnchantEvent>& event) { return event && event->Action == "AddRaidBoss"; });
}

std::string SkillLine(const std::string& name, const std::string& desc) {
  return Format("[FF7200][{0}][-] {1}", name, desc);
}

// The lines of the described skills, and the name of the first.
void AddSkillLines(const List<Ref<MonsterSkill>>& skills, const Ref<MonsterInfo>& owner, List<std::string>& lines,
                   std::string& firstName) {
  for (const Ref<MonsterSkill>& skill : skills) {
    if (!skill || skill->Desc.empty()) continue;
    lines.Add(SkillLine(skill->GetName(owner), skill->GetDesc()));
    if (firstName.empty()) firstName = skill->GetName(owner);
  }
}

// The summary of a list of skill lines: the first name, and how many more.
void FillSkills(const List<std::string>& lines, const std::string& firstName, const Handle<Label>& count,
                const Handle<TooltipBtn>& tooltip) {
  if (tooltip) {
    tooltip->GetNode()->SetActive(!lines.Empty());
    tooltip->TOOLTIP_STRING = Text::Join(lines, "\n");
  }
  if (lines.Empty()) return count->SetText("-");
  count->SetText(lines.Count() > 1 ? FormatLocal("Format_Monster_Skill_List", firstName, lines.Count() - 1)
                                   : firstName);
}

}  // namespace

// ---- A boss.

void RaidBossElt::Apply(const Ref<MasterMonster>& monster, const Handle<SummonRaidBoss>& screen,
                        const Ref<EnchantEvent>& event) {
  owner = screen;
  monsterInfo = monster;
  UpdateMonsterImage(false);
  if (eventTimer) eventTimer->GetNode()->SetActive(bool(event));
  if (atb) atb->SetSprite("CardInner_" + monster->Element);
  if (bossLabel) bossLabel->SetText(monster->GetName());
  if (event) StartRoutine(UpdateEventTimer(event), "UpdateEventTimer");
}

void RaidBossElt::UpdateMonsterImage(bool dark) {
  ShowBossFigure(*monsterInfo, dark, img, shadow);
  if (frame) frame->SetSprite(dark ? "circle2" : "circle");
}

Routine RaidBossElt::UpdateEventTimer(Ref<EnchantEvent> event) {
  while (true) {
    const DateTime now = Util::GetServerTime();
    const TimeSpan left = event->GetRealEndDate(now).ToServerTime() - now;
    if (left.ticks <= 0) {
      GetNode()->SetActive(false);
      co_return;
    }
    if (eventTimer) eventTimer->SetText(ClientUtil::GetRemainTimeStr(left));
    co_await RealSeconds(1);
  }
}

void RaidBossElt::OnClick() {
  if (owner) owner->SetCenter(GetNode());
}

void RaidBossElt::SetSelected(bool shown) {
  if (selected) selected->SetActive(shown);
}

// ---- A level.

void RaidLevelElt::Apply(const Ref<MasterRaid>& row) {
  level = row->Level;
  label->SetText(ToText(level));
  GetNode()->SetName(ToText(level));
  const bool dark = row->ReqDarkPiece > 0;
  label->SetColor(dark ? trColor : nornalColor);
  if (bg) {
    bg->SetSprite(dark ? "black_gra08" : "black_gra05");
    bg->color = dark ? trColor : nornalColor;
  }
}

void RaidLevelElt::OnClick() {
  if (const Handle<SummonRaidBoss> screen = GetInParents<SummonRaidBoss>())
    screen->centerOnChildLevel->CenterOn(GetNode());
}

// ---- The screen.

Ref<MasterRaid> SummonRaidBoss::LevelRow(int level) const { return Tables().MasterRaid.GetOr(level - 1); }

bool SummonRaidBoss::IsDark(int level) const {
  const Ref<MasterRaid> row = LevelRow(level);
  return row && row->ReqDarkPiece > 0;
}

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
  bossCards.Clear();
  raidBossEltTemplate->GetNode()->SetActive(false);
  levelEltTemplate->GetNode()->SetActive(false);
  for (const Handle<RaidLevelElt>& elt : levelElts) {
    if (elt) Destroy(elt->GetNode());
  }
  levelElts.Clear();
  for (const Ref<MasterRaid>& row : Tables().MasterRaid) {
    if (!row || !row->Enabled) continue;
    const Handle<RaidLevelElt> elt = Instantiate(levelEltTemplate, gridLevel);
    elt->GetNode()->SetActive(true);
    elt->Apply(row);
    levelElts.Add(elt);
  }
  gridLevel->Reposition();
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
  for (const Handle<RaidBossElt>& elt : elts) {
    if (elt) Destroy(elt->GetNode());
  }
  elts.Clear();
  curBossElt = nullptr;
  curLevel = -1;
  List<int> bosses = curSeason->BossMonsters;
  const List<Ref<EnchantEvent>> events = BossEvents();
  for (const auto& event : events) bosses.Add(static_cast<int>(event->Param2));
  for (const int id : bosses) {
    const Ref<MasterMonster> monster = FindByID(Tables().MasterMonster, id);
    if (!monster) continue;
    const Handle<RaidBossElt> elt = Instantiate(raidBossEltTemplate, grid);
    elt->GetNode()->SetActive(true);
    elt->SetSelected(false);
    const Ref<EnchantEvent> event =
        events.Find([&](const Ref<EnchantEvent>& e) { return static_cast<int>(e->Param2) == id; });
    elt->Apply(monster, this, event);
    elts.Add(elt);
    AddBossCard(*monster);
  }
  for (const Handle<Node>& button : levelSelectorButtons) button->SetActive(true);
  maxLevel = 0;
  for (const auto& elt : levelElts) maxLevel = std::max(maxLevel, elt->level);
  grid->Reposition();

  Handle<RaidBossElt> target;
  const int fromEvents = curSeason->BossMonsters.Count();
  if (elts.Count() > fromEvents) target = elts[fromEvents];
  if (!target) {
    target = elts.Find([&](const Handle<RaidBossElt>& elt) {
      const int level = std::min(user->GetRaidMaxClearLevel(elt->monsterInfo->ID) + 1, maxLevel);
      return !user->IsRewardedRaidLevel(elt->monsterInfo->ID, level);
    });
  }
  if (!target && !elts.Empty()) target = elts[elts.Count() / 2];
  const Handle<SummonRaidBoss> self = this;
  AfterFrames(1, [self, target] {
    if (!self || !target) return;
    self->grid->Reposition();
    self->SetCenter(target->GetNode());
    self->SelectBoss(target);
  });
  StopRoutine("UpdateTimer");
  StartRoutine(UpdateTimer(), "UpdateTimer");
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

void SummonRaidBoss::CenterLevel(int level) {
  const Handle<RaidLevelElt> elt =
      levelElts.Find([&](const Handle<RaidLevelElt>& e) { return e && e->GetNode()->Name() == ToText(level); });
  if (!elt || !centerOnChildLevel) return;
  centerOnChildLevel->springStrength = 30;
  centerOnChildLevel->CenterOn(elt->GetNode());
  // Once there, later centring of the levels springs more softly.
  const Handle<CenterOnChild> levels = centerOnChildLevel;
  const auto key = std::make_shared<int>();
  *key = centerOnChildLevel->onFinished.Add([levels, key] {
    if (!levels) return;
    levels->springStrength = 15;
    levels->onFinished.Remove(*key);
  });
  SelectLevel(elt);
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
  curBossElt = elt;
  if (!reSummonRaidInfo) CenterLevel(TargetLevel(*user, elt->monsterInfo->ID, maxLevel));
  UpdateBossName();
  UpdateInfo();
}

void SummonRaidBoss::SelectLevel(const Handle<RaidLevelElt>& elt) {
  if (!elt || elt->level == curLevel) return;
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

void SummonRaidBoss::UpdateInfo() {
  if (!curBossElt || curLevel < 1) return;
  const Ref<MasterRaid> row = LevelRow(curLevel);
  if (!row) return;
  const Ref<MasterMonster> boss = curBossElt->monsterInfo;
  auto preview = New<MonsterInfo>();
  preview->RaidBoss = true;
  preview->Generate(nullptr, boss->ID, row->HealthDelta, row->AttackDelta);
  hpGauge->SetGauge(1, 1, true);
  hpGauge->PaintElement(boss->Element);
  hpText->SetText(Format("{0:#,##0} / {1:#,##0}", preview->health, preview->health));
  attack->SetText(Format("{0} ({1})", preview->attack, FormatLocal("CODE_TURN", boss->Turn)));
  defence->SetText(preview->defence < 1 ? "-" : ToText(preview->defence));

  List<std::string> lines;
  std::string firstName;
  for (const int id : boss->Skill) {
    const Ref<MasterMonsterSkill> skill = FindByID(Tables().MasterMonsterSkill, id);
    if (id <= 0 || !skill || !skill->ShowOnScoutInfo) continue;
    lines.Add(SkillLine(skill->GetName(preview), skill->GetDesc()));
    if (firstName.empty()) firstName = skill->GetName(preview);
  }
  std::string firstOwn;
  AddSkillLines(preview->GetAllSkills(), preview, lines, firstOwn);
  FillSkills(lines, firstOwn.empty() ? firstName : firstOwn, skillCount, skillTooltip);
  if (skillCountExtra) {
    List<Ref<MonsterSkill>> buffs;
    for (const Value& json : row->BossBuffSkills) buffs.Add(MonsterSkill::Read(json));
    List<std::string> buffLines;
    std::string firstBuff;
    AddSkillLines(buffs, preview, buffLines, firstBuff);
    FillSkills(buffLines, firstBuff, skillCountExtra, skillTooltipExtra);
    skillCountExtra->GetNode()->Parent()->SetActive(!buffLines.Empty());  // its row holds the buffs' icon too
  }

  const std::string gem = boss->Element + "Gem";
  soulStoneCount->SetText(ToText(row->ReqSoulStone));
  soulStoneCount->SetColor(user->SoulStone < row->ReqSoulStone ? kShort : kWhite);
  gemCount->SetText(ToText(row->ReqGem));
  gemCount->SetColor(user->GetResourceCount(gem, nullptr) < row->ReqGem ? kShort : kWhite);
  if (gemImg) gemImg->SetSprite(gem);
  if (gemTooltip) gemTooltip->TOOLTIP_STRING = "TOOLTIP_" + Text::ToUpper(gem);
  const bool dark = row->ReqDarkPiece > 0;
  if (darkPieceRoot) darkPieceRoot->SetActive(dark);
  if (darkPieceCount) {
    darkPieceCount->SetText(ToText(row->ReqDarkPiece));
    darkPieceCount->SetColor(user->DarkPiece < row->ReqDarkPiece ? kShort : kWhite);
  }
  const std::string trPiece = Format("TrPiece_{0}", boss->DropCardPieceID);
  if (trPieceImg) trPieceImg->SetSprite(trPiece);
  for (const Handle<Sprite>& image : trImages) {
    if (image) image->color = dark ? kDarkTint : kWhite;
  }
  if (reqMatGrid) {
    reqMatGrid->gap.x = dark ? 4 : 8;  // the dark piece needs a cell of its own in the same room
    reqMatGrid->Reposition();
  }
  const Ref<GeneralReward> reward = row->SummonerReward;
  if (summonerRewardImg && reward) summonerRewardImg->SetSprite(reward->RewardType);
  summonerRewardCnt->SetText(reward ? Format("{0:#,##0}", reward->RewardValue) : "0");
  const int pieces = row->RewardPieceCount.Empty() ? 0 : row->RewardPieceCount[0];
  const int trPieces = row->RewardTrPieceCount.Empty() ? 0 : row->RewardTrPieceCount[0];
  const int boxes = row->RewardBoxCount.Empty() ? 0 : row->RewardBoxCount[0];
  summonerRewardPieceCnt->SetText(ToText(pieces));
  if (summonerRewardTrPieceCnt) summonerRewardTrPieceCnt->SetText(ToText(trPieces));
  if (summonerRewardTrPieceRoot) summonerRewardTrPieceRoot->SetActive(trPieces > 0);
  summonerRewardBoxCnt->SetText(ToText(boxes));
  if (rewardGrid) rewardGrid->Reposition();
  if (summonerRewardTooltip) {
    std::string text =
        "[FFD700]" + GetLocalStr("LABEL_SUMMONER_REWARD") + "[-]\n" +
        Format("{0}x{1}\n", reward ? GetLocalStr(reward->RewardType) : "", reward ? reward->RewardValue : 0) +
        Format("{0}x{1}\n", FormatLocal("CODE_RAID_BOSS_PIECE", boss->GetName()), pieces);
    if (trPieces > 0) text += Format("{0}x{1}\n", GetLocalStr(trPiece), trPieces);
    summonerRewardTooltip->TOOLTIP_STRING = text + Format("{0}x{1}", GetLocalStr("LABEL_RAID_BOX"), boxes);
  }

  const bool open = user->IsRewardedRaidLevel(boss->ID, curLevel);
  lockRoot->SetActive(!open);
  summonBtnRoot->SetActive(open);
  const int cleared = user->GetRaidMaxClearLevel(boss->ID);
  if (openRewardNoti)
    openRewardNoti->SetActive(cleared < maxLevel && !user->IsRewardedRaidLevel(boss->ID, cleared + 1));
  if (!open) {
    const bool below = user->IsClearedRaidLevel(boss->ID, curLevel - 1);
    levelOpenRewardBtn->SetActive(below);
    levelOpenLockBtn->SetActive(!below);
    descSummonRaidConditionLabel->SetText(
        GetLocalStr(below ? "DESC_SUMMON_RAID_CONDITION_CLEAR" : "DESC_SUMMON_RAID_CONDITION"));
    levelOpenRewardLabel->SetText(FormatLocal("LABEL_RAID_LEVEL_OPEN_REWARD", curLevel));
    if (levelOpenRewardUIList) levelOpenRewardUIList->Apply(LevelOpenRewards(*row, *boss));
  }
}

List<Ref<GeneralReward>> SummonRaidBoss::LevelOpenRewards(const MasterRaid& row, const MasterMonster& boss) {
  List<Ref<GeneralReward>> rewards;
  const Ref<LevelOpenReward> opening = row.LevelOpenRewards;
  if (!opening) return rewards;
  if (opening->PieceCount > 0) rewards.Add(New<GeneralReward>("CardPiece", opening->PieceCount, boss.DropCardPieceID));
  if (opening->GemCount > 0) rewards.Add(New<GeneralReward>(boss.Element + "Gem", opening->GemCount));
  for (const Ref<GeneralReward>& extra : opening->Rewards) {
    if (extra) rewards.Add(extra);
  }
  return rewards;
}

void SummonRaidBoss::PlusLevel() { CenterLevel(curLevel + 1); }
void SummonRaidBoss::MinusLevel() { CenterLevel(curLevel - 1); }

void SummonRaidBoss::SummonBoss() {
  if (!curBossElt) return;
  const Ref<MasterMonster> boss = curBossElt->monsterInfo;
  if (!user->IsRewardedRaidLevel(boss->ID, curLevel)) {
    return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_NOT_OPEN_BOSS")});
  }
  const Ref<MasterRaid> row =
      FindRow(Tables().MasterRaid, [&](const MasterRaid& level) { return level.Level == curLevel; });
  if (!row) return;
  if (!user->OnUsing("SoulStone", row->ReqSoulStone) || !user->OnUsing("DarkPiece", row->ReqDarkPiece) ||
      !user->OnUsing(boss->Element + "Gem", row->ReqGem)) {
    return;
  }
  const Value reached = user->RaidOpenConditionRecord.GetOr(std::to_string(boss->ID));
  const int opened = reached.IsNone() ? 0 : Util::ConvertToInt(reached);
  const Handle<SummonRaidBoss> self = this;
  const int bossID = boss->ID;
  const int raidID = row->ID;
  const std::string question = FormatLocal("POPUP_SUMMON_RAID_BOSS_NEW", curLevel);
  if (opened < curLevel) {
    return ClientUtil::ShowYesNoPopupBox(question, this, [self, bossID, raidID] {
      if (self) self->SendSummonPacket(bossID, raidID, false);
    });
  }
  const auto solo = std::make_shared<bool>(false);
  ClientUtil::ShowYesNoPopupWithCheckBox(
      question + "\n" + GetLocalStr("LABEL_RAID_SOLO_MODE"), this,
      [self, bossID, raidID, solo] {
        if (self) self->SendSummonPacket(bossID, raidID, *solo);
      },
      [solo](bool checked) { *solo = checked; });
}

void SummonRaidBoss::SendSummonPacket(int monsterID, int raidID, bool soloMode) {
  const Handle<SummonRaidBoss> self = this;
  GameServerClient::Instance().CallCloudFunc(
      "SummonRaidBoss",
      [self](bool success, Dict& reply) {
        if (!self) return;
        if (!success) {
          return ClientUtil::ShowPopupBox(GetLocalStr(reply.GetOr("ErrNo").ToString()), self);
        }
        if (reply.Contains("RaidInfo")) {
          auto detail = New<RaidDetailInfo>();
          detail->raidInfo = Util::RecordFrom<UserRaid>(reply["RaidInfo"]);
          if (reply.Contains("RaidRecord")) detail->records.Add(Util::RecordFrom<UserRaidRecord>(reply["RaidRecord"]));
          RaidCache::Instance().raidDetailInfos.Set(detail->raidInfo->objectId, detail);
        }
        self->Send(EPopupMsg::GoToRaidMain);
        self->SendToFather(EPopupMsg::NewUserInfoReceived, {self->user});
      },
      // A summon sent again after a lost answer is the same press: the server answers it from the first.
      {{"MonsterID", monsterID}, {"RaidID", raidID}, {"SoloMode", soloMode}, {"PurchaseID", NewPurchaseId()}});
}

void SummonRaidBoss::ShowReSummon(const Ref<UserRaid>& raid, const Handle<RaidUserList>& page) {
  StopAllRoutines();
  reSummonRaidInfo = raid;
  raidUserList = page;
  summonBtn->SetActive(false);
  reSummonBtn->SetActive(true);
  Handle<RaidBossElt> chosen;
  for (const Handle<RaidBossElt>& elt : elts) {
    const bool same = elt->monsterInfo->ID == raid->MonsterID;
    elt->GetNode()->SetActive(same);
    if (same && !chosen) chosen = elt;
  }
  if (!chosen) {
    if (const Ref<MasterMonster> monster = FindByID(Tables().MasterMonster, raid->MonsterID)) {
      chosen = Instantiate(raidBossEltTemplate, grid);
      chosen->GetNode()->SetActive(true);
      chosen->Apply(monster, this, nullptr);
      elts.Add(chosen);
    }
  }
  bossCards.Clear();
  if (chosen) AddBossCard(*chosen->monsterInfo);
  curBossElt = nullptr;
  SelectBoss(chosen);
  for (const Handle<RaidLevelElt>& elt : levelElts) elt->GetNode()->SetActive(elt->level == raid->RaidLevel);
  if (const Handle<RaidLevelElt> level = levelElts.GetOr(raid->RaidLevel - 1)) SelectLevel(level);
  for (const Handle<Node>& button : levelSelectorButtons) button->SetActive(false);
  UpdateInfo();
  hpGauge->SetGauge(std::max(0.0, raid->CurrentHP), std::max(raid->MaxHP, 1.0), true);
  hpText->SetText(Format("{0:#,##0} / {1:#,##0}", raid->CurrentHP, raid->MaxHP));
  const Handle<SummonRaidBoss> self = this;
  AfterFrames(1, [self, chosen] {
    if (!self) return;
    self->grid->Reposition();
    self->gridLevel->Reposition();
    if (chosen) self->SetCenter(chosen->GetNode());
  });
}

void SummonRaidBoss::ReSummonBoss() {
  if (!reSummonRaidInfo) return;
  const Ref<UserRaid> raid = reSummonRaidInfo;
  if (!user->IsRewardedRaidLevel(raid->MonsterID, raid->RaidLevel)) {
    return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_NOT_OPEN_BOSS")});
  }
  const Ref<MasterRaid> row =
      FindRow(Tables().MasterRaid, [&](const MasterRaid& level) { return level.Level == raid->RaidLevel; });
  const Ref<MasterMonster> boss = FindByID(Tables().MasterMonster, raid->MonsterID);
  if (!row || !boss) return;
  if (!user->OnUsing("SoulStone", row->ReqSoulStone) || !user->OnUsing(boss->Element + "Gem", row->ReqGem)) return;
  const Handle<SummonRaidBoss> self = this;
  ClientUtil::ShowYesNoPopupBox(
      FormatLocal("POPUP_RESUMMON_RAID_BOSS", raid->RaidLevel, raid->OwnerNickname), this, [self, raid] {
        if (!self) return;
        GameServerClient::Instance().CallCloudFunc(
            "ReSummonRaidBoss",
            [self, raid](bool success, Dict& reply) {
              if (!self) return;
              if (!success) {
                const std::string error = reply.GetOr("ErrNo").ToString();
                ClientUtil::ShowPopupBox(GetLocalStr(error), self);
                if (error == "ALREADY_RESUMMONED") {
                  raid->OriginalOwnerObjectID = "???";
                  if (self->raidUserList && self->raidUserList->rewardTimer) {
                    self->raidUserList->rewardTimer->GetNode()->SetActive(false);
                  }
                  self->Send(EPopupMsg::GoToRaidMain);
                }
                return;
              }
              if (reply.Contains("RaidInfo")) {
                auto detail = New<RaidDetailInfo>();
                detail->raidInfo = Util::RecordFrom<UserRaid>(reply["RaidInfo"]);
                detail->records =
                    reply.GetOr("RaidRecords", List<Value>()).AsList().Select(Util::RecordFrom<UserRaidRecord>);
                RaidCache::Instance().raidDetailInfos.Set(raid->objectId, detail);
                if (self->mom) self->mom->ShowRaidDetail(raid->objectId, true, !self->raidUserList, {});
              }
              self->Send(EPopupMsg::GoToRaidMain);
              self->SendToFather(EPopupMsg::NewUserInfoReceived, {self->user});
            },
            {{"RaidObjectID", raid->objectId}, {"PurchaseID", NewPurchaseId()}});
      });
}

void SummonRaidBoss::ReqClaimLevelOpenReward() {
  if (!curBossElt) return;
  SendToFather(EPopupMsg::WaitBoxOn);
  const Handle<SummonRaidBoss> self = this;
  user->CallCloudFunction("ClaimRaidLevelOpenReward",
                          {{"MasterMonsterID", curBossElt->monsterInfo->ID}, {"Level", curLevel}},
                          [self](const CloudResult& result) {
                            if (!self) return;
                            self->SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              return self->SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr(result.ErrNo())});
                            }
                            const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
                            self->StartRoutine(ClientUtil::ShowRewardPopup(self, rewards, {}, {}, [self] {
                              if (self) self->Send(EPopupMsg::NewUserInfoReceived);
                            }));
                          });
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

/*
 * Fills the info panel for the chosen boss at the chosen level: stats, skills, price, summoner's
 * reward and lock state. UpdateInfo finds the level's row, generates a preview monster from the
 * row's health and attack deltas, and hands these to the Show methods. The stats and skills come
 * from the preview, while price and lock compare the row with what the player holds and has
 * cleared. Optional widgets are tested before use; the others must be set.
 */
#include "features/modes/raid/summon_raid_boss.h"

#include "battle/rules/monsters/monster_info.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

// Marks a price the player holds too little for; kWhite serves both a price that is met and an
// untinted image.
constexpr Color kShort{1, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kDarkTint{1, 0.7f, 0.8f, 1};

// The inline colour tag ends at [-], so only the bracketed name is coloured: "Rage" and "Hits
// twice" give "[FF7200][Rage][-] Hits twice".
std::string SkillLine(const std::string& name, const std::string& desc) {
  return Format("[FF7200][{0}][-] {1}", name, desc);
}

// The lines of the described skills, and the name of the first.
void AddSkillLines(const List<Ref<MonsterSkill>>& skills, const Ref<MonsterInfo>& owner, List<std::string>& lines,
                   std::string& firstName) {
  for (const Ref<MonsterSkill>& skill : skills) {
    if (!skill || skill->Desc.empty()) continue;
    lines.Add(SkillLine(skill->GetName(owner), skill->GetDesc()));
    // Set only while empty, so the name stays that of the first described skill, not of a skipped
    // one.
    if (firstName.empty()) firstName = skill->GetName(owner);
  }
}

// The summary of a list of skill lines: the first name, and how many more.
void FillSkills(const List<std::string>& lines, const std::string& firstName, const Handle<Label>& count,
                const Handle<TooltipBtn>& tooltip) {
  // With no lines the tooltip is hidden and its text emptied, so nothing remains from the boss
  // shown before.
  if (tooltip) {
    tooltip->GetNode()->SetActive(!lines.Empty());
    tooltip->TOOLTIP_STRING = Text::Join(lines, "\n");
  }
  if (lines.Empty()) return count->SetText("-");
  // Three lines show the first name with a count of 2, and a single line shows the name alone.
  count->SetText(lines.Count() > 1 ? FormatLocal("Format_Monster_Skill_List", firstName, lines.Count() - 1)
                                   : firstName);
}

}  // namespace

// Redraws the whole panel. It leaves the panel untouched while no boss is chosen, while curLevel
// is still its initial -1, or when the table has no row for the level.
void SummonRaidBoss::UpdateInfo() {
  if (!curBossElt || curLevel < 1) return;
  const Ref<MasterRaid> row = LevelRow(curLevel);
  if (!row) return;
  const Ref<MasterMonster> boss = curBossElt->monsterInfo;
  auto preview = New<MonsterInfo>();
  // Set before Generate, so the flag is already in place while the monster is being built.
  preview->RaidBoss = true;
  preview->Generate(nullptr, boss->ID, row->HealthDelta, row->AttackDelta);
  ShowStats(*boss, *preview);
  ShowSkills(*row, preview);
  ShowPrice(*boss, *row);
  ShowSummonerReward(*boss, *row);
  ShowLevelLock(*boss, *row);
}

// The preview has taken no damage, so the gauge is full and its health stands on both sides, as in
// "12,000 / 12,000". ShowReSummon overwrites both afterwards with the raid's HP.
void SummonRaidBoss::ShowStats(const MasterMonster& boss, const MonsterInfo& preview) {
  hpGauge->SetGauge(1, 1, true);
  hpGauge->PaintElement(boss.Element);
  hpText->SetText(Format("{0:#,##0} / {1:#,##0}", preview.health, preview.health));
  attack->SetText(Format("{0} ({1})", preview.attack, FormatLocal("CODE_TURN", boss.Turn)));
  defence->SetText(preview.defence < 1 ? "-" : ToText(preview.defence));
}

// Joins two sources into one list: first the skills named by ID that are flagged ShowOnScoutInfo,
// then those of GetAllSkills that have a description.
void SummonRaidBoss::ShowSkills(const MasterRaid& row, const Ref<MonsterInfo>& preview) {
  List<std::string> lines;
  std::string firstName;
  for (const int id : preview->skill) {
    const Ref<MasterMonsterSkill> skill = FindByID(Tables().MasterMonsterSkill, id);
    if (id <= 0 || !skill || !skill->ShowOnScoutInfo) continue;
    lines.Add(SkillLine(skill->GetName(preview), skill->GetDesc()));
    if (firstName.empty()) firstName = skill->GetName(preview);
  }
  std::string firstOwn;
  AddSkillLines(preview->GetAllSkills(), preview, lines, firstOwn);
  // The label prefers a name from the second source although its lines come later. With A from the
  // IDs and B from GetAllSkills, the tooltip lists A then B, but the label names B and one more.
  FillSkills(lines, firstOwn.empty() ? firstName : firstOwn, skillCount, skillTooltip);
  // Without this label the whole buff part is skipped, its tooltip included.
  if (skillCountExtra) {
    List<Ref<MonsterSkill>> buffs;
    for (const Value& json : row.BossBuffSkills) buffs.Add(MonsterSkill::Read(json));
    List<std::string> buffLines;
    std::string firstBuff;
    AddSkillLines(buffs, preview, buffLines, firstBuff);
    FillSkills(buffLines, firstBuff, skillCountExtra, skillTooltipExtra);
  }
}

// Shows what the summon costs and colours each amount by what the player holds. This only
// displays; SummonBoss makes its own check through OnUsing.
void SummonRaidBoss::ShowPrice(const MasterMonster& boss, const MasterRaid& row) {
  const std::string gem = boss.Element + "Gem";
  soulStoneCount->SetText(ToText(row.ReqSoulStone));
  // Holding exactly the cost is enough: with a cost of 5, holding 5 shows white and 4 shows red.
  soulStoneCount->SetColor(user->SoulStone < row.ReqSoulStone ? kShort : kWhite);
  gemCount->SetText(ToText(row.ReqGem));
  gemCount->SetColor(user->GetResourceCount(gem, nullptr) < row.ReqGem ? kShort : kWhite);
  if (gemImg) gemImg->SetSprite(gem);
  if (gemTooltip) gemTooltip->TOOLTIP_STRING = "TOOLTIP_" + Text::ToUpper(gem);
  // A level counts as dark here when it costs dark pieces, and this one flag drives the piece's
  // cell, the image tint and the grid's cell width.
  const bool dark = row.ReqDarkPiece > 0;
  if (darkPieceRoot) darkPieceRoot->SetActive(dark);
  if (darkPieceCount) {
    darkPieceCount->SetText(ToText(row.ReqDarkPiece));
    darkPieceCount->SetColor(user->DarkPiece < row.ReqDarkPiece ? kShort : kWhite);
  }
  // A DropCardPieceID of 12 gives "TrPiece_12", a sprite name here and a text key in the
  // summoner's tooltip.
  const std::string trPiece = Format("TrPiece_{0}", boss.DropCardPieceID);
  if (trPieceImg) trPieceImg->SetSprite(trPiece);
  for (const Handle<Sprite>& image : trImages) {
    if (image) image->color = dark ? kDarkTint : kWhite;
  }
  if (reqMatGrid) {
    reqMatGrid->cellWidth = dark ? 60 : 70;  // the dark piece needs a cell of its own in the same room
    reqMatGrid->Reposition();
  }
}

void SummonRaidBoss::ShowSummonerReward(const MasterMonster& boss, const MasterRaid& row) {
  const std::string trPiece = Format("TrPiece_{0}", boss.DropCardPieceID);
  const Ref<GeneralReward> reward = row.SummonerReward;
  if (summonerRewardImg && reward) summonerRewardImg->SetSprite(reward->RewardType);
  summonerRewardCnt->SetText(reward ? ToText(reward->RewardValue) : "0");
  // The summoner's share is the first entry of each count list, and an empty list counts as 0.
  const int pieces = row.RewardPieceCount.Empty() ? 0 : row.RewardPieceCount[0];
  const int trPieces = row.RewardTrPieceCount.Empty() ? 0 : row.RewardTrPieceCount[0];
  const int boxes = row.RewardBoxCount.Empty() ? 0 : row.RewardBoxCount[0];
  summonerRewardPieceCnt->SetText(ToText(pieces));
  if (summonerRewardTrPieceCnt) summonerRewardTrPieceCnt->SetText(ToText(trPieces));
  if (summonerRewardTrPieceRoot) summonerRewardTrPieceRoot->SetActive(trPieces > 0);
  summonerRewardBoxCnt->SetText(ToText(boxes));
  // Comes after the trPiece root is switched, so the layout is made with the entries that are now
  // shown.
  if (rewardGrid) rewardGrid->Reposition();
  if (summonerRewardTooltip) {
    std::string text =
        "[FFD700]" + GetLocalStr("LABEL_SUMMONER_REWARD") + "[-]\n" +
        Format("{0}x{1}\n", reward ? GetLocalStr(reward->RewardType) : "", reward ? reward->RewardValue : 0) +
        Format("{0}x{1}\n", FormatLocal("CODE_RAID_BOSS_PIECE", boss.GetName()), pieces);
    // Left out at 0, matching the hidden root above. The box line after it is the last and so has
    // no line break.
    if (trPieces > 0) text += Format("{0}x{1}\n", GetLocalStr(trPiece), trPieces);
    summonerRewardTooltip->TOOLTIP_STRING = text + Format("{0}x{1}", GetLocalStr("LABEL_RAID_BOX"), boxes);
  }
}

// Shows either the summon button or the lock, depending on whether the level's opening reward has
// been claimed.
void SummonRaidBoss::ShowLevelLock(const MasterMonster& boss, const MasterRaid& row) {
  const bool open = user->IsRewardedRaidLevel(boss.ID, curLevel);
  lockRoot->SetActive(!open);
  summonBtnRoot->SetActive(open);
  const int cleared = user->GetRaidMaxClearLevel(boss.ID);
  // Looks at the level after the highest cleared one, not at the level on display. With maxLevel
  // 10 and 4 cleared, it shows while level 5 is unclaimed; with 10 cleared it stays off, as there
  // is no level 11 to open.
  if (openRewardNoti) openRewardNoti->SetActive(cleared < maxLevel && !user->IsRewardedRaidLevel(boss.ID, cleared + 1));
  if (!open) {
    // A locked level has two states. Level 5 offers its reward button once level 4 is cleared for
    // this boss, and shows the closed lock and the other condition text until then.
    const bool below = user->IsClearedRaidLevel(boss.ID, curLevel - 1);
    levelOpenRewardBtn->SetActive(below);
    levelOpenLockBtn->SetActive(!below);
    descSummonRaidConditionLabel->SetText(below ? raidSummonDescCleared : raidSummonDesc);
    levelOpenRewardLabel->SetText(FormatLocal("LABEL_RAID_LEVEL_OPEN_REWARD", curLevel));
    if (levelOpenRewardUIList) levelOpenRewardUIList->Apply(LevelOpenRewards(row, boss));
  }
}

// Counts of 0 and null extras are left out: 10 pieces, no gems and one extra give two rewards, the
// pieces first. A row without opening rewards gives an empty list.
List<Ref<GeneralReward>> SummonRaidBoss::LevelOpenRewards(const MasterRaid& row, const MasterMonster& boss) {
  List<Ref<GeneralReward>> rewards;
  const Ref<LevelOpenReward> opening = row.LevelOpenRewards;
  if (!opening) return rewards;
  if (opening->PieceCount > 0) rewards.Add(New<GeneralReward>("CardPiece", opening->PieceCount, boss.DropCardPieceID));
  if (opening->GemCount > 0) rewards.Add(New<GeneralReward>(boss.Element + "Gem", opening->GemCount));
  for (const Ref<GeneralReward>& extra : opening->Rewards) {
    // The extra is the row's own object, not a copy, so changing it through the returned list
    // would change the master data.
    if (extra) rewards.Add(extra);
  }
  return rewards;
}

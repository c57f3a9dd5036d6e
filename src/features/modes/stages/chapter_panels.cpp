/*
 * Fills the parts of a chapter screen from master records and the player's progress. The
 * ChapterInfoPanel overloads each turn their kind of source into a title, a map picture and a
 * boss, and ShowBoss does the scaling for them. ChapterStarReward compares the stars held with the
 * chapter's dungeon count and hides itself once nothing is left to earn. QuestPlace puts its mark
 * and tooltip into the resting state.
 */
#include "features/modes/stages/chapter_panels.h"

#include "data/master/master_dungeon_event.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/outpost_rules.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kBossHeight = 110;

}  // namespace

void ChapterInfoPanel::Apply(const Ref<MasterOutpost>& outpost) {
  if (chapterNameLabel) chapterNameLabel->SetText(outpost->GetName());
  if (chapterNumLabel) chapterNumLabel->SetText(FormatLocal("CODE_CHAPTER", outpost->ChapterNumber));
  if (chapterBG) ClientUtil::LoadTexture("Map/" + outpost->Img, chapterBG);
  ShowBoss(MasterTable::Instance().MasterMonster.GetOr(outpost->BossID), kBossHeight);
}

// Goes through the general overload, which empties the chapter number, since a lair has none.
void ChapterInfoPanel::Apply(const Ref<MasterMonsterDungeon>& lair) {
  Apply(MasterTable::Instance().MasterMonster.GetOr(lair->BossID), lair->GetName(), lair->Img, kBossHeight);
}

void ChapterInfoPanel::Apply(const Ref<MasterDungeonEvent>& event, const Ref<UserInfo>& user) {
  const Ref<DungeonEventInfo> record = event->GetEventInfo(user);
  const List<int>& stages = event->Dungeons;
  int shown = stages.GetOr(0, -1);
  for (int index = 1; index < stages.Count(); ++index) {
    // The last match wins. For stages 11, 12 and 13, a cleared 11 shows 12, and a cleared 12 shows
    // 13 even if 11 is not in the history. Clearing 13 changes nothing, so a finished event stays
    // on its last map; without a record the first stage shows.
    if (record && record->ClearHistory.Contains(stages[index - 1])) shown = stages[index];
  }
  const Ref<MasterDungeonEventDungeon> stage = MasterTable::Instance().MasterDungeonEventDungeon.GetOr(shown);
  Apply(nullptr, event->GetName(), stage ? stage->Img : "", -1);
}

void ChapterInfoPanel::Apply(const Ref<MasterMonster>& boss, const std::string& title, const std::string& mapImage,
                             int maxHeight) {
  if (chapterNameLabel) chapterNameLabel->SetText(title);
  if (chapterNumLabel) chapterNumLabel->SetText("");
  if (chapterBG) ClientUtil::LoadTexture("Map/" + mapImage, chapterBG);
  ShowBoss(boss, maxHeight);
}

void ChapterInfoPanel::ShowBoss(const Ref<MasterMonster>& boss, int maxHeight) {
  // Without a boss the pictures are left as they stand.
  if (!boss || !chapterBossMonsterPos) return;
  for (const Handle<Picture>& picture : chapterBossMonsterPos->GetAllInChildren<Picture>()) {
    const Ref<Texture> texture = Texture::Load("CharImg/" + boss->Img);
    // The height is a divisor below, so a texture without one is skipped.
    if (!texture || texture->Height() <= 0) continue;
    picture->SetTexture(texture);
    // Without a greatest height the picture keeps its own size.
    const float height = maxHeight == -1 ? static_cast<float>(texture->Height()) : static_cast<float>(maxHeight);
    // The height is a target and not just a limit: at 110, a picture of 302 by 440 shrinks by 0.25
    // to 75 by 110, and one only 55 high is doubled. Fractions are cut off.
    const float factor = height / texture->Height();
    picture->SetSize({std::trunc(factor * texture->Width()), std::trunc(factor * texture->Height())});
  }
}

void ChapterStarReward::Init(const Ref<MasterOutpost>& outpost, const Ref<UserInfo>& user, int hardLevel) {
  const int stars = OutpostRules::ChapterStars(*user, *outpost, hardLevel);
  const int dungeons = outpost->Dungeons.Count();
  // A dungeon gives up to three stars. The panel hides when they are all held, and also for a
  // chapter with no dungeons, which keeps the division for the bar below from meeting a zero.
  SetActive(stars < 3 * dungeons);
  if (!IsActive()) return;
  starCnt->SetText(std::to_string(stars));
  for (int index = 0; index < progressItems.Count(); ++index) {
    const Handle<ItemBox> item = progressItems[index];
    if (const Ref<GeneralReward> reward = outpost->StarRewards.GetOr(index)) item->SetBox(reward);
    // One reward per full round of stars: 8 dungeons set the marks at 8, 16 and 24. With 10 stars
    // the first item alone is darkened and marked as acquired.
    const bool reached = stars >= dungeons * (index + 1);
    const Color tint = reached ? Color{0.5f, 0.5f, 0.5f, 1} : Color{1, 1, 1, 1};
    if (item->gemImg) item->gemImg->SetColor(tint);
    if (item->gemNum) item->gemNum->SetColor(tint);
    item->Acquired(reached);
  }
  // With 10 of 24 stars, a background 240 wide gives a bar of 100.
  const float share = std::min(static_cast<float>(stars) / (3.0f * dungeons), 1.0f);
  progressForeground->SetWidth(static_cast<float>(RoundHalfEven(progressBackground->Width() * share)));
}

void QuestPlace::SetData(const Ref<UserInfo>& user, const std::string& kind, int id, int extraValue) {
  uiType = kind;
  uiTypeID = id;
  extra = extraValue;
  Apply(user);
}

void QuestPlace::Apply(const Ref<UserInfo>& user) {
  objQuest->SetActive(false);
  tooltip->SetEnabled(false);
  if (!tooltipCollider) tooltipCollider = tooltip->Get<Widget>();
  // Touch is switched off along with the tooltip, so the hidden mark doesn't catch touches meant
  // for what lies beneath.
  if (tooltipCollider) tooltipCollider->touchable = false;
  tooltip->TOOLTIP_STRING = GetLocalStr("TOOLTIP_QUEST_PLACE") + "\n";
}

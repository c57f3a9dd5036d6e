/*
 * Shows what a dungeon holds, in two parts. DescBoxManager pages through a mixed list of rewards
 * and monsters, and SetBox asks each entry for its type to choose its text and picture.
 * DungeonDetailInfo starts with its listed groups hidden, and its setters fill and show the ones
 * that a caller has data for, then have the reward grid laid out again. SetMonsterInfo passes the
 * monsters on as plain objects to be paged through.
 */
#include "features/modes/stages/dungeon_detail_info.h"

#include "battle/model/card_info.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_rune.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/tier_color.h"
#include "data/player/user_info.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_base.h"

// Needs at least one entry, since the first is shown at once. Pages count from 1, so the entry of
// a page is items[curPage - 1].
void DescBoxManager::Init(const Ref<UserInfo>& player, const List<Entry>& entries) {
  user = player;
  items = entries;
  maxPage = items.Count();
  curPage = 1;
  if (texture) originTextureSize = {texture->Height(), texture->Width()};
  SetPage();
  SetBox(items.First());
}

// Of three entries, the first page reads "(1/3)" and offers only the way up, the last only the way
// down. A single entry offers neither.
void DescBoxManager::SetPage() {
  page->SetText(Format("({0}/{1})", curPage, maxPage));
  pageUp->SetActive(curPage < maxPage);
  pageDown->SetActive(curPage > 1);
}

void DescBoxManager::PageUp() {
  // Keeps the index inside the list even if the call doesn't come from the button, which is hidden
  // on the last page. PageDown guards the other end in the same way.
  if (curPage >= maxPage) return;
  curPage += 1;
  SetPage();
  SetBox(items[curPage - 1]);
}

void DescBoxManager::PageDown() {
  if (curPage <= 1) return;
  curPage -= 1;
  SetPage();
  SetBox(items[curPage - 1]);
}

void DescBoxManager::SetBox(const Entry& entry) {
  // Both pictures go off first, so that the previous entry's doesn't stay beside the new text; the
  // branches below switch on the one they use.
  if (texture) texture->SetActive(false);
  if (img) img->SetActive(false);
  if (const Ref<GeneralReward> reward = entry.As<GeneralReward>()) {
    if (reward->RewardType == "Card") {
      const Ref<MasterCard> card = MasterTable::Instance().MasterCard.GetOr(reward->RewardValue);
      if (!card) return;
      if (texture) {
        ClientUtil::LoadTexture(card->Img, texture);
        texture->SetActive(true);
      }
      title->SetText(GetCardName(card));
      desc->SetText(GetDesc(card));
      return;
    }
    if (reward->RewardType == "Rune") {
      title->SetText(GetLocalStr("LABEL_RUNE"));
      // The reward's value is the middle of a level range that widens as it grows: 20 gives 12 to
      // 28.
      desc->SetText(FormatLocal("TOOLTIP_Drop_Rune", reward->RewardValue * 0.9 - 6, reward->RewardValue * 1.1 + 6));
    } else {
      title->SetText("");
      // The type's name is also the key of its text and the name of its sprite, so a new reward
      // type needs both under that name.
      desc->SetText(GetLocalStr("TOOLTIP_" + reward->RewardType));
    }
    if (img) {
      img->SetSprite(reward->RewardType == "Rune" ? "Rune" : reward->RewardType);
      img->SetActive(true);
    }
  } else if (const Ref<MasterMonster> monster = entry.As<MasterMonster>()) {
    title->SetText(monster->GetName());
    const std::string turns =
        monster->Turn < 1 ? GetLocalStr("DESC_MONSTER_TURN_0") : FormatLocal("DESC_MONSTER_TURN", monster->Turn);
    desc->SetText(turns + "\n" + monster->GetAllSkillName());
    if (texture) {
      ClientUtil::LoadTexture("CharImg/" + monster->Img, texture);
      // At its own size, but never taller than the box was wide.
      if (const Ref<Texture>& picture = texture->GetTexture()) {
        Vec2 size{static_cast<float>(picture->Width()), static_cast<float>(picture->Height())};
        // Both sides shrink by the same factor, which keeps the proportions: with a limit of 200,
        // a picture of 300 by 400 becomes 150 by 200, and one of 100 by 120 stays as it is.
        if (size.y > originTextureSize.y) size = size * (originTextureSize.y / size.y);
        texture->SetSize(size);
      }
      texture->SetActive(true);
    }
  }
}

// Cards are matched by master ID, so one copy is enough whatever its level. Without a user the
// card counts as not owned. The bracketed codes colour the text green or red, and "[-]" ends the
// colour.
std::string DescBoxManager::OwnershipMark(const Ref<MasterCard>& card) const {
  const bool owned =
      user && user->allCards.Any([&](const Ref<CardInfo>& held) { return held->MasterCardID == card->ID; });
  return owned ? "[00CC00][" + GetLocalStr("KINGDOMSHOP_TOOLTIP_HAVE") + "][-]"
               : "[FF1212][" + GetLocalStr("LABEL_NOT_HAVE") + "][-]";
}

std::string DescBoxManager::GetCardName(const Ref<MasterCard>& card) const {
  return Format("{0} [{1}]{2}", card->GetName(), GetTierColorHTML(card->Tier), OwnershipMark(card));
}

std::string DescBoxManager::GetDesc(const Ref<MasterCard>& card) const {
  // "Wild" occurs both as a job and as an element, and the suffix keeps their two text keys apart.
  const std::string job = card->Job == "Wild" ? "Wild_Job" : card->Job;
  const std::string element = card->Element == "Wild" ? "Wild_Element" : card->Element;
  std::string skills;
  for (const Ref<MasterSkill>& skill : card->GetSkills()) {
    if (!skill || skill->ID <= 0) continue;
    // The line break depends on the text gathered so far and not on the position, so skipped
    // skills leave no blank line. Each skill is described at its highest level, not at one the
    // player has reached.
    skills += Format("{0}{1} : {2}", skills.empty() ? "" : "\n", skill->GetName(), skill->GetDesc(skill->MaxLv));
  }
  return Format("[{0}]{1} ({2}, {3}, {4})[-]{5}\n{6}", GetTierColorHTML(card->Tier), card->GetName(),
                card->GetTierString(), GetLocalStr("SCNDT_" + job), GetLocalStr("SCNDT_" + element),
                OwnershipMark(card), skills);
}

// Has to run before the setters, or it would hide again what they have shown.
void DungeonDetailInfo::OnCreate() {
  for (const Handle<Node>& group : {basicRoot, threeStarRoot, firstClearRoot, cardPieceRoot, runeDropRoot}) {
    if (group) group->SetActive(false);
  }
  for (const Handle<UIList>& list : {clearRewards, dailyFirstClearRewards}) {
    if (list) list->SetActive(false);
  }
  if (basicRewardDesc) basicRewardDesc->SetActive(false);
}

// Takes a missing group too. The layout comes after the switch, so that the new group gets its
// place in the grid.
void DungeonDetailInfo::Show(const Handle<Node>& group) {
  if (group) group->SetActive(true);
  rewardGrid->RepositionLater();
}

void DungeonDetailInfo::SetBasicReward(int cardExp, int gold) {
  cardExpLabel->SetText(std::to_string(cardExp));
  goldLabel->SetText(std::to_string(gold));
  Show(basicRoot);
}

void DungeonDetailInfo::SetBasicRewardDesc(const std::string& text) {
  if (!basicRewardDesc) return;
  basicRewardDesc->SetActive(true);
  basicRewardDesc->SetText(text);
}

void DungeonDetailInfo::SetClearRewards(const List<Ref<GeneralReward>>& rewards) {
  if (!clearRewards) return;
  clearRewards->SetActive(true);
  clearRewards->Apply(rewards);
  rewardGrid->RepositionLater();
}

void DungeonDetailInfo::SetDailyFirstClearRewards(const List<Ref<GeneralReward>>& rewards, bool acquired) {
  if (!dailyFirstClearRewards) return;
  dailyFirstClearRewards->SetActive(true);
  dailyFirstClearRewards->Apply(rewards);
  // The rows are marked after Apply has filled the list, and they share one state: the daily
  // rewards are taken together or not at all.
  for (const Handle<UIListItemReward>& row : dailyFirstClearRewards->GetAllItems<UIListItemReward>())
    row->Acquired(acquired);
  rewardGrid->RepositionLater();
}

// The card may be null only if neither the picture nor its shadow is set, as both read its image.
void DungeonDetailInfo::SetCardPieceReward(const Ref<MasterCard>& card, int minimum, int maximum) {
  if (!cardPieceRoot) return;
  if (cardPieceImg) {
    CardCharacterImageHelper::ApplyCardImage(cardPieceImg, card->Img, true);
    cardPieceImg->GetNode()->SetLocalScale(card->ImageScale);
  }
  if (cardPieceShadow) CardCharacterImageHelper::ApplyCardImage(cardPieceShadow, card->Img, false);
  if (cardPieceCnt) cardPieceCnt->SetText(Format("{0}~{1}", minimum, maximum));
  Show(cardPieceRoot);
}

void DungeonDetailInfo::SetThreeStarReward(const Ref<GeneralReward>& reward, bool acquired) {
  // Without a reward the box keeps its content, but the group is shown all the same.
  if (reward) {
    threeStarReward->SetBox(reward);
    threeStarReward->Acquired(acquired);
  }
  Show(threeStarRoot);
}

void DungeonDetailInfo::SetFirstClearReward(const Ref<GeneralReward>& reward, bool acquired) {
  if (!firstClearReward) return;
  firstClearReward->SetBox(reward);
  firstClearReward->Acquired(acquired);
  Show(firstClearRoot);
}

void DungeonDetailInfo::SetDropItem(const Ref<GeneralReward>& reward, int minimum, int maximum) {
  if (!dropItem) return;
  dropItem->SetBox(reward);
  if (dropItemCnt) dropItemCnt->SetText(Format("{0}~{1}", minimum, maximum));
  Show(dropItemRoot);
}

void DungeonDetailInfo::SetRuneDropLevel(double runeLevelStandard, int maxLevel) {
  runeDropRoot->SetActive(true);
  runeDropLevel->SetText(GetRuneDropLevelStr(runeLevelStandard, maxLevel));
}

// Turns the standard level into a range and stretches it to real rune levels. For a standard of
// 40, a cap of 60 and runes at 30, 35, 40 and 45, the bounds are 33 and 43. The closest runes are
// 35 and 45, and the result is 33 to 45.
std::string DungeonDetailInfo::GetRuneDropLevelStr(double runeLevelStandard, int maxLevel) {
  const auto& runes = MasterTable::Instance().MasterRune;
  List<Ref<MasterRune>> candidates = runes.Where(
      [](const Ref<MasterRune>& rune) { return rune->Enabled && !rune->IsArtificialRune() && !rune->IsExpRune(); });
  candidates.SortBy(&MasterRune::ReqLv);
  int highestLevel = 0;
  // Counts the runes left out of the candidates too, since this is only a ceiling: a maxLevel of
  // 99 with runes up to 60 caps the range at 60.
  for (const Ref<MasterRune>& rune : runes) highestLevel = std::max(highestLevel, rune->ReqLv);
  const double top = std::min(maxLevel, highestLevel);
  const double low = std::max(1.0, 0.9 * runeLevelStandard - 3);
  const double high = std::min(top, runeLevelStandard + 3);

  // Ties go to the smaller level below and to the larger above.
  const auto closest = [&](double target, bool preferLarger) {
    Ref<MasterRune> best;
    double bestDistance = std::numeric_limits<double>::max();
    for (const Ref<MasterRune>& rune : candidates) {
      const double distance = std::abs(rune->ReqLv - target);
      // A tie counts only between different levels. For a target of 33 with runes at 30 and 36,
      // the lower bound takes 30 and an upper bound would take 36.
      const bool tieWins = distance == bestDistance && best && rune->ReqLv != best->ReqLv &&
                           (preferLarger ? rune->ReqLv > best->ReqLv : rune->ReqLv < best->ReqLv);
      if (distance < bestDistance || tieWins) {
        best = rune;
        bestDistance = distance;
      }
    }
    return best;
  };
  const Ref<MasterRune> lowRune = closest(low, false);
  const Ref<MasterRune> highRune = closest(high, true);
  // The nearest rune can widen the range but never narrow it, hence the smaller value here and the
  // larger for the upper end. With no candidates the rounded bounds stand alone.
  const double from = lowRune ? std::min<double>(lowRune->ReqLv, RoundHalfAway(low)) : RoundHalfAway(low);
  const double to = highRune ? std::max<double>(highRune->ReqLv, RoundHalfAway(high)) : RoundHalfAway(high);
  return FormatLocal("LEVEL_RANGE", from, to);
}

void DungeonDetailInfo::SetMonsterInfo(const Ref<UserInfo>& user, const List<Ref<MasterMonster>>& monsters) {
  // An empty list has no first entry to show, so monsterInfo is left untouched.
  if (monsters.Empty()) return;
  monsterInfo->Init(user, monsters.Select([](const Ref<MasterMonster>& monster) { return Ref<Object>(monster); }));
}

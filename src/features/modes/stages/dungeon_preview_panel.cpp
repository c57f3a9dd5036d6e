/*
 * Turns stage data into what the preview shows: star looks, texts, pictures and monster figures.
 * The optional parts start hidden and appear when their setter runs. Master rows are sorted, made
 * into MonsterInfo objects and split into a boss and a side list; the other SetMonsters then deals
 * these out and has SetUpSlot dress each slot. Outline colour, sort order and boss scale act on
 * the figures present at the time, so they belong after SetMonsters, which releases the old
 * figures first.
 */
#include "features/modes/stages/dungeon_preview_panel.h"

#include "battle/rules/monsters/monster_info.h"
#include "battle/view/widgets/monster_viewer_base.h"
#include "core/math_util.h"
#include "data/master/master_monster.h"
#include "data/master/master_outpost.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "platform/scene/resources.h"
#include "platform/widgets/panel.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/screen.h"

namespace {

constexpr int kAllStars = 3;
constexpr int kFilledSideSlots = 5;  // slots 1 to 4 always show a monster when the field is filled
// The figures stand in front of the panel that holds them, the nearer ones (lower z) in front, their shadows behind.
constexpr int kMonsterSortBase = 8;
constexpr int kShadowSort = 1;

int PanelOrder(const Component& slot) {
  const Handle<Panel> panel = slot.GetInParents<Panel>();
  return panel ? panel->sortingOrder : 0;
}

// The depth is cut to a whole number. In a panel of order 10, SetUpSlot passes a base of 18, so a
// figure at z 3 sorts at 15, in front of its shadow at 11. Depths of 3.2 and 3.8 give the same
// order.
int SortFor(const Handle<MonsterViewerBase>& slot, int base) {
  return base - static_cast<int>(slot->GetNode()->LocalPosition().z);
}

}  // namespace

void DungeonStar::Apply(const Ref<UserInfo>& user, const std::string& mod, int modID, int turnToStar) {
  const int starCount = user->GetModStarRecord(mod, modID);
  const int bestTurns = user->GetModClearRecord(mod, modID);
  for (int index = 0; index < stars.Count(); ++index) {
    // Three stars switch the whole row to look 2. Below that, a record of 2 gives the looks 1, 1,
    // 0.
    const int look = starCount == kAllStars ? 2 : index < starCount ? 1 : 0;
    stars[index]->SetSprite(starTextureNames[look]);
  }
  const List<std::string> texts = MasterOutpostDungeon::GetTurnText(starCount, bestTurns, turnToStar);
  // GetOr instead of a plain index: a label without a matching text must not read past the end of
  // the list.
  for (int index = 0; index < turns.Count(); ++index) turns[index]->SetText(texts.GetOr(index));
}

void DungeonPreviewPanel::OnCreate() {
  if (stars) stars->SetActive(false);
  if (bestRecord) bestRecord->SetActive(false);
  if (dungeonDetailInfoBtn) dungeonDetailInfoBtn->SetActive(false);
  if (dungeonDetailInfo) dungeonDetailInfo->SetActive(false);
}

void DungeonPreviewPanel::SetDungeonName(const std::string& chapter, const std::string& dungeon) {
  chapterName->SetText(chapter);
  dungeonName->SetText(dungeon);
}

void DungeonPreviewPanel::SetBackground(const std::string& imageName) {
  ClientUtil::LoadTexture("Map/" + imageName, background);
}

void DungeonPreviewPanel::SetStar(const Ref<UserInfo>& user, const std::string& mod, int modID, int turnToStar) {
  if (!stars) return;
  stars->SetActive(true);
  stars->Apply(user, mod, modID, turnToStar);
}

void DungeonPreviewPanel::SetBestScore(int64_t score, const std::string& key) {
  if (!bestRecord) return;
  bestRecord->SetActive(true);
  // A score of 0 or less means no record, and puts -- into the same localised text.
  bestRecord->SetText(score > 0 ? FormatLocal(key, score) : FormatLocal(key, "--"));
}

void DungeonPreviewPanel::ShowDungeonDetailInfo() {
  if (dungeonDetailInfoBtn) dungeonDetailInfoBtn->SetActive(true);
  if (dungeonDetailInfo) dungeonDetailInfo->SetActive(true);
}

void DungeonPreviewPanel::SetUpSlot(const Handle<MonsterViewerBase>& slot, const Ref<MonsterInfo>& monster,
                                    const std::string& sortingLayerName) {
  slot->SetMonsterInfo(monster);
  slot->ShowOutline();
  // Read only after SetMonsterInfo, which is given the monster first. A slot without a figure gets
  // no pose, and its sort orders stay as they were.
  const Handle<SpriteAnimation> figure = slot->animViewer;
  if (!figure) return;
  figure->PlayIdle("stand");
  figure->SetSort(SortFor(slot, PanelOrder(*slot) + kMonsterSortBase), sortingLayerName);
  // Out of step with one another.
  if (const auto clip = figure->GetCurAnimState()) clip->SetSpeed(static_cast<float>(0.9 + 0.2 * Util::RandomUnit()));
  if (slot->shadow) slot->shadow->sortingOrder = PanelOrder(*slot) + kShadowSort;
}

void DungeonPreviewPanel::SetMonsters(List<Ref<MonsterInfo>>& miList, Ref<MonsterInfo> centerMi, bool clearedBefore,
                                      bool fillField, const std::string& overrideElement, bool centerOnlyBoss,
                                      const std::string& sortingLayerName) {
  for (const Handle<MonsterViewerBase>& slot : monsters) slot->ReleaseFigure();
  // Without a centre, a list of A, B, C sends C to the centre and leaves A and B for the sides.
  // With centerOnlyBoss the centre slot is hidden instead and the list stays whole.
  if (!centerMi && !centerOnlyBoss && !miList.Empty()) centerMi = miList.RemoveAt(miList.Count() - 1);
  if (centerMi) {
    SetUpSlot(monsters[0], centerMi, sortingLayerName);
    monsters[0]->SetActive(true);
  } else {
    monsters[0]->SetActive(false);
  }
  const int count = miList.Count();
  int placed = 0;
  for (int slot = 1; slot < monsters.Count(); ++slot) {
    // With fillField, two monsters go to slots 1 to 4 as 0, 1, 0, 1 and slot 5 is hidden; six
    // monsters take slots 1 to 6. An empty list hides all the side slots, which also keeps the
    // remainder below from dividing by zero.
    const bool shows = count > 0 && ((fillField && slot < kFilledSideSlots) || slot <= count);
    if (!shows) {
      monsters[slot]->SetActive(false);
      continue;
    }
    SetUpSlot(monsters[slot], miList[placed % count], sortingLayerName);
    placed += 1;
  }
}

void DungeonPreviewPanel::SetMonsters(const List<Ref<MasterMonster>>& monsterListInDungeon,
                                      const Ref<MasterMonster>& boss, bool clearedBefore, bool fillField,
                                      const std::string& overrideElement, bool centerOnlyBoss,
                                      const std::string& sortingLayerName) {
  List<Ref<MasterMonster>> rows = monsterListInDungeon;
  rows.SortBy(&MasterMonster::HPPerLevel);  // stable
  // Stays unset for an empty name, Random, Original or a name that maps to None; the monsters then
  // keep the element that Generate gave them.
  std::optional<CardAttribute> element;
  if (!overrideElement.empty() && overrideElement != "Random" && overrideElement != "Original") {
    const auto atb = static_cast<CardAttribute>(Util::GetAtb(overrideElement));
    if (atb != CardAttribute::None) element = atb;
  }
  List<Ref<MonsterInfo>> side;
  Ref<MonsterInfo> centre;
  for (const Ref<MasterMonster>& row : rows) {
    const auto monster = New<MonsterInfo>();
    monster->Generate(nullptr, row->ID, 1, 1);
    if (element) monster->atb = *element;
    // Matched by ID, not by object. A boss that is not among the rows leaves the centre empty, and
    // the other overload then moves up the last side monster, the one with the highest HPPerLevel,
    // unless centerOnlyBoss is set.
    if (boss && row->ID == boss->ID) {
      centre = monster;
    } else {
      side.Add(monster);
    }
  }
  SetMonsters(side, centre, false, fillField, overrideElement, centerOnlyBoss, sortingLayerName);
}

void DungeonPreviewPanel::SetMonsterOutlineColor(Color color) {
  for (const Handle<MonsterViewerBase>& slot : monsters) {
    if (slot->animViewer) slot->animViewer->ShowOutline(color);
  }
}

// The given order is the whole base: neither the panel's order nor kMonsterSortBase is added, so
// 20 puts a figure at z 3 at 17. The shadows keep the order from SetUpSlot.
void DungeonPreviewPanel::SetMonSortOrder(int sortOrder, const std::string& layerName) {
  for (const Handle<MonsterViewerBase>& slot : monsters) {
    if (slot->animViewer) slot->animViewer->SetSort(SortFor(slot, sortOrder), layerName);
  }
}

void DungeonPreviewPanel::ShowBossEffect(bool show, const std::string& effectName) {
  if (!show || effectName.empty()) {
    // Only hidden, so that a later call with the same name can show it again without spawning.
    if (createdEff) createdEff->SetActive(false);
    return;
  }
  if (createdEff && createdEff->Name() == effectName) return createdEff->SetActive(true);
  // The handle is emptied as the old effect is destroyed, so a failed spawn below leaves no handle
  // to a dead node.
  if (createdEff) Destroy(std::exchange(createdEff, nullptr));
  const Handle<Node> effect = Resources::Spawn(effectName, monsters[0]);
  if (!effect) return;
  // The reuse test above compares this name with the one asked for, so it has to be exactly
  // effectName.
  effect->SetName(effectName);
  createdEff = effect;
}

void DungeonPreviewPanel::SetBossScale(float factor) {
  if (factor <= 0 || !monsters[0]->animViewer) return;
  const Handle<Node> figure = monsters[0]->animViewer->GetNode();
  // Works on the present scale, so calls add up: 1.5 twice gives 2.25 times the size.
  figure->SetLocalScale(figure->LocalScale() * factor);
}

void DungeonPreviewPanel::SetRedTheme() {
  constexpr Color kRed{1, 0.66f, 0.66f, 1};
  chapterName->applyGradient = dungeonName->applyGradient = true;
  background->SetColor(kRed);
  if (bgframeTop) bgframeTop->SetColor(kRed);
  if (bgframeBottom) bgframeBottom->SetColor(kRed);
}

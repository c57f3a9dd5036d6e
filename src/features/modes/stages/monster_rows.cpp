/*
 * Binds a monster to its list row: one kind of row sets its viewer's figure standing, the other
 * rebuilds the figure and switches on its battle bars and marks.
 */
#include "features/modes/stages/monster_rows.h"

#include "battle/rules/monsters/monster_info.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/monster_viewer_base.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"

namespace {

constexpr int kStandingSort = 100;

}  // namespace

void UIListItemMonster::Apply(const Ref<MonsterInfo>& monster) {
  UIListItem::Apply(monster);
  mv->SetMonsterInfo(monster);
  mv->ShowOutline();
  const Handle<SpriteAnimation> figure = mv->animViewer;
  // A viewer without a figure still keeps its monster and outline; only the animation and the
  // order are skipped.
  if (!figure) return;
  figure->PlayAnimation("stand");
  figure->SetSort(kStandingSort);
}

void UILIstItemMonsterDetail::Apply(const Ref<MonsterInfo>& monster) {
  UIListItem::Apply(monster);
  // A row used again gives its last figure back to the pool before it makes the next.
  mv->ReleaseFigure();
  mv->SetMonsterInfo(monster);
  mv->Initialize({}, true);
  mv->UpdateTaunt(false, 0.2f);
  mv->ShowAction(true);
  mv->hpBar->SetActive(true);
  mv->attackTimeBar->SetActive(true);
  mv->IconGrid->SetActive(true);
}

void UILIstItemMonsterDetail::SetSort(int lowestOrder, const std::string& layerName) {
  // The order is not remembered here, so it must be given again once Apply has replaced the
  // figure.
  if (mv->animViewer) mv->animViewer->SetSort(lowestOrder, layerName);
}

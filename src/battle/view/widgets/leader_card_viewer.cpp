/*
 * Shows a card's skills as a list of boxes placed above the card. The boxes are filled from a
 * preview copy of the battle, then the list is faded in or shown at once, and finally positioned
 * by how many boxes are visible.
 */
#include "battle/view/widgets/leader_card_viewer.h"

#include "battle/view/widgets/widget_support.h"
#include "ui/widgets/cards/skill_box.h"

void InBattleLeaderCardViewer::ApplySkillBox(const Ref<CardInfoInBattle>& card, GameMaster& master,
                                             const List<Ref<Skill>>& skills, bool comboChanged, bool showLeaderEff) {
  const List<Ref<MasterSkill>> learnt = card->GetSkills();
  // Boxes are reused between cards: missing ones are added here, surplus ones are hidden below.
  while (skillBoxes.Count() < learnt.Count()) {
    const Handle<SkillBox> box = ShowCopy(skillBoxTemplate, grid);
    box->GetNode()->SetName(Format("Skill{0}", skillBoxes.Count()));
    skillBoxes.Add(box);
  }
  // Asking which skills would fire takes ids and draws.
  const Ref<GameMaster> preview = New<GameMaster>();
  preview->battleStatus = master.battleStatus->PreviewCopy();
  const List<Ref<Skill>> active = preview->GetActivatableSkills(preview->battleStatus->field.IndexOf(card->ID));
  const Ref<CardInfoInBattle> shown = Clone(card);
  for (int index = 0; index < skillBoxes.Count(); ++index) {
    const Handle<SkillBox> box = skillBoxes[index];
    box->SetActive(index < learnt.Count());
    if (!box->IsActive()) continue;
    box->Apply(*preview, shown, index, skills, preview->battleStatus->ComfortRatio);
    const bool leads = active.Any(
        [&](const Ref<Skill>& skill) { return skill->masterSkillID == learnt[index]->ID && skill->LeaderSkill; });
    // After a combo change the effect waits as long as the fade-in does.
    if (showLeaderEff && leads) box->AddLeaderSkillEff(leaderEff, comboChanged ? alphaTweener->delay : 0);
  }
}

void InBattleLeaderCardViewer::Apply(const Ref<CardInfoInBattle>& card, GameMaster& master,
                                     const List<Ref<Skill>>& skills, const Handle<Node>& cardTransform,
                                     bool comboChanged, bool showLeaderEff) {
  // Comes first because the count of active boxes below depends on it.
  ApplySkillBox(card, master, skills, comboChanged, showLeaderEff);
  bannedCardBox->SetActive(card->IsBanned);
  alphaRoot->SetAlpha(comboChanged ? 0 : 1);
  // Without a combo change the tween is switched off, so that it cannot alter the full alpha just
  // set.
  comboChanged ? alphaTweener->Replay() : alphaTweener->SetEnabled(false);

  const int boxes = skillBoxes.Where([](const Handle<SkillBox>& box) { return box->IsActive(); }).Count();
  // Three boxes for a card on the field put the list at 80 instead of 120; the same card elsewhere
  // keeps 120.
  const bool crowded = boxes > 2 && master.battleStatus->field.Contains(card->ID);
  const Handle<Node> list = grid->GetNode();
  // The layout is updated before the list is placed and kept inside, so both work with the current
  // boxes.
  grid->UpdateLayout();
  list->SetWorldPosition(cardTransform->WorldPosition());
  list->SetLocalY(list->LocalPosition().y + (crowded ? 80 : 120));
  alphaRoot->KeepInside(list);
  ci = card;
}

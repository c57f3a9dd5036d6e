/*
 * Gathers the skill and item descriptions of the active monsters into one scrolling text, and
 * shifts each monster's own texts by as much as that list is dragged. Apply writes the text and
 * forgets the last position; OnFrame then holds the drag within bounds and passes a real move or a
 * changed monster count to UpdateMonsterInfoPos. Both work on ShownMonsters, which is empty until
 * the board is set.
 */
#include "battle/view/widgets/monster_skill_view.h"

#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/widget_support.h"

namespace {

void AddSkillLines(const MonsterInfo& monster, List<std::string>& lines) {
  const auto add = [&](const std::string& color, const std::string& name, const std::string& desc) {
    // Lines are compared whole, colour tag included, so two monsters with the same skill text give
    // one line.
    const std::string line = WithColorTag(color, "[" + name + "]") + " " + desc;
    if (!lines.Contains(line)) lines.Add(line);
  };
  for (const Ref<MasterMonsterSkill> skill : monster.GetSkills()) {
    if (skill->ShowOnScoutInfo) add(skill->Color, skill->GetName(nullptr), skill->GetDesc());
  }
  for (const Ref<MonsterSkill> skill : monster.GetAllSkills()) {
    if (!skill->Desc.empty()) add("FF0000", skill->GetName(), skill->GetDesc());
  }
  for (const Ref<MonsterItemInfo> item : monster.MonsterItems) {
    const Ref<MasterMonsterItem> row = item->GetMasterData();
    if (row && !row->Desc.empty()) add("FF0000", row->GetName(), row->GetDesc());
  }
}

}  // namespace

List<Handle<MonsterViewer>> MonsterSkillView::ShownMonsters() const {
  // Until the board is handed its battle there is no board to ask, and no monster on it.
  if (!gv) return {};
  return gv->MonsterViews().Where([](const Handle<MonsterViewer>& view) { return view && view->IsActive(); });
}

void MonsterSkillView::Apply(bool initPos) {
  List<std::string> lines;
  for (const Handle<MonsterViewer> view : ShownMonsters()) AddSkillLines(*view->Monster(), lines);
  if (initPos) {
    scrollView->SetLocalY(DEFAULT_POS_Y);
  } else {
    UpdateMonsterInfoPos();
  }
  info->SetText(lines.Empty() ? ClientUtil::GetLocalStr("LABEL_MONSTER_SKILL_VIEWER_NO_SKILL")
                              : Text::Join(lines, "\n"));
  info->maxWidth = background->Width() - 36;
  background->SetActive(true);
  // With no last position, the next OnFrame counts as a move and places the texts again from where
  // the list then stands.
  prevPosY.reset();
}

// A move of the list is held between its rest and its own height, and pushes the monsters' texts along.
void MonsterSkillView::OnFrame() {
  if (!gv) return;
  bool moved = false;
  if (const float y = scrollView->LocalPosition().y; y != prevPosY) {
    if (y < -background->Height()) {
      scrollView->SetLocalY(-background->Height());
    } else if (y > DEFAULT_POS_Y) {
      scrollView->SetLocalY(DEFAULT_POS_Y);
    }
    // A drag past a limit is put back first: with the list already at -38, a pull to 0 ends at -38
    // again and moves nothing.
    if (const float held = scrollView->LocalPosition().y; held != prevPosY) {
      prevPosY = held;
      moved = true;
    }
  }
  const int count = gv->MonsterViews().Count();
  if (count != prevMonsterViewerCount) {
    prevMonsterViewerCount = count;
    UpdateMonsterInfoPos();
  } else if (moved) {
    UpdateMonsterInfoPos();
  }
}

void MonsterSkillView::UpdateMonsterInfoPos() {
  const float offset = prevPosY.value_or(DEFAULT_POS_Y) - DEFAULT_POS_Y;
  for (const Handle<MonsterViewer> view : ShownMonsters()) {
    // A monster that backed off stands at 27, which is taken off: a list at -138 gives an offset
    // of -100, and this monster gets -127. A taunting one has a negative y and loses nothing.
    const float backedOff = std::max(view->moveForTaunt->LocalPosition().y, 0.f);
    view->moveForMonsterSkillViewer->SetLocalPosition({0, offset - backedOff, 0});
  }
}

void MonsterSkillView::ShowMaxHp(bool isShow) {
  for (const Handle<MonsterViewer> view : ShownMonsters()) view->hpBar->ShowIndicateMax(isShow);
}

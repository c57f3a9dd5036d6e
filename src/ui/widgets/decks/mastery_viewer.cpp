/*
 * Shows masteries from the rows of MasterTable's MasterMastery, found by the enum name of a
 * mastery's index. The same name plus "_BG" picks the background sprite, so enum, table and atlas
 * have to agree on it. A single viewer draws its icon and step, and the line of viewers hands each
 * one its index and level.
 */
#include "ui/widgets/decks/mastery_viewer.h"

#include "base/format.h"
#include "core/services/textures.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_table.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

namespace {

constexpr char kAtlas[] = "MasteryAtlas";

List<Ref<MasterCardCombination>> LevelsOf(const std::string& type) {
  List<Ref<MasterCardCombination>> rows;
  for (const auto& row : MasterTable::Instance().MasterMastery) {
    if (row->Type == type) rows.Add(row);
  }
  return rows;
}

}  // namespace

// The step is the place of the level's value among the distinct values, in table order. Values 0,
// 0.1, 0.1, 0.2 for levels 0 to 3 give steps 0, 1, 1, 2.
int MasteryViewer::EffectStep(int typeIndex, int level) {
  const List<Ref<MasterCardCombination>> rows = LevelsOf(EnumName(static_cast<MasteryType>(typeIndex)));
  const auto shown = rows.Find([&](const auto& row) { return row->Level == level; });
  if (!shown) return -1;
  List<double> values;
  for (const auto& row : rows) {
    if (!values.Contains(row->Value)) values.Add(row->Value);
  }
  return values.IndexOf(shown->Value);
}

void MasteryViewer::Apply(int typeIndex, int level) {
  const std::string type = EnumName(static_cast<MasteryType>(typeIndex));
  ClientUtil::SetTexture(background, kAtlas, type + "_BG");
  const auto shown = LevelsOf(type).Find([&](const auto& row) { return row->Level == level; });
  icon->SetActive(shown != nullptr);
  if (shown) ClientUtil::SetTexture(icon, kAtlas, shown->GetSpriteName());
  const int step = EffectStep(typeIndex, level);
  levelText->SetText(step < 0 ? "" : ToText(step));
}

// The shorter of the two lists sets the end; viewers beyond it keep their look.
void AllMasteryViewer::Apply(const List<int>& levels) {
  for (int i = 0; i < levels.Count() && i < viewers.Count(); ++i) viewers[i]->Apply(i, levels[i]);
}

void AllMasteryViewer::ShowMasteryLevel(bool show) {
  for (const auto& viewer : viewers) viewer->levelText->SetActive(show);
}

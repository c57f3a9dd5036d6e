#pragma once

#include "ui/framework/lists/ui_list.h"

class MonsterViewer;
class MonsterViewerBase;
struct MonsterInfo;

// A row that shows a monster as its figure, standing.
class UIListItemMonster : public UIListItem<Ref<MonsterInfo>> {
 public:
  Handle<MonsterViewerBase> mv;

  using UIListItem::Apply;
  void Apply(const Ref<MonsterInfo>& monster) override;
};

// A row that shows a monster as it stands in battle: its figure with the health and attack-time bars and its marks.
class UILIstItemMonsterDetail : public UIListItem<Ref<MonsterInfo>> {
 public:
  Handle<MonsterViewer> mv;

  using UIListItem::Apply;
  void Apply(const Ref<MonsterInfo>& monster) override;
  // Of the figure's drawing, from its lowest part up; an empty layer keeps the present one.
  void SetSort(int lowestOrder, const std::string& layerName);
};

/*
 * Fills a preview panel for one event dungeon, using a single monster list for both the panel and
 * its details.
 */
#include "features/meta/events/event_dungeon_preview.h"

#include "data/master/master_dungeon_event.h"
#include "data/player/user_info.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/dungeon_preview_panel.h"

Handle<DungeonDetailInfo> PreviewEventDungeon(DungeonPreviewPanel& panel, const MasterDungeonEvent& event,
                                              const MasterDungeonEventDungeon& dungeon, const Ref<UserInfo>& user) {
  panel.SetDungeonName(event.GetName(), "");
  panel.SetBackground(dungeon.Img);
  const List<Ref<MasterMonster>> monsters = dungeon.GetMonsterList();
  panel.SetMonsters(monsters, nullptr, true, true, "", false, "");
  panel.ShowDungeonDetailInfo();
  // Read after the details are shown; a panel without them still gets its name, background and
  // monsters, and the caller gets an empty handle.
  const Handle<DungeonDetailInfo> details = panel.dungeonDetailInfo;
  if (details) details->SetMonsterInfo(user, monsters);
  return details;
}

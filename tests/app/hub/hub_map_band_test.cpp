#include "app/hub/hub_fixture.h"
#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/shortcuts.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "base/json.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_token.h"
#include "features/meta/events/event_buttons.h"
#include "features/modes/arena/enter_arena_popup.h"
#include "features/modes/rank/rank_reward_popup.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
#include "ui/framework/gestures/draggable_target.h"

// The hub's columns of round buttons stand at the screen's sides over the map, and the map is dragged under them: its
// places' words stay in the band between the columns wherever the map is dragged, with a veteran's guild, buttons,
// shortcuts, every event's character and every word at its longest, at each size. Dragged to its north and south ends
// and to its sides, no name, time or notice of the map lies under a button of either column.
TEST_F(HubTest, ThePlacesWordsStayBetweenTheSideColumnsWhereverTheMapIsDragged) {
  // A member, so the guild's own token stands with its name: fourteen of the widest letter, cut at the longest the
  // token shows.
  const std::string guild = R"({"objectId": "g1", "Name": "WWWWWWWWWWWWWW", "Mark": 100010001, "Level": 1, "Members": [
      {"objectId": "m1", "Role": "Master", "Owner": {"objectId": "ME", "Nickname": "Rowan#0001"}}]})";
  user->GuildInfo = Util::RecordFrom<GuildInfo>(ParseJson(Text::Replace(guild, "ME", user->objectId)));
  hub->Send(EPopupMsg::NewUserInfoReceived);
  engine->StepFor(5);  // the map's camera glides in on entry and the guild's token flies in
  for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>(Search::WithInactive)) {
    if (!token->GetNode()->IsInside(WorldMap::Instance->modRoot)) continue;
    if (token.As<RankToken>() && !token->GetNode()->IsActive()) continue;  // one of the challenges' two at a time
    token->GetNode()->SetActive(true);
    if (const Handle<Node> title = token->GetNode()->Find("title")) {
      title->SetActive(true);
      if (token.As<ArenaToken>()) title->Get<Label>()->SetText(ClientUtil::GetLocalStr("TITLE_LEGEND_ARENA"));
    }
    if (const Handle<Node> timer = token->GetNode()->FindDeep("timer")) {
      timer->SetActive(true);
      timer->Get<Label>()->SetText("12d 23h");
    }
    if (const Handle<Node> notice = token->GetNode()->FindDeep("notiLabel"); notice && notice->IsActiveInScene()) {
      notice->Get<Label>()->SetText(ClientUtil::GetLocalStr("PVP_PORTAL_NOTI_DESC") + "\n12d 23h");
    }
  }
  // A guild battle runs: the guild's balloon, with its widest time, stands between the columns too.
  const Handle<GuildToken> own = Scenes::Find<GuildToken>();
  ASSERT_TRUE(own);
  own->guildBattleInfoLabel->GetNode()->SetActive(true);
  own->guildBattleInfoLabel->SetText(ClientUtil::GetLocalStr("Label_GuildBattle_Playing", false, "23:58:58"));
  // Every event's character on the shore; the winter's two that share a place show one at a time.
  for (const Handle<WorldMapNPC>& npc : Scenes::FindAll<WorldMapNPC>(Search::WithInactive)) {
    if (npc->GetNode()->Name() != "WinterMural") npc->GetNode()->SetActive(true);
  }
  const Handle<WorldMapShortcut> shortcuts = Scenes::Find<WorldMapShortcut>();
  ASSERT_TRUE(shortcuts);
  for (const Handle<Node>& entry : shortcuts->grid->GetNode()->Children()) entry->SetActive(true);
  shortcuts->UpdateScrollView();
  // Every event button, its caption at the longest that its room takes.
  for (const Handle<Node>& button : hub->leftTopBtnGrid->GetNode()->Children()) {
    button->SetActive(true);
    for (const Handle<Label>& caption : button->GetAllInChildren<Label>()) {
      if (caption->GetNode()->Name().ends_with("BtnText")) caption->SetText("Welcome gifts");
    }
  }
  hub->eventAttendance->GetNode()->SetActive(false);
  hub->leftTopBtnGrid->Reposition();
  engine->StepFrames(3);

  const Handle<DraggableTarget> rig = WorldMap::Instance->cameraDraggableTarget;
  const Vec3 opening = rig->GetNode()->LocalPosition();
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    rig->InitSetting();
    engine->StepFrames(3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const DraggableTarget::Settings& bounds = *rig->currentSetting;
    constexpr int kSteps = 8;
    for (const float x : {bounds.Left(), opening.x, bounds.Right()}) {
      for (int j = 0; j <= kSteps; ++j) {
        const float y = Lerp(bounds.Bottom(), bounds.Top(), static_cast<float>(j) / kSteps);
        rig->GetNode()->SetLocalPosition({x, y, opening.z});
        engine->StepFrames(2);
        const WordsUnderTheColumns seen = WordsUnderTheSideColumns(*frontEnd, *hub);
        const std::string where = size + ", the map at " + std::to_string(x) + " " + std::to_string(y);
        ASSERT_GE(seen.buttons, 12) << where;
        EXPECT_GE(seen.words, 8) << where;
        EXPECT_EQ(seen.covered, List<std::string>{}) << where;
      }
    }
  }
  rig->GetNode()->SetLocalPosition({opening.x, rig->currentSetting->Bottom(), opening.z});
  Shot("hub-map-south-veteran");
  rig->GetNode()->SetLocalPosition({opening.x, rig->currentSetting->Top(), opening.z});
  Shot("hub-map-north-veteran");
  rig->GetNode()->SetLocalPosition(opening);
}

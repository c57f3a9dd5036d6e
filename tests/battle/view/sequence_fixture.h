#pragma once

#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/routine_time.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "dev/campaign_trial.h"
#include "platform/scene/clock.h"
#include "platform/scene/scene.h"
#include "ui/screen_fixture.h"

// The battle screen's board without its message loop: a new player's first campaign battle, a view of each card and
// of each monster of the stage, and the anchors that the sequences move cards between. A test plays one routine at a
// time on the stepped clock; at its end the battle must be as it was, since a sequence only shows it.
class SequenceTest : public ScreenTest {
 protected:
  SequenceTest() {
    master = StartDungeon(MakeNewPlayer(), *MasterTable::Instance().MasterOutpostDungeon[7], 5);
    digest_ = master->battleStatus->Digest();
    const Ref<Scene> scene = Scenes::LoadText(R"(<Scene name="Sequences">
      <UIRoot id="uiRoot" component="GameView" cardPrefab="Battle/Card" monsterPrefab="Battle/Monster"
              soundField="Sound/card_place">
        <Picture id="backGroundImg" size="540 480" pos="0 240"/>
        <Picture id="backGroundPart01" size="540 200" pos="0 100"/>
        <Widget id="bgBlocker" size="540 960"/>
        <Node id="monsterPos" pos="0 200"/>
        <Node id="monsterAttackPos" pos="0 150"/>
        <Node id="attackPos" pos="0 60"/>
        <Node id="fieldPos" pos="0 -100"/>
        <Node id="deckPos" pos="-215 -314"/>
        <Node id="deckInsertPos" pos="-215 -200"/>
        <Node id="usedPos" pos="215 -314"/>
        <Node id="skyPos" pos="0 500"/>
        <Grid id="previewGrid" pos="-215 -250"/>
        <Node id="combinationEffRoot"/>
        <Label id="combinationText"/>
        <Label id="currentTurnText"/>
        <Label id="totalMulText text" component="Count"/>
        <Use template="Battle/Status" id="userInfo"/>
        <Use template="Battle/HeldCardSkills" id="leaderCardViewInBattle" active="false"/>
      </UIRoot></Scene>)");
    view = scene->Find<GameView>();
    view->Open(hub);
    view->master = master;
    view->userInfo->Init(view.As<BattleBoard>());
    view->userInfo->UpdateInfo(master->User());
    for (const Ref<CardInfoInBattle> card : master->User()->cardinfos) {
      const Handle<CardViewer> shown = view->CreateCard(card, true);
      shown->GetNode()->SetParent(view->deckPos, Keep::LocalPose);
      shown->GetNode()->SetLocalPosition({0, 0, 0});
    }
    for (const Ref<MonsterInfo> monster : master->UntreatedMonsters()) view->CreateMonster(Clone(monster));
    engine->StepFrames(3);
  }
  ~SequenceTest() override { EXPECT_EQ(master->battleStatus->Digest(), digest_) << "a sequence changed the battle"; }

  // Seconds of game time until the routine ends, in frames of 10 ms; about `limit` when it does not.
  float Time(Routine routine, float limit = 30) {
    return RoutineSeconds(*view, std::move(routine), limit, [this] { engine->Step(0.01f); });
  }
  // A message played by the routine that the table gives its type, as the message loop finds it.
  float Play(const Ref<GameMessage>& message, float limit = 30) {
    return MessageSeconds(*view, message, limit, [this] { engine->Step(0.01f); });
  }
  static Ref<GameMessage> Message(MessageType type, int param1 = 0, int param2 = 0) {
    return New<GameMessage>(type)->Numbers(param1, param2);
  }
  Handle<CardViewer> Card(int index) { return view->cardMap[master->User()->cardinfos[index]->ID]; }
  int IdOf(const Handle<CardViewer>& card) const { return card->cib()->ID; }
  Handle<MonsterViewer> Monster() { return view->monsterMap.Values().First(); }

  Ref<GameMaster> master;
  Handle<GameView> view;

 private:
  decltype(master->battleStatus->Digest()) digest_{};
};

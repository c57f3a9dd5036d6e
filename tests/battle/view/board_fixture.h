#pragma once

#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "battle/view/widgets/widget_support.h"
#include "dev/campaign_trial.h"
#include "ui/screen_fixture.h"

// Stands for the battle screen, and notes what the widgets ask of it.
class StandInBoard : public Component, public BattleBoard {  // [no-reflect]
 public:
  // Has to be set before widgets use the board. Several calls below compare the engine they are
  // given with this one and add "live" when it is the same, which tells the running battle from a
  // preview.
  Ref<GameMaster> master;
  List<Handle<MonsterViewer>> monsters;
  // One line for each noted call, oldest first. The wording is what a test compares with, so
  // changing a format here changes what tests must expect.
  List<std::string> heard;

  Ref<GameMaster> Master() override { return master; }
  List<Handle<MonsterViewer>> MonsterViews() override { return monsters; }
  Handle<Node> MonsterRow() override { return GetNode(); }
  // The effect is noted and also spawned on the target, so the caller gets a real node back.
  Handle<Node> AddEffect(const std::string& path, const Handle<Node>& target, float, const Handle<Node>&) override {
    heard.Add(path);
    return Resources::Spawn(path, target);
  }
  void AddStringEffect(const std::string& kind, const Handle<Node>&) override { heard.Add(kind); }
  // The value is noted but no number is made, so the caller has to manage with an empty handle.
  Handle<NumEffect> AddNumEffectObj(const Handle<Node>&, int64_t value, int, bool, int) override {
    heard.Add(Format("number {0}", value));
    return nullptr;
  }
  void AddNumEffect(const Handle<Node>&, int64_t value, int, bool, int) override {
    heard.Add(Format("heal {0}", value));
  }
  void ShakeCamera(float) override { heard.Add("shake"); }
  void ShowRecovery(int64_t amount) override { heard.Add(Format("recover {0}", amount)); }
  void SetSwapChances(int count) override { heard.Add(Format("swaps {0}", count)); }
  bool IsInputBlocked() override { return false; }
  // The last parameter is left out of the line: verb "Swap" with 2 and 3 is noted as "Swap 2". The
  // overload that takes a UserAction writes all three.
  void SendUserAction(const std::string& verb, int param1, int) override { heard.Add(Format("{0} {1}", verb, param1)); }
  void CountRaidDamage(int64_t damage) override { heard.Add(Format("raid boss {0}", damage)); }
  void OnEvent(const std::string& evt, int64_t, int64_t, const std::string&) override { heard.Add(evt); }

  // The board's input.
  bool localPlayer = true;
  // Messages stay here unplayed, in the order they came, for a test to look at.
  List<Ref<GameMessage>> queued;
  Handle<UserInfoViewer> userInfo;

  bool IsLocalPlayer() override { return localPlayer; }
  void EnqueueSinglePlayMessage(const Ref<GameMessage>& message) override { queued.Add(message); }
  void PlaySound(const std::string& field) override { heard.Add(field); }
  Handle<UserInfoViewer> GetUserInfo() override { return userInfo; }
  void StopCombiEffect() override { heard.Add("StopCombiEffect"); }
  void ClearLeaderSkillText() override { heard.Add("ClearLeaderSkillText"); }
  void ToggleLeaderCardView(bool show) override { heard.Add(Format("ToggleLeaderCardView {0}", show)); }
  // Two skills shown for the board's own master give "UpdateAppliedSkills 2 live"; for another
  // engine the ending is missing.
  void UpdateAppliedSkills(const List<Ref<Skill>>& skills, Ref<GameMaster> engine, bool, bool) override {
    heard.Add(Format("UpdateAppliedSkills {0}{1}", skills.Count(), engine == master ? " live" : ""));
  }
  void UpdateDefaultSkill(bool, bool) override { heard.Add("UpdateDefaultSkill"); }
  void UpdateLeaderCardView(Ref<CardInfoInBattle>, Ref<GameMaster> engine, const List<Ref<Skill>>&, bool isField,
                            int slot, bool, bool) override {
    heard.Add(
        Format("UpdateLeaderCardView {0} {1}{2}", isField ? "field" : "hand", slot, engine == master ? " live" : ""));
    // One call leaves two lines: for field slot 1 the second is "FieldCard1Pressed", noted through
    // OnEvent like other events.
    OnEvent(Format("{0}{1}Pressed", isField ? "FieldCard" : "HandCard", slot), 0, 0, "");
  }
  void PreviewingRecover(Ref<GameMaster> engine, bool view) override {
    heard.Add(Format("PreviewingRecover {0}{1}", view ? "on" : "off", engine == master ? " live" : ""));
  }
  void ShowCombinationEff(const List<Ref<CardCombinationInfo>>&, const List<Ref<CardCombinationInfo>>&) override {
    heard.Add("ShowCombinationEff");
  }
  // Here the snapshot and not the engine decides about "live", so master must be set by the time
  // this is called.
  void UpdateCombination(CardViewer::StatAniType, double, Ref<BattleSnapShot> shown) override {
    heard.Add(Format("UpdateCombination{0}", shown == master->battleStatus ? " live" : ""));
  }
  void RollbackCombination() override { heard.Add("RollbackCombination"); }
  void SwapPreview(int mover, int target) override { heard.Add(Format("SwapPreview {0} {1}", mover, target)); }
  void PreviewMythCardOnField(int slot) override { heard.Add(Format("PreviewMythCardOnField {0}", slot)); }
  void PreviewMythCardOnHand(int slot) override { heard.Add(Format("PreviewMythCardOnHand {0}", slot)); }
  void DiscardPreview(int slot) override { heard.Add(Format("DiscardPreview {0}", slot)); }
  void CancelPreview(float) override { heard.Add("CancelPreview"); }
  void PreSwap(int hand, int field) override { heard.Add(Format("PreSwap {0} {1}", hand, field)); }
  void PreSwapInField(int a, int b) override { heard.Add(Format("PreSwapInField {0} {1}", a, b)); }
  void PreSwapInHand(int a, int b) override { heard.Add(Format("PreSwapInHand {0} {1}", a, b)); }
  void PreDropMythInField(Handle<CardViewer>, Handle<CardViewer>) override { heard.Add("PreDropMythInField"); }
  void ShowDeckList() override { heard.Add("ShowDeckList"); }
  void ShowUsedCardList() override { heard.Add("ShowUsedCardList"); }
  // The card really moves and nothing is noted, so a test checks this by where the card ends up.
  void MoveCard(Handle<CardViewer> card, Handle<Node> parent, Vec3 position, int depth, float strength,
                Callback finished) override {
    // Position tweens still running would pull the card against the new spring.
    card->OffAllPositionTween();
    card->GetNode()->SetParent(parent);
    // The sorting order changes only on arrival, and an empty callback is allowed. The captures
    // are copies because the spring ends after this call has returned.
    Spring::Move(card, position, strength, [card, depth, finished] {
      card->SetSortingOrder(depth);
      if (finished) finished();
    });
  }
  void GoToDeck(int cardID, int depth, bool toFront) override {
    heard.Add(Format("GoToDeck {0} {1}{2}", cardID, depth, toFront ? " up" : ""));
  }
  void GoToUsed(int cardID, int depth, float, float, float) override {
    heard.Add(Format("GoToUsed {0} {1}", cardID, depth));
  }

  // For the in-battle pop-ups.
  Ref<UserInfo> user;
  List<Ref<UserAction>> actions;  // as sent
  // Empty at first, so no message counts as parallelizable until a test adds its type.
  List<MessageType> besides;      // types that may play beside others
  Map<int, Handle<CardViewer>> cardMap;

  Ref<UserInfo> User() override { return user; }
  void SendUserAction(const Ref<UserAction>& act) override {
    actions.Add(act);
    heard.Add(Format("{0} {1} {2} {3}", act->Action, act->Param1, act->Param2, act->Param3));
  }
  // The start and the end are noted 0.15 seconds apart. Messages played one after the other give
  // "play" and "played" in turn, while overlapping ones show two "play" lines before the first
  // "played".
  Routine HandleMessage(Ref<GameMessage> message) override {
    heard.Add("play " + EnumName(message->Type));
    co_await Seconds(0.15f);
    heard.Add("played " + EnumName(message->Type));
  }
  bool IsParallelizable(const Ref<GameMessage>& message) const override { return besides.Contains(message->Type); }
  // A real card is spawned on the board's node and given its data before Init. It can be found by
  // id in cardMap only if registerView is set.
  Handle<CardViewer> CreateCard(Ref<CardInfoInBattle> card, bool registerView) override {
    const Handle<CardViewer> view = Resources::Spawn("Battle/Card", GetNode())->Get<CardViewer>();
    view->SetCib(card);
    view->Init();
    if (registerView) cardMap.Set(card->ID, view);
    return view;
  }
  Map<int, Handle<CardViewer>>& CardMap() override { return cardMap; }
  // The routine notes the call and ends without waiting, so a test spends no time on the card's
  // way.
  Routine GoToInsert(int cardID, int deckIndex, bool) override {
    heard.Add(Format("to deck {0} at {1}", cardID, deckIndex));
    co_return;
  }
  Routine InsertToDeck() override {
    heard.Add("insert");
    co_return;
  }
  List<Handle<Node>> MakeParticle(const Ref<GameMessage>&) override { return {}; }
  Routine MaxHPChange(Ref<GameMessage> message) override {
    heard.Add(Format("max hp {0}", message->GetInt("NewMax")));
    co_return;
  }
  Handle<Node> MonsterPrefab() override { return Resources::LoadTemplate("Battle/Monster"); }
  void Defeated() override { heard.Add("defeated"); }
};

// A new player's battle in a dungeon of the campaign, laid out. No test may change the battle by looking at it.
class BoardTest : public ScreenTest {
 protected:
  BoardTest() {
    master = StartDungeon(MakeNewPlayer(), *MasterTable::Instance().MasterOutpostDungeon[7], 5);
    // The battle's own snapshot, not a copy, so changes made through master show up in the digest.
    state = master->battleStatus;
    board = Show(R"(<Widget anchor="fill"><Picture texture="Map/dusk" anchor="fill" fit="Cover"/>
                      <Plate fill="night" anchor="bottom-fill" height="530"/></Widget>)")
                ->Add<StandInBoard>();
    // Set before the widgets are initialized with the board, since they may ask it for the master
    // from then on.
    board->master = master;
    const List<Ref<MonsterInfo>> monsters = state->DungeonInfo->GetCurrentStage()->Monsters;
    for (const Ref<MonsterInfo> monster : monsters) {
      const auto view =
          Place<MonsterViewer>("Monster", (board->monsters.Count() - (monsters.Count() - 1) / 2.f) * 160, 125);
      view->SetMonsterInfo(monster);
      const Vec3 place = view->GetNode()->LocalPosition();
      view->Initialize(board.As<BattleBoard>(), true);
      // The place is put back in case Initialize has moved the view.
      view->GetNode()->SetLocalPosition(place);
      board->monsters.Add(view);
    }
    for (const int id : state->field) {
      // Three cards stand at -144, 0 and 144.
      const auto card = Place<CardViewer>("Card", (cards.Count() - 1) * 144, -140);
      card->SetCib(master->GetBCB(id));
      card->Init();
      card->ImmidateFlip(true);
      cards.Add(card);
    }
    Settle();
    // The digest is taken last, so nothing done during the setup counts as a change.
    Freeze();
  }
  // The check sits in the destructor so that it covers each test of this fixture without a line in
  // its body.
  ~BoardTest() override { EXPECT_EQ(state->Digest(), digest_); }

  // For a test that has set the state up by hand.
  void Freeze() { digest_ = state->Digest(); }
  // The new digest is taken right after the edit, so the test's own change is accepted and later
  // ones are still caught.
  void Change(const std::function<void()>& change) {
    change();
    Freeze();
  }

  template <class T>
  Handle<T> Place(const std::string& name, float x, float y) {
    // The name is a path below "Battle/", and the spawned node must carry the component T.
    const Handle<Node> node = Resources::Spawn("Battle/" + name, board);
    node->SetLocalPosition({x, y, 0});
    return node->Get<T>();
  }

  Ref<GameMaster> master;
  Ref<BattleSnapShot> state;
  Handle<StandInBoard> board;
  // In the order of the state's field.
  List<Handle<CardViewer>> cards;

 private:
  // The type follows what Digest returns. It is taken from state, which must therefore be declared
  // above.
  decltype(state->Digest()) digest_{};
};

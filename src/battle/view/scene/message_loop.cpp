// How the battle screen plays the engine's answers: one message tree after another, each message as its inline step,
// then its routine, then its children.
#include "base/not_yet.h"
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/scene/view_links.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/swap_chance_view.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/sound_manager.h"
#include "data/client/outside/user_action_analyzer.h"
#include "platform/audio/audio_clip.h"
#include "platform/scene/resources.h"
#include "ui/framework/app_services.h"

namespace {

const RoutineRows rows{
    {MessageType::OpenPopup, &GameView::OpenPopup},
    {MessageType::ClosePopup, &GameView::ClosePopup},
    {MessageType::WaitTime, &GameView::WaitTime},
};

// The modes in which the player's death waits for a choice (continue or give up) instead of ending the battle.
bool DeathOffersAChoice(const std::string& mod) {
  static const List<std::string> modes{
      "Outpost", "Mine", "MonsterDungeon", "DungeonEventDungeon", "AbyssCrackDungeon", "InvasionNormalBattle"};
  return modes.Contains(mod);
}

void PlaySound(const Ref<AudioClip>& clip) {
  const Handle<SoundManager> sound = SoundManager::Instance();
  if (clip && sound) sound->PlaySfx(clip);
}

Routine PlayInline(GameView& view, Ref<GameMessage> m);
Routine PlayMessage(GameView& view, Ref<GameMessage> m);

}  // namespace

Routine GameView::SinglePlayLoop() {
  while (true) {
    if (singlePlayMsgQueue.Empty()) {
      co_await NextFrame();
      continue;
    }
    const Ref<GameMessage> root = singlePlayMsgQueue.First();
    singlePlayMsgQueue.RemoveAt(0);
    co_await HandleMessage(root);
  }
}

Routine GameView::HandleMessage(Ref<GameMessage> message) {
  while (blockedMessages.Contains(message->Type)) co_await NextFrame();

  const bool ownsWindow = !waitingForProcess;
  if (ownsWindow) {
    activatedWaitSkillList2.Clear();
    waitingForProcess = true;
    treeFailed_ = false;
  }

  // A part that fails is logged as an exception (and reported once per battle) and its waiter goes on; the rest of
  // the tree is dropped.
  const int failuresBefore = exceptionsLogged_;
  co_await PlayMessage(*this, message);
  if (exceptionsLogged_ != failuresBefore) treeFailed_ = true;

  if (!ownsWindow) co_return;
  // Closed first: should anything below fail as well, the next tree still comes.
  waitingForProcess = false;
  activatedWaitSkillList =
      activatedWaitSkillList.Where([&](int id) { return activatedWaitSkillList2.Contains(id); }).Distinct();
  if (std::exchange(treeFailed_, false)) {
    // The board no longer shows the battle: show it as the engine has it.
    Log::Warning("The battle screen rebuilt the board after a message that failed: {0}", EnumName(message->Type));
    ForceUpdateBattleScene();
  }
  UpdateDefaultSkill(false, true);
  ResumeFieldAnimViewer();
  ResumeHandAnimViewer();
}

Routine GameView::Act(Ref<GameMessage> parent) {
  // The list is read again at every step: routines add to it, empty it or move its entries while it plays.
  for (int i = 0; i < parent->children.Count() && !treeFailed_; ++i) {
    if (const Ref<GameMessage> child = parent->children[i]) co_await HandleMessage(child);
  }
}

Routine GameView::Act(List<Ref<GameMessage>> messages) {
  for (int i = 0; i < messages.Count() && !treeFailed_; ++i) {
    if (const Ref<GameMessage> message = messages[i]) co_await HandleMessage(message);
  }
}

namespace {

// Once a step of the message fails, nothing more of it is played.
Routine PlayMessage(GameView& view, Ref<GameMessage> m) {
  const int failuresBefore = view.ExceptionsLogged();
  for (const Ref<IGameMessageListener> listener : List(view.preMessageListeners)) listener->ListenMessage(m);

  // There is nothing yet to show it on, and the monster's entry shows it as this left it. What lies below may well be
  // about others: the player's hit points, say.
  const bool awaitsEntry = view.AwaitsEntry(*m);
  if (!awaitsEntry) co_await PlayInline(view, m);

  const auto going = [&] { return view.ExceptionsLogged() == failuresBefore; };
  // A pop-up that is gone without its ClosePopup plays nothing more: the screen does.
  const Handle<InGamePopupView> popup = view.childPopups.GetOr(m->ActorID);
  if (going() && popup) {
    co_await ViewLinks::PlayInPopup(popup, m);
  } else if (going()) {
    const GameView::MessageRoutine routine = awaitsEntry ? nullptr : GameView::FindRoutine(m->Type);
    if (routine) co_await (view.*routine)(m);
    if (going()) co_await view.Act(m);
  }

  if (m->Type == MessageType::TurnPassed) {
    view.UpdateTurnText(m->Param1);
    view.MonsterFieldScale(view.totalMonsterCntOnStage, 0.3f, true);
  }
  for (const Ref<IGameMessageListener> listener : List(view.messageListeners)) listener->ListenMessage(m);
}

// The battle's music, and the player's status as the battle starts.
Routine PlayGameStart(GameView& view, Ref<GameMessage> m) {
  const Ref<BattleSnapShot> state = view.master->battleStatus;
  while (AppServices::Get().IsBattleLoadingShown()) co_await NextFrame();
  if (!Text::Contains(state->Mod, "Arena")) {
    const bool finalStage = state->Mod != "Mine" && state->Mod != "Rank" && state->DungeonInfo->Stages.Count() < 2;
    SoundManager::Instance()->PlayMusic(view.GetBGMClipName(view.GetBGMType(state), finalStage), true);
  }
  const auto battleUser = m->Get<Ref<BattleUser>>("user");
  view.userInfo->UpdateInfo(battleUser);
  view.swapChanceView->Init(battleUser);
  view.UpdateRewardSlotPos();
  UserActionAnalyzer::Instance().OnDungeonEvent(state, "Start", view.user);
}

// The used cards go back to the deck, the myth card with them.
Routine PlayShuffle(GameView& view, Ref<GameMessage> m) {
  const auto deck = m->Get<List<int>>("deck");
  const int oldMyth = m->GetInt("OldMythCardID", GameView::kNoCard);
  co_await Seconds(0.5f);
  PlaySound(view.soundShuffle);
  int depth = 0;
  for (const int id : deck) {
    if (!view.cardMap.Contains(id)) continue;
    view.GoToDeck(id, depth++, false);
    if (id == oldMyth) ViewLinks::CloseMythPlace(view.mythPlace, 0.23f);
    co_await Seconds(0.01f);
  }
  if (m->Has("Delay")) co_await Seconds(m->GetFloat("Delay"));
  co_await Seconds(0.75f);
}

Routine PlaySuperSwap(GameView& view, Ref<GameMessage> m) {
  const int handCard = m->GetInt("HandCardID");
  const int fieldCard = m->GetInt("FieldCardID");
  // Below the exchange lie the trick and the skills that it woke, and in the engine they came first. While they
  // leave the two cards alone, each view stands on the place that the other takes, and the exchange shows first.
  // When they dealt the cards anew or moved them, the exchange waits for them, so that it starts from the places
  // that they left the cards on.
  if (view.SlotOfCard(handCard, true) != m->Param1 || view.SlotOfCard(fieldCard, false) != m->Param2) {
    const int failuresBefore = view.ExceptionsLogged();
    co_await view.Act(m);
    m->children.Clear();
    if (view.ExceptionsLogged() != failuresBefore) co_return;
  }
  view.SuperSwap(m->Param2, m->Param1, handCard, fieldCard);
}

// The leader marks its target, and the attackers step up.
Routine PlayAttackReady(GameView& view, Ref<GameMessage> m) {
  if (m->Param2 == GameView::kNoTarget) {
    if (view.firstTargetMark) view.firstTargetMark->SetActive(false);
  } else {
    view.ShowFirstTarget(m->Param2);
  }
  if (view.master->Replaying) {
    if (const Handle<CardViewer> leader = view.cardMap.GetOr(m->Param1)) {
      leader->PlayAnimation("skill_stand");
      if (leader->leaderMark) leader->leaderMark->SetActive(true);
    }
    co_await Seconds(0.5f);
  }
  for (const int id : m->Get<List<int>>("AttackerIDs")) view.AttackReady(id, m->Param1);
  const int multiplier = Text::ParseInt(ToText(m->Get("AtkMultiplier")));
  view.OnEvent("AtkMultiplier", multiplier, 1, ToText(multiplier));
  const auto history = m->Get<List<List<Ref<CardCombinationInfo>>>>("ComboHistory");
  view.OnEvent("Attack", 1, 1, view.MakeComboStr(history.Empty() ? List<Ref<CardCombinationInfo>>() : history.Last()));
  co_await Seconds(0.5f);
}

Routine PlayTimeTravel(GameView& view, Ref<GameMessage> m) {
  // The engine travels only for a player's own action; one that a live match relays from the other side brings
  // a travel that never happened, and no state with it: the board stays as it is.
  if (!m->Has("World") || !m->Has("Origin")) {
    ViewLinks::UnblockInput(view.ccc);
    co_return;
  }
  const auto engine = New<GameMaster>();
  engine->battleOrigin = m->Get<Ref<BattleSnapShot>>("Origin");
  engine->battleStatus = m->Get<Ref<BattleSnapShot>>("World");
  const Handle<CardViewer> caster = m->GetBool("HoldCasterCard") ? view.cardMap.GetOr(m->CardID) : nullptr;
  if (caster) {
    const Handle<Node> parent = caster->GetNode()->Parent();
    const Vec3 position = caster->GetNode()->LocalPosition();
    const Quat rotation = caster->GetNode()->LocalRotation();
    const Vec3 scale = caster->GetNode()->LocalScale();
    view.ForceUpdateBattleScene(engine);
    // The card's view as the rebuilt board has it, which may be a new one.
    if (const Handle<CardViewer> held = view.cardMap.GetOr(m->CardID)) {
      const Handle<Node> node = held->GetNode();
      if (parent) node->SetParent(parent, Keep::LocalPose);
      node->SetLocalPosition(position);
      node->SetLocalRotation(rotation);
      node->SetLocalScale(scale);
      held->FrontFlip(true, 0, 0);
    }
  } else {
    view.ForceUpdateBattleScene(engine);
  }
  ViewLinks::UnblockInput(view.ccc);
}

Routine PlayInline(GameView& view, Ref<GameMessage> m) {
  const Ref<BattleSnapShot> state = view.master->battleStatus;
  switch (m->Type) {
    case MessageType::GameStart: co_await PlayGameStart(view, m); break;
    case MessageType::Recycle: {
      const auto card = m->Get<Ref<CardInfoInBattle>>("CardInfo");
      co_await view.GoToInsert(m->CardID, m->Param1, true);
      co_await Seconds(0.25f);
      if (const Handle<CardViewer> cardView = view.cardMap.GetOr(m->CardID)) cardView->SetCib(card);
      break;
    }
    case MessageType::Stay:
    case MessageType::PickOne: {
      const auto card = m->Get<Ref<CardInfoInBattle>>("CardInfo");
      if (const Handle<CardViewer> cardView = view.cardMap.GetOr(m->CardID)) {
        cardView->ApplyCardInfoInBattle(*view.master, card, CardViewer::StatAniType::None, -1.0);
        if (m->Type == MessageType::PickOne) cardView->UpdateJob(cardView->cib()->GetJob());
      }
      view.GoToField(m->CardID, m->Param1, true);
      co_await Seconds(0.25f);
      break;
    }
    case MessageType::Shuffle: co_await PlayShuffle(view, m); break;
    case MessageType::TurnPassed:
      view.currentCombo.Clear();
      view.currentMultiplier = 1.0;
      co_await Seconds(0.5f);
      co_await view.InsertToDeck();
      break;
    case MessageType::FlipTop:
      ViewLinks::OnFlipTop(view.ccc);
      if (m->Has("FlippedCardInfos")) {
        for (const Ref<CardInfoInBattle> card : m->Get<List<Ref<CardInfoInBattle>>>("FlippedCardInfos")) {
          if (const Handle<CardViewer> cardView = view.cardMap.GetOr(card->ID)) cardView->SetCib(card);
        }
      }
      view.FlipTop(m->Get<List<int>>("DeckFlipped"));
      co_await Seconds(0.2f);
      break;
    case MessageType::SuperSwapCard: co_await PlaySuperSwap(view, m); break;
    case MessageType::SwapCardInField:
      view.GoToField(m->GetInt("FieldCardID"), m->Param1, false);
      view.GoToField(m->GetInt("HandCardID"), m->Param2, false);
      PlaySound(view.soundCardSwitch);
      break;
    case MessageType::SwapCardInHand:
      view.GoToHand(m->GetInt("FieldCardID"), m->Param1, false);
      view.GoToHand(m->GetInt("HandCardID"), m->Param2, false);
      PlaySound(view.soundCardSwitch);
      break;
    case MessageType::SwapCard:
      view.Swap(m->Param2, m->Param1, m->GetInt("HandCardID"), m->GetInt("FieldCardID"));
      break;
    case MessageType::AttackReady: co_await PlayAttackReady(view, m); break;
    case MessageType::MonsterAttack:
      co_await view.monsterReady(m->GetInt("MonID"), true);
      co_await Seconds(0.1f);
      co_await view.MonsterAttackAction(m);
      break;
    case MessageType::MonsterNoAttack:
      co_await view.monsterReady(m->GetInt("MonID"), true);
      co_await view.MonsterNoAttackAction(m);
      break;
    case MessageType::MonsterTurnPass:
      co_await view.monsterReady(m->GetInt("MonID"), false);
      co_await view.monsterTurnAction(m->GetInt("MonID"), m->GetInt("TTA"));
      break;
    case MessageType::UpdateSwapChance: view.userInfo->OnManaballFin(m); break;
    case MessageType::BlockUserAction:
      view.ToggleLeaderCardView(false);
      ViewLinks::CloseDeckList(view.deckCardList);
      ViewLinks::BlockInput(view.ccc, m->Param1 != 0);
      break;
    case MessageType::UnBlockUserAction: ViewLinks::UnblockInput(view.ccc); break;
    case MessageType::UpdateUserInfo: view.userInfo->UpdateInfo(m->Get<Ref<BattleUser>>("user")); break;
    case MessageType::UseSwapChance:
      view.OnEvent("UseSwapChance", 1, 1, "");
      view.swapChanceView->UseSwapChance(m->Param2);
      view.swapChanceView->UpdateTooltipBtn();
      break;
    case MessageType::TimeTravel: co_await PlayTimeTravel(view, m); break;
    case MessageType::UpdateCardSkill:
      ViewLinks::UpdateCardSkill(view, m->Param1, m->Get<Ref<CardInfoInBattle>>("CardInfo"));
      break;
    case MessageType::UserDie:
      if (view.onUserDead) {
        view.onUserDead();
      } else if (!DeathOffersAChoice(state->Mod)) {
        view.SendUserAction("ActBattleEnd", 0, 0);
      }
      break;
    case MessageType::Wait: co_await Seconds(m->GetFloat("Time")); break;
    case MessageType::ExtraComponent: {
      const auto component = m->Get<Ref<ExtraComponent>>("ExtraComponent");
      if (component->GetCompoType() == ComponentType::CardCandidate)
        co_await SequenceLinks::OfferCardCandidates(view, m);
      if (const GameView::MessageRoutine routine = GameView::FindRoutine(component->GetCompoType()))
        co_await (view.*routine)(m);
      break;
    }
    case MessageType::UpdateSwapView: view.swapChanceView->Init(m->Get<Ref<BattleUser>>("user")); break;
    default: break;
  }
}

}  // namespace

int GameView::ExceptionsLogged() const { return exceptionsLogged_; }

bool GameView::IsParallelizable(const Ref<GameMessage>& message) const {
  if (nonParallelizableType.Contains(message->Type)) return false;
  return message->children.All([&](const Ref<GameMessage>& child) { return !child || IsParallelizable(child); });
}

void GameView::BlockMessage(const std::string& typeName) {
  if (const auto type = TryParseEnum<MessageType>(typeName)) blockedMessages.Add(*type);
}

void GameView::UnblockMessage(const std::string& typeName) {
  if (const auto type = TryParseEnum<MessageType>(typeName)) blockedMessages.Remove(*type);
}

void GameView::OpenPopup_(const Ref<GameMessage>& message) {
  const auto box = message->Get<Ref<InGamePopupBox>>("PopupBox");
  if (childPopups.Contains(box->ID)) return;
  Handle<Node> original = popupPrefabs.GetOr(box->Type);
  if (!original) {
    original = Resources::LoadTemplate("InBattlePopup/" + box->Type);
    if (!original) return NotYet(Format("the in-battle pop-up {0}", box->Type), Asked::InBackground);
    popupPrefabs.Set(box->Type, original);
  }
  const Handle<Node> copy = Instantiate(original, GetNode());  // its view shows it when it opens
  if (const Handle<InGamePopupView> view = ViewLinks::OpenPopupView(*this, copy, box)) childPopups.Set(box->ID, view);
}

void GameView::HideChildPopups() {
  for (const auto& [id, view] : childPopups) ViewLinks::HidePopupView(view);
}

Routine GameView::OpenPopup(Ref<GameMessage> message) {
  OpenPopup_(message);
  co_await Seconds(1);
}

Routine GameView::ClosePopup(Ref<GameMessage> message) {
  if (const Handle<InGamePopupView> view = childPopups.GetOr(message->Param1)) ViewLinks::ClosePopupView(view);
  childPopups.Remove(message->Param1);
  co_return;
}

Routine GameView::WaitTime(Ref<GameMessage> message) { co_await Seconds(message->GetFloat("Time")); }

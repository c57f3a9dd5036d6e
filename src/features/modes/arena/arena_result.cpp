/*
 * Closes an arena or legend-arena run: it reports the end, shows win or loss and deals out the
 * rewards. Init sends the end call, and a good reply starts OnBattleEndComplete, one long routine
 * that awaits the experience bar, the changed cards and the rewards in turn before it shows the
 * menu button. The friend-gift questions run in a routine of their own beside it. OnGetCardPopup
 * links two otherwise separate paths: OnMessage sets it, and DealRewards waits on it before the
 * ticket's pop-up.
 */
#include "features/modes/arena/arena_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "core/record_copy.h"
#include "data/client/game_server_client.h"
#include "data/master/general_reward.h"
#include "data/master/master_arena.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/results/reward_bar.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

// The battle screen opens "ArenaResult" at the end of an arena or legend-arena run.
const bool kResultScreen = BattleResults::SetUpWithEngine<ArenaResult>("ArenaResult");

// A hero as a reply describes it, with its basic values and the skills that work on it before a battle.
Ref<CardInfo> CardOfReply(const Value& map) {
  // A value that is not a map gives a card with nothing copied in. The skills are gathered from
  // this one card and applied to it alone, so no other hero of the team affects the values shown.
  const auto card = New<CardInfo>();
  if (map.IsMap()) Util::CopySameNameValues(map.AsMap(), card);
  card->UpdateBasicInfo();
  const List<Ref<ICardInfo>> alone{card};
  for (const Ref<PreApplySkill>& skill : UserInfo::GetPreApplySkills(alone)) {
    UserInfo::ApplyPreApplySkillToCards(skill, alone);
  }
  return card;
}

// The friend-gift questions come a little after the rest, while the way on is already shown.
Routine AskForFriendGiftsSoon(Handle<ArenaResult> screen) {
  // Nobody awaits this routine, so the screen may have closed during the delay; hence the test
  // before asking.
  co_await Seconds(1.8f);
  if (screen && !screen->sceneClosed) co_await screen->ShowFriendGiftPopup();
}

}  // namespace

// Rows count from 0 and stages from 1. Six rows over three stages make two per stage, so rows 0
// and 1 give stage 1, rows 2 and 3 stage 2, rows 4 and 5 stage 3. The inner maximum avoids
// dividing by zero stages, and the outer one keeps at least one row per stage: with two rows over
// five stages, row 0 gives stage 1 and row 1 stage 2.
int ArenaResult::StageOfRow(int row, int rewards, int stagesCounted) {
  const int perStage = std::max(rewards / std::max(stagesCounted, 1), 1);
  return (perStage + row) / perStage;
}

void ArenaResult::OnCreate() {
  for (const Handle<Node>& part : {victory, defeat, chapterName->GetNode(), clearInfo, newRecordEff, btnGoMenu}) {
    part->SetActive(false);
  }
  // These two are the templates that DealRewards copies. They stay hidden themselves, which is why
  // each copy is switched on after it is made.
  arenaRewardInfo->SetActive(false);
  arenaDroppedRewardInfo->SetActive(false);
  changedCardViewer->GetNode()->SetActive(false);
  snowEffect->SetActive(false);
}

void ArenaResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) {
  master = engine;
  user = player;
  userNameExpBar->Init(user, this);
  // A run is named as its battle named it: a legend run by the legend arena's row, which shares its numbers with the
  // arenas' rows but not their names. A run whose row is gone shows no name.
  const BattleSnapShot& state = *engine->battleStatus;
  const MasterTable& tables = MasterTable::Instance();
  if (state.Mod == "LegendArena") {
    const Ref<MasterLegendArena> legend = tables.MasterLegendArena.GetOr(state.GetIntModID());
    chapterName->SetText(legend ? legend->GetName() : "");
  } else {
    const Ref<MasterArena> arena = tables.MasterArena.GetOr(state.GetIntModID());
    chapterName->SetText(arena ? arena->GetName() : "");
  }
  const DungeonInfo& run = *state.DungeonInfo;
  // A cleared run counts its whole list of stages; any other takes currentStage as it stands, and
  // the label later raises a negative value to 0.
  clearedStage = run.IsClear() ? run.Stages.Count() : run.currentStage;
  SendBattleEnd();
}

// Also run again from the failure handler below, so it builds its parameters and raises the wait
// box anew each time.
void ArenaResult::SendBattleEnd() {
  SendToFather(EPopupMsg::WaitBoxOn, {});
  Dict params = ModeBattle::EndParams(*master, {});
  // EndParams fills in fields for the modes in general; these are taken out of the arena's call.
  for (const char* unread : {"FreeMulligan", "Rejected", "ByAd", "Quit", "ClearedStage", "CurrentStage"}) {
    params.Remove(unread);
  }
  const Handle<ArenaResult> self = this;
  user->CallCloudFunction(
      master->battleStatus->Mod + "End", params,
      [self](const CloudResult& result) {
        if (!ModeBattle::EndAnswered(self)) return;
        if (!result.Succeeded()) {
          const std::string error = result.ErrNo();
          // Two ways on are handed over: leaving for the menu, or sending the same end again while
          // the screen is still open.
          return ModeBattle::EndFailed(
              self, error, ModeBattle::EndsTheBattle(error),
              [self] {
                if (self) self->GoMenu();
              },
              [self] {
                if (self && !self->sceneClosed) self->SendBattleEnd();
              });
        }
        AppServices::Get().ClearBattleProgress();
        self->StartRoutine(self->OnBattleEndComplete(result.reply));
      },
      ModeBattle::EndCallId(*master));
}

// The reply is taken by value because the routine goes on long after the callback that delivered
// it has returned.
Routine ArenaResult::OnBattleEndComplete(Dict reply) {
  const auto rewards = New<RewardData>();
  rewards->Apply(reply, user);
  // The type is tested before the conversion, so a missing "Win" or one of another type shows as a
  // defeat.
  const bool won = reply.GetOr("Win").IsBool() && reply["Win"].To<bool>();
  co_await Seconds(1);
  victory->SetActive(won);
  defeat->SetActive(!won);
  clearInfo->SetActive(true);
  chapterName->SetActive(true);
  clearStageCount->SetText(ToText(std::max(clearedStage, 0)));
  if (won) newRecordEff->SetActive(true);
  co_await Seconds(0.3f);
  co_await Seconds(0.7f);
  co_await userNameExpBar->ShowUserExpGauge(user);
  if (const Value changed = reply.GetOr("UpdatedCards"); changed.IsList()) {
    // The old and new cards come as two lists matched by position; without the old list nothing is
    // shown.
    co_await ShowCardChange(reply.GetOr("UpdatedCardsOld", List<Value>()).AsList(), changed.AsList());
  }

  co_await DealRewards(rewards->extraRewards, rewards->droppedRewards);
  if (const Value message = reply.GetOr("ClearMsg"); message.IsText()) {
    co_await Seconds(1);
    // The pop-up itself is not awaited: the routine goes on half a second later, whether or not
    // the player has closed it.
    ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(message.AsText()), this);
    co_await Seconds(0.5f);
  }
  // Items taken in the battle count towards quests after a defeat too, since this does not look at
  // the outcome.
  for (const auto& [key, count] : master->battleStatus->GetTakenItemDictionary(true)) {
    SendToFather(EPopupMsg::AddQuestCount, {"TakeQuestItem", key, count});
  }
  if (reply.Contains("FriendGiftFunc")) {
    const Handle<ArenaResult> self = this;
    // The reply names the server function that sends the gift. It is kept with the chapter, or -1
    // if none is given, until SendFriendGift needs it.
    friendGiftFunc = reply["FriendGiftFunc"].ToString();
    friendGiftChapter = reply.GetOr("ChapterID", -1).To<int>();
    friendGiftYesAct = [self] {
      if (self) self->SendFriendGift();
    };
    // Started without awaiting, so the menu button appears without waiting for the answers.
    StartRoutine(AskForFriendGiftsSoon(self));
    co_await Seconds(0.5f);
  }
  btnGoMenu->SetActive(true);
  SendToFather(EPopupMsg::FFMode, {false});
  SendToFather(EPopupMsg::NewUserInfoReceived, {user});
}

// The rewards row by row, a little quicker each, under the stage that earned them; the ticket of an all-clear last,
// in its own pop-up.
Routine ArenaResult::DealRewards(List<Value> earned, List<Ref<DroppedReward>> dropped) {
  // Both lists are numbered as one run of rows: the total goes into StageOfRow, and next carries
  // on from the earned rewards into the dropped ones.
  const DungeonInfo& run = *master->battleStatus->DungeonInfo;
  const int stagesCounted = run.IsClear() ? run.Stages.Count() : std::max(run.currentStage, 0);
  const int rows = earned.Count() + dropped.Count();
  int next = 0;  // the entry whose row comes next
  // Each entry waits this long before and after its row, then the pause shrinks by a tenth: 0.5,
  // 0.45, 0.405 seconds. However many rewards there are, these waits add up to less than 10
  // seconds.
  float pause = 0.5f;
  List<Value> ticket;
  for (const Value& reward : earned) {
    co_await Seconds(pause);
    if (reward.IsMap() && reward.AsMap().Contains("LegendArenaTicket")) {
      // Set aside for the pop-up at the end. It draws no row but still advances next, as it is
      // also counted in rows.
      ticket = {reward};
    } else if (reward.IsMap()) {
      const Handle<Node> copy = Instantiate(arenaRewardInfo->GetNode(), rewardTableGrid->GetNode());
      copy->SetActive(true);
      const Handle<RewardBar> row = copy->Get<RewardBar>();
      row->Apply(reward.AsMap(), this, 1);
      // The stage's label is the entry's "Name"; the server writes it before the amount, whose own name the row
      // then takes, so the entry is asked as well as the row.
      const bool stageReward = row->GetName().starts_with("ArenaReward") ||
                               reward.AsMap().GetOr("Name").ToString().starts_with("ArenaReward");
      if (stageReward) {
        row->SetName(FormatLocal("ARENA_STAGE_LABEL", StageOfRow(next, rows, stagesCounted)));
      }
      if (soundComplete) SoundManager::Instance()->PlaySfx(soundComplete);
      rewardTableGrid->Reposition();
    }
    co_await Seconds(pause);
    ++next;
    pause *= 0.9f;
  }
  while (!dropped.Empty()) {
    co_await Seconds(pause);
    const Ref<DroppedReward> reward = dropped.RemoveAt(0);
    const Handle<Node> copy = Instantiate(arenaDroppedRewardInfo->GetNode(), rewardTableGrid->GetNode());
    copy->SetActive(true);
    // The server pays these as it pays any reward, {"Stamina": 3}; the row reads the kind and amount of a stage's
    // reward, "RewardType" and "RewardValue", which it would otherwise leave empty.
    const Dict& entry = reward->Entry;
    const bool typed = entry.Contains("RewardType") && entry.Contains("RewardValue");
    // Dropped rewards always get their stage from their position, whereas an earned one is
    // relabelled only if its name marks it as a stage's reward.
    copy->Get<RewardBar>()->ApplyReserved(StageOfRow(next, rows, stagesCounted),
                                          typed ? entry : GeneralReward(entry).ToDictionary());
    rewardTableGrid->Reposition();
    co_await Seconds(pause);
    ++next;
    pause *= 0.9f;
  }
  // A single-card pop-up may still be open from the rows above; the ticket's waits for it to
  // close, so that the two do not overlap.
  if (!ticket.Empty()) {
    while (OnGetCardPopup) co_await NextFrame();
    co_await ClientUtil::ShowRewardPopup(this, ticket, "LABEL_ARENA_ALL_CLEAR", "DESC_ARENA_ALL_CLEAR");
  }
}

// Each old card is shown for a second, and the new one replaces it just after the snow starts. If
// the new list is shorter, the old card is shown again in its place.
Routine ArenaResult::ShowCardChange(List<Value> oldCards, List<Value> newCards) {
  for (int i = 0; i < oldCards.Count(); ++i) {
    const Ref<CardInfo> before = CardOfReply(oldCards[i]);
    co_await Seconds(0.5f);
    changedCardViewer->GetNode()->SetActive(true);
    changedCardViewer->Apply(before);
    co_await Seconds(1);
    snowEffect->SetActive(true);
    co_await Seconds(0.15f);
    changedCardViewer->Apply(CardOfReply(i < newCards.Count() ? newCards[i] : oldCards[i]));
    co_await Seconds(0.5f);
  }
}

// The three questions, each whatever the last was answered; a second gift of the day is the server's to refuse.
Routine ArenaResult::ShowFriendGiftPopup() {
  const Handle<ArenaResult> self = this;
  for (int i = 1; i <= 3; ++i) {
    const Callback yes = [self] {
      if (self && self->friendGiftYesAct) self->friendGiftYesAct();
    };
    // Each box is awaited, so the questions come one at a time, with the titles numbered 1 to 3.
    // Declining runs nothing and simply leads to the next.
    co_await ClientUtil::LoadSceneAndWait<YesNoPopupBox>(
        "YesNoPopupBox",
        [i, yes](Handle<YesNoPopupBox> box) {
          box->Apply(ClientUtil::GetLocalStr(Format("FRIEND_GIFT_POPUP_TITLE_{0}", i)), yes, {});
        },
        this);
  }
}

void ArenaResult::SendFriendGift() {
  // No name means that the reply offered no gift, so there is nothing to call.
  if (friendGiftFunc.empty()) return;
  const Handle<ArenaResult> self = this;
  GameServerClient::Instance().CallCloudFunc(
      friendGiftFunc,
      [self](bool success, Dict& reply) {
        if (!self || self->sceneClosed) return;
        if (!success) {
          ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(reply.GetOr("ErrNo").ToString()), self);
          return;
        }
        const int friends = reply.GetOr("FriendCount", 0).To<int>();
        const List<Ref<GeneralReward>> rewards =
            reply.GetOr("Reward", List<Value>())
                .AsList()
                .Where([](const Value& each) { return each.IsMap(); })
                .Select([](const Value& each) { return Util::RecordFrom<GeneralReward>(each.AsMap()); });
        // With 3 friends the text gives the number and the rewards; with 0 it is a different text
        // that names no reward.
        ClientUtil::ShowPopupBox(
            friends > 0 ? FormatLocal("FRIEND_GIFT_SEND_DONE", friends, ClientUtil::GetRewardsInfoStr(rewards))
                        : ClientUtil::GetLocalStr("FRIEND_GIFT_SEND_DONE_NO_FRIEND"),
            self);
        self->SendToFather(EPopupMsg::NewUserInfoReceived, {});
      },
      {{"ChapterID", friendGiftChapter}});
}

// The base class handles the message first. The flag follows only the pop-up of this name, and its
// Closed message is what lets DealRewards go on to the ticket.
void ArenaResult::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (sender && sender->GetName() == "GetSingleCardPopup") {
    if (msg == EPopupMsg::Opened) OnGetCardPopup = true;
    if (msg == EPopupMsg::Closed) OnGetCardPopup = false;
  }
}

void ArenaResult::GoMenu() {
  SendToFather(EPopupMsg::GoToWorldMap, {});
  Close();
}

void ArenaResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}

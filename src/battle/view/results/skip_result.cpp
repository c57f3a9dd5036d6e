/*
 * Plays the result of a skipped dungeon as a chain of coroutines and unlocks the screen at its
 * end. Init finds the dungeon by the skip's mode and starts ShowSkip, which shows the win and
 * hands the cards to the picker. The picker's claim comes back through OnMessage, and
 * SendBattleEnd asks the server for the end. A good reply runs OnBattleEndComplete, which deals
 * the changed cards, fills the experience bar and lists the rewards. canClose starts false and is
 * set in Finish, so a path that ends the flow has to reach it.
 */
#include "battle/view/results/skip_result.h"

#include "battle/model/card_info.h"
#include "battle/view/results/reward_list.h"
#include "battle/view/results/three_card_picker.h"
#include "battle/view/widgets/win_lose.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/outpost_rules.h"
#include "data/player/battle_setting.h"
#include "data/player/expedition_records.h"
#include "data/player/player_host.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/user_level_up.h"

using ClientUtil::GetLocalStr;

namespace {

// Rewards with these names leave the reward list and get pop-ups of their own after it.
const List<std::string> kPopupRewards = {"ThreeStarReward", "ChapterClearReward", "ChapterStarReward"};

// The id is the index itself. An id outside the table throws, which Init's catch turns into a
// logged error and an early Finish.
template <class Row>
Ref<Row> RowOf(const List<Ref<Row>>& table, int id) {
  if (!table.HasIndex(id)) throw KeyError(Format("No dungeon {0}", id));
  return table[id];
}

}  // namespace

// An empty oriBGM means no track was stored, and the music that is playing is left alone.
void SkipResult::Close() {
  FastForwardScreen::Close();
  SendToFather(EPopupMsg::NewUserInfoReceived);
  if (!oriBGM.empty()) SoundManager::Instance()->PlayMusic(oriBGM, true);
}

int SkipResult::MulliganPrice(int stamina) { return OutpostRules::PickSwapPrice(stamina); }

void SkipResult::Init(const Ref<UserInfo>& player) {
  user = player;
  const Ref<SkipInfo> s = user->SkipInfo;
  const MasterTable& tables = MasterTable::Instance();
  try {
    if (s->Mod == "MonsterDungeon") {
      const auto row = RowOf(tables.MasterMonsterDungeonDungeon, s->ModID);
      StartRoutine(ShowSkip(row->GetDungeonName(), row->Stamina));
    } else if (s->Mod == "Outpost") {
      const auto row = RowOf(tables.MasterOutpostDungeon, s->ModID);
      StartRoutine(ShowSkip(row->GetDungeonName(), row->Stamina));
    } else if (s->Mod == "DungeonEventDungeon") {
      const auto row = RowOf(tables.MasterDungeonEventDungeon, s->ModID);
      StartRoutine(ShowSkip(row->GetName(), row->Stamina));
    } else {
      // An unknown mode takes the same way out as a missing row.
      throw KeyError("No skip of the mode " + s->Mod);
    }
  } catch (const std::exception& error) {
    // A skip that the game cannot show: the player may still leave.
    Log::Exception(error);
    Finish();
  }
}

Routine SkipResult::ShowSkip(std::string dungeonName, int stamina) {
  const Ref<SkipInfo> s = user->SkipInfo;
  rewardList->Init(nullptr, s->BattleSetting->CardBackID, "Default");
  chapterName->SetText(dungeonName);
  // The plain name set above stays when no row has this level. With a row for level 3 the name
  // gets the text of "HardOutpost3" in brackets before it.
  if (s->HardLevel > 0) {
    const int level = s->HardLevel;
    const bool known =
        MasterTable::Instance().MasterHardOutpost.Any([level](const auto& row) { return row->HardLevel == level; });
    if (known) chapterName->SetText("[" + GetLocalStr(Format("HardOutpost{0}", level)) + "] " + dungeonName);
  }
  userNameExpBar->Init(user, this);
  winLose->Init(true);
  co_await Seconds(1.5f);

  // Has to come before Peek, which builds its cards from the records that Init clones.
  threeCardPicker->Init(this, user, "FriendPoint", MulliganPrice(stamina), s->BattleSetting->CardList,
                        s->BattleSetting->CardTrSkillIdxList, "Default");
  List<Ref<CardInfo>> cards;
  // These are positions in CardList, not card ids. With 9 cards in the list and positions 2, 9 and
  // 4, the 9 is out of range and at most two cards are shown.
  for (const int position : s->PreDefinedThreeCards) {
    // A position or a card that is not there any more leaves its place empty.
    if (!s->BattleSetting->CardList.HasIndex(position)) continue;
    if (const Ref<CardInfo> card = user->GetCardInfo(s->BattleSetting->CardList[position])) cards.Add(card);
  }
  // With nothing to pick no claim can come from the picker, so the end is sent from here as a free
  // one without discards.
  if (cards.Empty()) {
    SendBattleEnd({}, true, false);
    co_return;
  }
  co_await threeCardPicker->Peek(cards, true, s);
}

void SkipResult::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::ThreeCardPickerClaim) {
    // The order is the one SendClaim packs: discarded slots, free, by ad. A missing flag counts as
    // false.
    SendBattleEnd(param.GetOr(0).To<List<int>>(), param.GetOr(1, false).To<bool>(), param.GetOr(2, false).To<bool>());
  }
}

void SkipResult::SendBattleEnd(const List<int>& discarded, bool freeMulligan, bool byAd) {
  const Ref<SkipInfo> s = user->SkipInfo;
  SendToFather(EPopupMsg::WaitBoxOn);
  // The mode is part of the function's name: "Outpost" calls "OutpostSkipEnd". The skip is bound
  // to the callback, so the reply is handled with the one it was sent for, even if the player's
  // SkipInfo is replaced meanwhile.
  user->CallCloudFunction(s->Mod + "SkipEnd", {{"FreeMulligan", freeMulligan}, {"Rejected", discarded}, {"ByAd", byAd}},
                          Bind(&SkipResult::OnEndReply, s));
}

void SkipResult::OnEndReply(Ref<SkipInfo> skip, const CloudResult& result) {
  // Comes before the check for a closed scene, so the wait box is taken down in either case.
  SendToFather(EPopupMsg::WaitBoxOff);
  if (sceneClosed) return;
  if (result.failed) {
    ClientUtil::ShowPopupBox(GetLocalStr(result.error), this);
    return;
  }
  StartRoutine(OnBattleEndComplete(true, result.reply, skip));
}

void SkipResult::ApplyGameUser(const Dict& reply) {
  if (reply.Contains("GameUser") && reply["GameUser"].IsMap()) {
    Util::CopySameNameValues(reply["GameUser"].AsMap(), *user);
  }
  // Runs even when the reply has no GameUser, and after the copy, so that it works on the new
  // values.
  user->ApplyLocalData();
}

Routine SkipResult::OnBattleEndComplete(bool success, Dict reply, Ref<SkipInfo> skip) {
  if (!success) co_return;
  const Ref<RewardData> r = New<RewardData>();
  try {
    // Gets the player before ApplyGameUser writes the reply's values over it; in the other order
    // the old values would be gone.
    r->Apply(reply, user);
  } catch (const std::exception& error) {
    // A reply the record cannot read: what it paid is in the player's state, and the player may leave.
    Log::Exception(error);
    ApplyGameUser(reply);
    Finish();
    co_return;
  }
  List<Value> popups;
  // Going backwards keeps the remaining indexes valid after RemoveAt. The pop-ups therefore come
  // out in reverse: of a ThreeStarReward at 0 and a ChapterClearReward at 2, the latter is shown
  // first.
  for (int i = r->extraRewards.Count() - 1; i >= 0; --i) {
    const Value entry = r->extraRewards[i];
    if (entry.IsMap() && entry.AsMap().Contains("Name") && kPopupRewards.Contains(entry.AsMap()["Name"].ToString())) {
      popups.Add(entry);
      r->extraRewards.RemoveAt(i);
    }
  }
  ApplyGameUser(reply);
  threeCardPicker->BlockCardInput();
  co_await threeCardPicker->Mulligan(r->mulliganCards, skip);
  co_await userNameExpBar->ShowUserExpGauge(user);
  threeCardPicker->Hide();
  co_await rewardList->Show(r, true);
  if (!popups.Empty()) {
    co_await Seconds(0.25f);
    for (const Value& entry : popups) co_await ClientUtil::ShowRewardPopup(this, List<Value>{entry});
  }
  Finish();
}

// The reply is already here, so no end call is sent. The picker gets no Init on this path; Hide is
// the one call made on it and needs no player.
Routine SkipResult::ShowResult(Ref<UserInfo> player, std::string dungeonName, Ref<BattleSetting> deck, Dict reply) {
  user = player;
  threeCardPicker->Hide();
  rewardList->Init(nullptr, deck->CardBackID, "Default");
  chapterName->SetText(dungeonName);
  userNameExpBar->Init(user, this);
  winLose->Init(true);
  co_await Seconds(1.5f);
  const Ref<RewardData> r = New<RewardData>();
  r->Apply(reply, user);
  ApplyGameUser(reply);
  co_await rewardList->Show(r, true);
  Finish();
}

void SkipResult::Finish() {
  SendToFather(EPopupMsg::FFMode, {false});
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {this});
  // Until this line CanClose answers false.
  canClose = true;
}

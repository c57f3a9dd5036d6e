/*
 * Adds the campaign's rules to the shared result flow of PickResult: the price of the pick, the
 * rewards that pop up and the buttons that lead on. Init notes whether the dungeon already had a
 * star, and the server's reply later overwrites the user's data, so ShowWays can tell a first
 * clear by comparing the two. The buttons mostly answer with messages to the screens above, which
 * do the moving on.
 */
#include "features/modes/outpost/outpost_result.h"

#include "battle/engine/game_master.h"
#include "battle/engine/three_card_pick.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_list.h"
#include "battle/view/results/three_card_picker.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/open_condition.h"
#include "data/master/outpost_rules.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

constexpr const char* kMode = "Outpost";

// The battle screen opens "OutpostResult" at the end of a campaign battle; the screen takes the battle from it.
const bool kResultScreen = BattleResults::SetUpWithEngine<OutpostResult>("OutpostResult");

}  // namespace

void OutpostResult::OnCreate() {
  // The base hides the shared buttons; the chapter's own button is unknown to it and is hidden
  // here.
  PickResult::OnCreate();
  btnChapterClear->SetActive(false);
}

int OutpostResult::GetCardPickFriendPoint(int dungeonID, int hardLevel) {
  return OutpostRules::CardPickFriendPoint(dungeonID, hardLevel);
}

Ref<MasterOutpostDungeon> OutpostResult::Dungeon() const {
  return MasterTable::Instance().MasterOutpostDungeon[master->battleStatus->GetIntModID()];
}

int OutpostResult::PickPrice() const { return GetCardPickFriendPoint(Dungeon()->ID, master->battleStatus->HardLevel); }

void OutpostResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                         const Handle<ScenePopupController>& battleView) {
  // A loss ends here: the base has already hidden the screen and reported the battle, so nothing
  // more may be shown.
  if (!BeginWith(engine, player, battleView)) return;
  // The star has to be read now, before the reply replaces the user's records; read later, a first
  // clear would look like a repeated one.
  const Ref<MasterOutpostDungeon> dungeon =
      MasterTable::Instance().MasterOutpostDungeon[master->battleOrigin->GetIntModID()];
  // Read under "Outpost" at every level, so that a hard clear goes on with GoNext: the chapter menu relies on it.
  preCleared = user->GetModStarRecord(kMode, dungeon->ID) > 0;
  ShowWin(dungeon->GetDungeonName(), dungeon->GetStarCount(master->battleStatus, user),
          dungeon->GetTurnText(master->battleStatus, user), battleView);
}

// The first pick of the chapter that the lesson names is the lesson's, whose cards are not touched yet.
bool OutpostResult::BeforePeek() {
  const bool tutorial = OutpostRules::HoldsPickLesson(*user, *Dungeon());
  // The false that this leads to keeps the cards from being touched while the lesson runs.
  if (tutorial) {
    SendToFather(EPopupMsg::FFMode, {false});
    AppServices::Get().StartTutorial("ThreeCardPickerMulligan");
  }
  return !tutorial;
}

bool OutpostResult::IsPopupReward(const Value& entry) const {
  // Entries that are not maps have no name to compare and stay in the ordinary reward list.
  if (!entry.IsMap()) return false;
  const Value name = entry.AsMap().GetOr("Name");
  return name == Value("ThreeStarReward") || name == Value("ChapterClearReward") || name == Value("ChapterStarReward");
}

// One by one.
Routine OutpostResult::ShowPopups(List<Value> popups) {
  co_await Seconds(0.25f);
  // Each entry goes in a list of its own and is awaited, so the next pop-up waits for the one
  // before it.
  for (const Value& entry : popups) co_await ClientUtil::ShowRewardPopup(this, List<Value>{entry});
}

void OutpostResult::AfterWays() { SendToFather(EPopupMsg::NewUserInfoReceived, {}); }

void OutpostResult::ShowWays() {
  const auto& tables = MasterTable::Instance();
  const Ref<MasterOutpostDungeon> dungeon = Dungeon();
  const Ref<MasterOutpost> outpost = tables.MasterOutpost[dungeon->OutpostID];
  const int index = outpost->Dungeons.IndexOf(dungeon->ID);
  const int count = outpost->Dungeons.Count();
  const int hard = master->battleStatus->HardLevel;

  // True only for the first star on the chapter's last dungeon at the normal level. In a chapter
  // of 10 that is index 9; a second win there has preCleared set and shows the usual buttons.
  const bool chapterClear =
      index == count - 1 && hard == 0 && !preCleared && user->GetModStarRecord(kMode, dungeon->ID) > 0;
  bool nextAllowed = index < count - 1;
  // In a chapter below the last one for this hard level, the next dungeon may lie beyond the
  // chapter's end. The limit is then the whole table: with 200 rows, dungeon 199 may go on and
  // dungeon 200 may not.
  if (hard >= 1 && outpost->ID < user->GetLastOutpostID(hard, true)) {
    nextAllowed = dungeon->ID < tables.MasterOutpostDungeon.Count();
  }
  // A chapter clear leaves its own button as the only way on.
  btnChapterClear->SetActive(chapterClear);
  btnMenu->SetActive(!chapterClear);
  btnRetry->SetActive(!chapterClear);
  btnNext->SetActive(!chapterClear && Won() && nextAllowed);
}

void OutpostResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}

void OutpostResult::GoNext() { ModeBattle::GoNext(*this, *master, preCleared); }

void OutpostResult::OnChapterClear() {
  // Read before Close, so that nothing after it needs the battle or the tables.
  const int chapterNumber = MasterTable::Instance().MasterOutpost[Dungeon()->OutpostID]->ChapterNumber;
  Close();
  // The hold goes up first, because OutpostReady closes on ChapterCleared.
  SendToFather(EPopupMsg::HoldUpdateGameModTokens, {});
  SendToFather(EPopupMsg::ChapterCleared, {chapterNumber});
}

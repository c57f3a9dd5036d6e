/*
 * Ends a story battle: reports the outcome to the server, shows the win or lose side, and leads on
 * from there. Init finds the stage and its book from the battle's mod ID and sends the report. A
 * defeat is drawn straight away, while a win is drawn from the server's answer, because the answer
 * carries the reward. The buttons mostly send a message to the father and then close; a training
 * book's retry instead keeps the screen open until a new battle has been loaded into the running
 * engine.
 */
#include "features/modes/story/story_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/view_links.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "core/bit_set.h"
#include "core/math_util.h"
#include "core/record_copy.h"
#include "core/services/sound_manager.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/results/card_reveal.h"

namespace {

constexpr const char* kMode = "StoryDungeon";
constexpr float kRetryDelay = 1;

// The battle screen opens "StoryDungeonResult" at the end of a story battle; the screen takes the battle from it.
const bool kResultScreen = [] {
  // Registered by the initialiser of a constant, so it runs at program start without a call from
  // elsewhere. A screen of another type fails the cast and is left alone.
  BattleResults::SetUp("StoryDungeonResult", [](GameView& view, Handle<ScenePopupController> screen, bool) {
    if (const Handle<StoryDungeonResult> result = screen.As<StoryDungeonResult>()) {
      result->Init(Handle<GameView>(&view), view.user);
    }
  });
  return true;
}();

// The reward keys whose value is a map with a card's fields, not an amount.
bool IsCardKey(const std::string& key) { return key == "Card" || key == "NewCard" || key == "UpdatedCard"; }

}  // namespace

// Everything that depends on the outcome starts hidden. On a win the screen stays without buttons
// until the server has answered, so the player can't leave before the result is recorded.
void StoryDungeonResult::OnCreate() {
  for (const Handle<Node>& node : {winGroup, loseGroup, alreadyRewarded, homeBtn, goBookBtn, retryBtn, goNextBtn}) {
    node->SetActive(false);
  }
  btnGrid->SetActive(false);
}

bool StoryDungeonResult::Won() const { return gv->master->battleStatus->Clear; }

// The battle view and the player must be set first, since SendResult and Won read them. The book
// is found through the stage, so the stage comes before it.
void StoryDungeonResult::Init(const Handle<GameView>& view, const Ref<UserInfo>& player) {
  gv = view;
  user = player;
  const MasterTable& tables = MasterTable::Instance();
  // The battle keeps its stage as text, so the stage's numeric ID is turned into text for the
  // comparison.
  const std::string modID = gv->master->battleStatus->ModID;
  dungeonInfo = tables.MasterStoryDungeonDungeon.Find(
      [&](const Ref<MasterStoryDungeonDungeon>& stage) { return stage && ToText(stage->ID) == modID; });
  msd = tables.MasterStoryDungeon.Find(
      [&](const Ref<MasterStoryDungeon>& book) { return book && dungeonInfo && book->ID == dungeonInfo->DungeonID; });
  if (fullElixer) fullElixer->SetActive(false);
  goBookBtn->SetActive(false);
  SendResult();
  if (!Won()) ResultShowLose();
}

// Every end goes to the server, which closes the battle; a defeat is shown at once and waits for nothing.
void StoryDungeonResult::SendResult() {
  const Ref<GameMaster> engine = gv->master;
  Dict params = ModeBattle::EndParams(*engine, {});
  params.Set("StoryDungeonID", engine->battleStatus->GetIntModID());
  const bool won = Won();
  // The answer can arrive after this screen is gone, so the callbacks hold a handle and test it
  // before use.
  const Handle<StoryDungeonResult> self = this;
  user->CallCloudFunction(
      "StoryDungeonEnd", params,
      [self, won](const CloudResult& result) {
        if (!self || self->sceneClosed) return;
        self->SendToFather(EPopupMsg::OnBattleEndResult, {});
        const std::string error = result.ErrNo();
        // After a defeat the saved battle is dropped whatever the answer says: the lose side is
        // already on screen and an error changes nothing on it.
        if (!won) {
          AppServices::Get().ClearBattleProgress();
          return;
        }
        // "ALREADY_FINISHED" counts as a win, because the server has this battle closed already,
        // for example when an earlier report arrived but its answer was lost. A reply without a
        // reward list gives an empty one, which shows the already-rewarded mark. New player data
        // is announced only after a real success.
        if (result.Succeeded() || error == "ALREADY_FINISHED") {
          AppServices::Get().ClearBattleProgress();
          const Value rewards = result.reply.GetOr("Rewards");
          self->ResultShowWin(rewards.IsList() ? rewards.AsList() : List<Value>());
          if (result.Succeeded()) self->SendToFather(EPopupMsg::NewUserInfoReceived, {});
          return;
        }
        // The saved battle isn't cleared here on a failed report. The two callbacks are the ways
        // out: leave for the world map, or send the same report again after kRetryDelay, one
        // second.
        ModeBattle::EndFailed(
            self, error, ModeBattle::EndsTheBattle(error),
            [self] {
              if (self) self->GoToWorld();
            },
            [self] {
              if (self) self->After(kRetryDelay, [self] { self->SendResult(); });
            });
      },
      ModeBattle::EndCallId(*engine));
}

void StoryDungeonResult::ResultShowWin(const List<Value>& rewards) {
  winLose->Init(true);
  winGroup->SetActive(true);
  winDesc->SetText(FormatLocal("LABEL_STORY_WIN_FORM", dungeonInfo->GetDungeonName()));
  homeBtn->SetActive(true);
  retryBtn->SetActive(false);
  // Only the final stage of a training book swaps the next button for the book button. The last
  // stage of any other book keeps the next button, and GoNext leaves the rest to the father.
  const bool bookEnds = msd->TrainingBook && dungeonInfo->FinalDungeon;
  goNextBtn->SetActive(!bookEnds);
  goBookBtn->SetActive(bookEnds);
  // Only the first entry of the list is shown. An empty list, or a first entry that isn't a map,
  // means nothing was paid.
  const bool paid = !rewards.Empty() && rewards[0].IsMap();
  reward->SetActive(paid);
  alreadyRewarded->SetActive(!paid);
  if (paid) ApplyReward(rewards[0].AsMap());
  ShowButtons();
}

// There is a single reward box, so when an entry holds several keys that can be shown, a later one
// replaces what an earlier one set.
void StoryDungeonResult::ApplyReward(const Dict& entry) {
  for (const auto& [key, value] : entry) {
    if (key == "StageIndex" || key == "Name" || key == "Desc" || key == "RandomCard") continue;
    if (IsCardKey(key)) {
      if (!value.IsMap()) continue;
      const auto card = New<CardInfo>();
      Util::CopySameNameValues(value.AsMap(), card);
      card->UpdateBasicInfo();
      // The result hides while the card is revealed and comes back in the callback, with the card
      // in the reward box. The loop doesn't wait for this: loading the view is asynchronous.
      SetActive(false);
      const Handle<StoryDungeonResult> self = this;
      ClientUtil::LoadScene<ICardGetView>(
          ICardGetView::kScene,
          [self, card, key](Handle<ICardGetView> view) {
            view->Show(
                card,
                [self, card, key] {
                  if (!self) return;
                  self->reward->SetBox(key, card->ID, -1);
                  self->SetActive(true);
                },
                1);
          },
          this);
      continue;
    }
    // A piece reward is a pair: the amount, and the card it belongs to under "CardPieceID". That
    // ID starts with the same prefix, so it is skipped as an entry of its own. With "CardPiece" 10
    // and "CardPieceID" 7, the box gets amount 10 and card 7; without the ID the amount isn't
    // shown.
    if (key.starts_with("CardPiece")) {
      if (key == "CardPieceID" || !entry.Contains("CardPieceID")) continue;
      reward->SetActive(true);
      reward->SetBox(key, value.To<int>(), entry["CardPieceID"].To<int>());
      SetActive(true);
      continue;
    }
    if (!value.IsNumber()) continue;
    const int amount = value.To<int>();
    // An amount of zero or less is passed over, except under a key containing "Rune", which is
    // shown whatever its number.
    if (amount < 1 && key.find("Rune") == std::string::npos) continue;
    reward->SetActive(true);
    reward->SetBox(key, amount, -1);
    SetActive(true);
  }
}

void StoryDungeonResult::ResultShowLose() {
  winLose->Init(false);
  loseGroup->SetActive(true);
  homeBtn->SetActive(true);
  retryBtn->SetActive(true);
  goBookBtn->SetActive(false);
  goNextBtn->SetActive(false);
  const List<Ref<MasterStoryLoseTip>>& tips = dungeonInfo->LoseTip;
  if (!tips.Empty()) {
    // The check for an empty list also keeps the remainder from dividing by zero. With 3 tips, a
    // random 7 picks index 1.
    const Ref<MasterStoryLoseTip> tip = tips[Util::RandomInt() % tips.Count()];
    const Ref<MasterCard> tipCard = tip->GetMasterCard();
    // A tip's own text wins. Without one, the general sentence is filled with the card's name, or
    // with nothing if the card isn't in the master data.
    loseDesc->SetText(!tip->Tip.empty() ? ClientUtil::GetLocalStr(tip->Tip)
                                        : FormatLocal("LABEL_STORY_LOSE_FORM", tipCard ? tipCard->GetName() : ""));
    const Ref<CardInfo> card = CardInfo::CreateMockCardInfo(-1, tip->CardID, dungeonInfo->CardLevel,
                                                            dungeonInfo->CardGrade, dungeonInfo->CardSkillLevelMax);
    loseTipCard->Apply(card);
    loseTipSkill->SetActive(tip->SkillID > 0);
    // A tip without a skill leaves the skill box hidden, and the card moves to x 0, y -13 in its
    // parent.
    if (tip->SkillID <= 0) {
      loseTipCard->GetNode()->SetLocalPosition({0, -13, 0});
    } else {
      // The skill box wants a position in the card's skill list, not an ID: with skills 11, 12 and
      // 13, a tip for 12 gives index 1. A skill that the card lacks is logged, and the rest of the
      // screen still comes up.
      const int index = card->GetMasterSkills(false).FindIndex(
          [&](const Ref<MasterSkill>& skill) { return skill && skill->ID == tip->SkillID; });
      if (index < 0) {
        Log::Error("The card {0} of a story tip lacks the skill {1}", tip->CardID, tip->SkillID);
      } else {
        loseTipSkill->Apply(card, index, false, false);
      }
    }
  }
  ShowButtons();
}

// Runs last on both sides, after the buttons have been switched, so that the grid is laid out for
// the final set.
void StoryDungeonResult::ShowButtons() {
  btnGrid->SetActive(true);
  btnGrid->Reposition();
}

void StoryDungeonResult::GoToWorld() {
  SendToFather(EPopupMsg::GoToWorldMap, {});
  Close();
}

void StoryDungeonResult::GoBook() {
  SendToFather(EPopupMsg::GoToStoryMain, {});
  Close();
}

void StoryDungeonResult::GoNext() {
  if (!msd->TrainingBook) {
    SendToFather(EPopupMsg::GoNext, {});
    return Close();
  }
  // Takes the first stage of this book with a higher ID, so within a book the stage IDs must rise
  // in table order. With 101, 102 and 103, winning 101 leads to 102.
  const Ref<MasterStoryDungeonDungeon> following =
      MasterTable::Instance().MasterStoryDungeonDungeon.Find([&](const Ref<MasterStoryDungeonDungeon>& stage) {
        return stage && stage->DungeonID == msd->ID && stage->ID > dungeonInfo->ID;
      });
  // Sent even when no later stage exists; only the loading cover and the start depend on finding
  // one.
  SendToFather(EPopupMsg::GoNext, {});
  if (following) {
    SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, kMode, following->ID});
    SendToFather(EPopupMsg::StartStory, {});
  }
  Close();
}

// The book's page again: a new battle, which the server deals afresh. A training book starts it again at once, on
// the battle screen that is open.
void StoryDungeonResult::Retry() {
  if (msd->TrainingBook) {
    RestartInPlace();
    return;
  }
  SendToFather(EPopupMsg::Retry, {false});
  Close();
}

void StoryDungeonResult::RestartInPlace() {
  SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, kMode, dungeonInfo->ID});
  const Dict params{{"StoryDungeonID", dungeonInfo->ID}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}};
  // However long the answer takes. A refusal takes the cover down itself and says why; the result stays for another
  // choice.
  const Handle<StoryDungeonResult> self = this;
  // The screen isn't closed here, because PlayAgain runs as a routine on it and closes it at the
  // end.
  ModeBattle::Start(user, kMode, params, this, [self](const Ref<GameMaster>& started, const Dict&) {
    if (self) self->StartRoutine(self->PlayAgain(started));
  });
}

// The new battle is taken by value, so the coroutine keeps it alive across its wait. If the battle
// view went away in the meantime, only the loading cover is left to take down.
Routine StoryDungeonResult::PlayAgain(Ref<GameMaster> started) {
  if (!gv) {
    SendToFather(EPopupMsg::ShowBattleLoading, {false});
    co_return;
  }
  const Ref<GameMaster> engine = gv->master;
  // The server replays the new battle from its own seed, so both states are the new one's.
  engine->battleOrigin = started->battleOrigin;
  // The engine object stays and only its state is exchanged, so the view goes on with the master
  // it already holds. "GameStart" must follow both assignments, and the redraw must follow
  // "GameStart", or the scene would show the finished battle.
  engine->battleStatus = started->battleStatus;
  engine->Action(New<UserAction>("GameStart"));
  gv->ForceUpdateBattleScene();
  ViewLinks::UnblockInput(gv->ccc);
  // The half second passes under the loading cover, which is lifted only once the new battle's
  // music has been started.
  co_await Seconds(0.5f);
  SoundManager::Instance()->BGMFadeIn(33);
  SoundManager::Instance()->PlayMusic(gv->GetBGMClipName(engine->battleOrigin), true);
  SendToFather(EPopupMsg::ShowBattleLoading, {false});
  Close();
}

/*
 * Runs an open story book: its stage pages, its shop page, the battles started from it and the
 * tale shown inside them. Init gathers the book's stages and picks the first page; after that
 * every turn of the page goes through StoryDungeonMenu::UpdateUI, which keeps curDungeonIdx, where
 * -1 stands for the shop. Messages from the battle's result turn the page or close the book, and
 * player updates refresh only the page in view. StoryDescPopup is separate: it shows an engine box
 * during battle and closes either by the player's answer or because the engine has moved on.
 */
#include "features/modes/story/story_menu.h"
#include "data/player/refusal_text.h"
#include "features/cards/card_menu/card_list_popup.h"
#include "features/cards/card_menu/card_menu.h"

#include "app/world_map/world_map.h"
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/view/widgets/battle_board.h"
#include "core/bit_set.h"
#include "data/master/general_reward.h"
#include "data/master/illustration_info.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/story/story_library.h"
#include "features/modes/story/story_shop.h"
#include "features/modes/story/training_book_starter.h"
#include "platform/render/texture.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

// Serves as the battle's mode and is also what TurnToBattle compares a finished battle with, so
// both uses must stay equal.
constexpr const char* kMode = "StoryDungeon";
constexpr int kTrickBook = 8;
constexpr int kTrickTutorialStage = 42;
// Each figure on a page gets a band of this many drawing orders, and screens opened above the page
// count the figures to clear them all.
constexpr int kCharacterOrderStep = 100;

// The book's own token on the map opens it with the token's book, as a row of the library does: an interrupted battle
// is taken up over it.
const bool kOpenedByToken = [] {
  // The constant exists for this registration, which runs during static initialization; its value
  // carries nothing.
  WorldMap::SetTokenScreenInit("StoryDungeon", [](Handle<ScenePopupController> screen, const Ref<UserInfo>& player,
                                                  const Ref<MasterWorldMapToken>& record) {
    const Handle<StoryDungeonMenu> menu = screen.As<StoryDungeonMenu>();
    if (!menu) return;
    const Ref<MasterStoryDungeon> book =
        record ? MasterTable::Instance().MasterStoryDungeon.GetOr(record->ModID) : nullptr;
    if (!book) {
      Log::Error("No book for the token {0}", record ? record->GUID : std::string());
      // Without a book there are no pages to show, so the screen closes before Init could read
      // one.
      return menu->Close();
    }
    menu->Init(player, book);
  });
  return true;
}();

bool IsCleared(const UserInfo& user, int stageID) {
  return Util::ConvertBitArray(user.StoryDungeonHistory).Contains(stageID);
}

// A stage without a reward leaves the box's content as it was, but the acquired mark is set either
// way.
void ShowFirstReward(const Handle<ItemBox>& box, const MasterStoryDungeonDungeon& stage, const UserInfo& user) {
  if (const Ref<GeneralReward> reward = stage.FirstClearRewards.GetOr(0)) box->SetBox(reward);
  box->Acquired(IsCleared(user, stage.ID));
}

// The stage's turn limit and waves fill in its goal.
std::string GoalText(const MasterStoryDungeonDungeon& stage) {
  return Format(ClientUtil::GetLocalStr(stage.Goal), stage.GetTurnLimit(), stage.Monsters.Count());
}

// Handles and lists are taken by value because they must live on in the coroutine across the wait.
// The menu may be gone by then, so it is checked again before the player's data is announced.
Routine ShowCollectionReward(Handle<StoryDungeonMenu> menu, List<Value> paid) {
  co_await ClientUtil::ShowRewardPopup(menu, paid);
  if (menu) menu->SendToFather(EPopupMsg::NewUserInfoReceived, {Value(Ref<Object>(menu->user))});
}

Routine ShowTrickReward(Handle<StoryDungeonMenu> menu, Value paid) {
  // A reply without a list of rewards skips the popup, but the news of the player is still sent.
  if (paid.IsList()) co_await ClientUtil::ShowRewardPopup(menu, paid.AsList(), "LABEL_TRICK_TUTORIAL_REWARD");
  if (menu) menu->Send(EPopupMsg::NewUserInfoReceived);
}

}  // namespace

// ---- The card strip ----

void UIListItemStoryCardViewer::Apply(const Ref<CardInfo>& card) {
  UIListItem::Apply(card);
  cardViewer->Apply(card);
}

void UIListItemStoryCardViewer::ShowCardInfo() {
  if (mom) mom->ShowCardInfo(this);
}

void StoryCardViewer::Apply(const Ref<MasterStoryDungeonDungeon>& stage, const Ref<UserInfo>& player) {
  msdd = stage;
  user = player;
  // The stage names only master cards, so stand-alone cards are made for display at the level,
  // grade and skill level it sets.
  List<Ref<CardInfo>> cards = stage->HighlightCards.Select([&](int masterCardID) {
    return CardInfo::CreateMockCardInfo(-1, masterCardID, stage->CardLevel, stage->CardGrade, stage->CardSkillLevelMax,
                                        false, 0, -1, true);
  });
  cards.Sort([](const Ref<CardInfo>& a, const Ref<CardInfo>& b) { return a->CompareCardInfo(b) < 0; });
  cardList->Apply(cards, user);
  for (const auto& row : cardList->GetAllItems<UIListItemStoryCardViewer>()) row->mom = this;
}

// The card menu opens on the card, out of its row.
void StoryCardViewer::ShowCardInfo(const Handle<UIListItemStoryCardViewer>& row) {
  // The strip sits in both the preview and the training page, so it finds its screen by climbing
  // its parents.
  const Handle<ScenePopupController> screen = GetInParents<ScenePopupController>();
  if (!screen) return;
  const Ref<CardInfo> card = row->Data().As<Ref<CardInfo>>();
  const Handle<Node> from = row->cardViewer->GetNode();
  const Ref<UserInfo> player = user;
  // Above the page's figures, which climb a hundred orders each.
  const int order = kCharacterOrderStep * (msdd ? msdd->SceneChars.Count() : 0);
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [card, from, player, order](Handle<CardMenu> menu) {
        menu->SetSort(order);
        menu->Open(player, card, from, 0);
      },
      screen);
}

// ---- The pages ----

void StoryDungeonPreview::Apply(const Ref<MasterStoryDungeonDungeon>& stage, const Ref<UserInfo>& player) {
  // Rebuilds the whole page for a stage, figures included; UpdateUI alone renews only the reward's
  // mark.
  msdd = stage;
  user = player;
  SetActive(true);
  storyCardViewer->Apply(stage, player);
  desc->SetText(ClientUtil::GetLocalStr(stage->Desc));
  if (!stage->Img.empty() && stage->Img != "None") ClientUtil::LoadTexture("Map/" + stage->Img, background);

  const Handle<CharacterManager> pool = CharacterManager::Instance();
  // The last stage's figures go back to the pool before new ones are made, and the list is cleared
  // so that none is returned twice.
  for (const Handle<SpriteAnimation>& made : chars) {
    if (pool && made) pool->TakeBack(made);
  }
  chars.Clear();
  List<Ref<SceneCharInfo>> placed = stage->SceneChars;
  // The figure with the greatest PosY comes first and gets the lowest order, so those lower on the
  // page are drawn in front.
  placed.SortByDescending([](const Ref<SceneCharInfo>& info) { return info->PosY; });
  for (int k = 0; k < placed.Count(); ++k) {
    // The orders run -99, 1, 101 for the first three figures. The top band then ends at 200, below
    // the 300 given to a card screen opened over a page of three. A figure that cannot be made
    // leaves its band empty.
    const Handle<SpriteAnimation> figure =
        CreateSceneCharacter(*placed[k], charRoot, k * kCharacterOrderStep - (kCharacterOrderStep - 1), "Default");
    if (figure) chars.Add(figure);
  }
  if (const Ref<GeneralReward> reward = stage->FirstClearRewards.GetOr(0)) clearReward->SetBox(reward);
  UpdateUI();
}

void StoryDungeonPreview::UpdateUI() {
  if (msdd) clearReward->Acquired(IsCleared(*user, msdd->ID));
}

void TrainingPage::Apply(const Ref<MasterStoryDungeonDungeon>& stage, const Ref<UserInfo>& player) {
  msdd = stage;
  user = player;
  SetActive(true);
  storyCardViewer->Apply(stage, player);
  UpdateUI();
}

// Rewrites the texts as well as the reward, so a player update renews the whole page except the
// card strip.
void TrainingPage::UpdateUI() {
  if (!msdd) return;
  ShowFirstReward(clearReward, *msdd, *user);
  descTitle->SetText(ClientUtil::GetLocalStr(msdd->DescTitle));
  desc->SetText(ClientUtil::GetLocalStr(msdd->Desc));
  goalLabel->SetText(GoalText(*msdd));
}

// ---- The book ----

void StoryDungeonMenu::Init(const Ref<UserInfo>& player, const Ref<MasterStoryDungeon>& book) {
  user = player;
  msd = book;
  dungeonInfos = MasterTable::Instance().MasterStoryDungeonDungeon.Where(
      [&](const Ref<MasterStoryDungeonDungeon>& stage) { return stage && stage->DungeonID == book->ID; });
  title->SetText(book->GetName());
  shopPage->SetActive(!book->TrainingBook);
  storyDungeonPreview->SetActive(!book->TrainingBook);
  trainingPage->SetActive(book->TrainingBook);
  const int cleared = user->GetStoryDungeonClearCount(book);
  // The number of cleared stages serves as the index of the next one: with 3 of 10 cleared the
  // book opens at index 3, page 4. With all 10 cleared it opens at the shop, or at index 9 for a
  // training book, which has no shop.
  int first = cleared;
  if (cleared >= dungeonInfos.Count()) first = book->TrainingBook ? dungeonInfos.Count() - 1 : -1;
  bookCover->SetColor(book->GetBookColor());
  UpdateUI(first);
}

void StoryDungeonMenu::ShowStage(int stageID) {
  const int index =
      dungeonInfos.FindIndex([&](const Ref<MasterStoryDungeonDungeon>& stage) { return stage->ID == stageID; });
  // An unknown stage leaves the page alone, and the page already shown is not built again.
  if (index >= 0 && index != curDungeonIdx) UpdateUI(index);
}

// A battle of another page, taken up over the book after a restart: the result's way on and its retry go from the
// page of the stage fought.
void StoryDungeonMenu::TurnToBattle() {
  const Ref<BattleSnapShot> fought = ModeBattle::BattleOver(*this);
  // Battles of other modes are ignored, since their IDs do not name stages of this book.
  if (fought && fought->Mod == kMode) ShowStage(fought->GetIntModID());
}

void StoryDungeonMenu::ShowAllCards() {
  const Ref<MasterStoryDungeonDungeon> stage = dungeonInfos.GetOr(curDungeonIdx);
  if (!stage) return;
  const Handle<Node> from = storyDungeonPreview->showAllCardBtn;
  const Ref<UserInfo> player = user;
  // Computed as for the card strip, to lie above all the page's figure bands.
  const int order = kCharacterOrderStep * stage->SceneChars.Count();
  ClientUtil::LoadScene<CardListPopup>(
      "CardListPopup",
      [player, stage, from, order](Handle<CardListPopup> popup) {
        popup->SetSort(order);
        popup->Apply(player, stage->PresetDeck, stage->HighlightCards, stage->CardLevel, stage->CardGrade,
                     stage->CardSkillLevelMax, from);
      },
      this);
}

// Shows the stage at the index, or the shop for -1. Other indexes must lie within dungeonInfos,
// which is read unchecked below. A training book refuses -1 and keeps its present page, which is
// also what stops Next at its last stage.
void StoryDungeonMenu::UpdateUI(int index) {
  if (index == -1 && msd->TrainingBook) return;
  curDungeonIdx = index;
  shopGroup->SetActive(index == -1);
  const int stages = dungeonInfos.Count();
  if (index == -1) {
    subTitle->SetText(GetLocalStr("Story_Shop_Subtitle"));
    // The shop counts as the page after the last stage: page 11 in a book of 10.
    pageLabel->SetText(ToText(stages + 1));
    shopPage->Apply(msd, user);
    trainingPage->SetActive(false);
    storyDungeonPreview->SetActive(false);
  } else {
    // The card strip is about to be filled anew, so an info box still open for one of its cards is
    // closed.
    Send(EPopupMsg::HideCardInfoBox);
    const Ref<MasterStoryDungeonDungeon> stage = dungeonInfos[index];
    shopPage->SetActive(false);
    if (msd->TrainingBook) {
      trainingPage->Apply(stage, user);
    } else {
      storyDungeonPreview->Apply(stage, user);
    }
    const std::string name = stage->GetName();
    subTitle->SetText(name == ToText(index + 1) ? "" : name);  // a nameless stage goes by its page number
    pageLabel->SetText(ToText(index + 1));
    totalPageLabel->SetText(Format("{0} / {1}", pageLabel->GetText(), stages));
  }
  bookTag->SetActive(true);
  prev->SetActive(index == -1 || index > 0);
  const int cleared = user->GetStoryDungeonClearCount(msd);
  // A stage must be cleared before the next page opens: with 3 of 10 cleared, indexes 0 to 2 have
  // the button and 3 does not. Once all are cleared, the last stage leads on to the shop, except
  // in a training book.
  next->SetActive(index >= 0 && index < cleared && !(msd->TrainingBook && index == stages - 1));
}

// The language is polled each late frame, and the titles are written again only when it has
// changed.
void StoryDungeonMenu::OnLateFrame() {
  if (language_.Changed()) OnLocalize();
}

void StoryDungeonMenu::OnLocalize() {
  if (!msd) return;
  title->SetText(msd->GetName());
  if (curDungeonIdx == -1) return subTitle->SetText(GetLocalStr("Story_Shop_Subtitle"));
  if (const Ref<MasterStoryDungeonDungeon> stage = dungeonInfos.GetOr(curDungeonIdx))
    subTitle->SetText(stage->GetName());
}

void StoryDungeonMenu::Next() {
  const int stages = dungeonInfos.Count();
  // The order of the checks gives the cycle: from -1 to 0, on through the stages, and from the
  // last one back to -1.
  if (curDungeonIdx >= stages) return;
  if (curDungeonIdx < stages - 1) return UpdateUI(curDungeonIdx + 1);  // from the shop, the first stage
  UpdateUI(-1);
}

void StoryDungeonMenu::Prev() {
  if (curDungeonIdx == 0) return;
  // Back from the shop lies the last stage; the first stage has nothing before it.
  UpdateUI(curDungeonIdx == -1 ? dungeonInfos.Count() - 1 : curDungeonIdx - 1);
}

void StoryDungeonMenu::StartDungeon() {
  if (curDungeonIdx == -1) return Log::Error("curDungeonIdx is -1");
  // The stage is fixed here and captured below, so turning the page before the battle is ready
  // does not change what the banner shows.
  const Ref<MasterStoryDungeonDungeon> stage = dungeonInfos[curDungeonIdx];
  // The loading view goes up before the request, so it covers the wait for the answer.
  SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, kMode, stage->ID});
  const Dict params{{"StoryDungeonID", stage->ID}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}};
  const Handle<StoryDungeonMenu> self = this;
  ModeBattle::Start(user, kMode, params, this, [self, stage](const Ref<GameMaster>& engine, const Dict&) {
    engine->InformalBattle = true;  // a story battle's actions are not kept for going on after a restart
    ModeBattle::OpenBattle(engine, self);
    // A training book's stage says what it asks, over its battle.
    if (self->msd->TrainingBook) {
      ClientUtil::LoadScene<TrainingBookStarter>(
          "TrainingBookStarter", [stage](Handle<TrainingBookStarter> banner) { banner->Init(stage); }, self);
    }
  });
}

void StoryDungeonMenu::ReqAllCollectReward() {
  if (!msd->AllCollect(user)) return;
  SendToFather(EPopupMsg::WaitBoxOn, {});
  const Handle<StoryDungeonMenu> self = this;
  user->CallCloudFunction("ReqAllCollectReward", {{"DungeonID", msd->ID}}, [self](const CloudResult& result) {
    // A closed menu no longer passes messages on, so the wait box is taken down through the app's
    // services. Every path of the answer has to remove it.
    if (!self || self->sceneClosed) return AppServices::Get().WaitBoxOff();
    self->SendToFather(EPopupMsg::WaitBoxOff, {});
    if (!result.Succeeded()) {
      self->SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
      // Rewards already taken mean the shop page is out of date, so it is drawn again along with
      // the message.
      if (result.ErrNo() == "ALREADY_TAKEN") self->shopPage->UpdateUserInfo();
      return;
    }
    const Value rewards = result.reply.GetOr("Rewards");
    self->StartRoutine(ShowCollectionReward(self, rewards.IsList() ? rewards.AsList() : List<Value>()));
  });
}

void StoryDungeonMenu::ClaimTrickTutorialReward() {
  // Only this one book has the tutorial reward, and a player whose history already holds it sends
  // no request.
  if (msd->ID != kTrickBook || user->CheckStoryCollectRewardTakeHistory(kTrickTutorialStage)) return;
  const Handle<StoryDungeonMenu> self = this;
  user->CallCloudFunction("StoryDungeonEnd", {{"StoryDungeonID", kTrickTutorialStage}},
                          [self](const CloudResult& result) {
                            // A failed claim ends quietly: no wait box was raised, and no message
                            // is shown.
                            if (!self || self->sceneClosed || result.failed) return;
                            const Value rewards = result.reply.GetOr("Rewards");
                            self->StartRoutine(ShowTrickReward(self, rewards));
                          });
}

bool StoryDungeonMenu::CoveredBy(const std::string& sceneName) { return sceneName == "Battle2"; }

void StoryDungeonMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
      // Hidden pages are skipped; they are filled afresh by Apply when UpdateUI next shows them.
      if (trainingPage->IsActive()) trainingPage->UpdateUI();
      if (storyDungeonPreview->IsActive()) storyDungeonPreview->UpdateUI();
      if (shopPage->IsActive()) shopPage->UpdateUserInfo();
      break;
    case GoNext:
      // The page turns to the stage fought before moving on. If index 2 is in view but index 4 was
      // fought, Next must lead to 5, not 3.
      TurnToBattle();
      Next();
      break;
    case Retry: TurnToBattle(); break;
    case GoToWorldMap:
    case GoToStoryMain: Close(); break;
    case StartStory: StartDungeon(); break;
    case TrickTutorialClear: ClaimTrickTutorialReward(); break;
    default: break;
  }
}

void StoryDungeonMenu::Close() {
  ScenePopupController::Close();
  Send(EPopupMsg::HideCardInfoBox);
  // The pool is shared and outlives this screen, so the figures made for the pages are cleared as
  // the book closes.
  if (const Handle<CharacterManager> pool = CharacterManager::Instance()) pool->ClearCreatedObjects();
}

// ---- The tale inside the battle ----

void StoryDescPopup::OnOpen(const Ref<GameMaster>& master, const Handle<BattleBoard>& view,
                            const Ref<InGamePopupBox>& info) {
  gm = master;
  gv = view;
  InGamePopupView::OnOpen(master, view, info);
  SetActive(true);
  blocker->SetActive(true);
  blocker->On();
  Apply(info);
}

void StoryDescPopup::Apply(const Ref<InGamePopupBox>& info) {
  // A box of another kind gives null here; the text is then empty and OnClose sends no answer.
  data = info ? info.Cast<IGPB_Story>() : nullptr;
  spd = data ? data->data : nullptr;
  InGamePopupView::Apply(info);
  descLabel->SetText(spd ? ClientUtil::GetLocalStr(spd->Story) : "");
}

// Any answer closes the engine's box, which then closes this view.
void StoryDescPopup::OnClose() {
  // Once the page is leaving, the engine's box is already closed and must not be answered again.
  if (gv && data && !leaving) gv->SendUserAction("StartClose", 0, data->ID);
}

// The battle screen has already gone on: the page leaves by itself and takes its object with it.
void StoryDescPopup::OnBoxClosed() {
  // The flag has to be set before the routine starts: it keeps OnClose silent and lets Close
  // destroy the object.
  leaving = true;
  StartRoutine(StartClose());
}

// Its routines stop as it hides, so the object goes from here.
void StoryDescPopup::Close() {
  InGamePopupView::Close();
  // Closing in answer to the player only hides the view; the object is destroyed only on the
  // leaving path, after the base class has finished with it.
  if (leaving) Destroy(GetNode());
}

Routine StoryDescPopup::StartClose() {
  blocker->Off();
  // The wait applies only when the battle is over, giving the blocker its time to go; during a
  // running battle the page closes at once.
  if (gm && gm->battleStatus && gm->battleStatus->IsOver) co_await Seconds(blocker->time);
  Close();
}

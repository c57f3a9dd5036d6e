/*
 * Lists the enabled books on shelves and keeps each row in step with the player's progress. The
 * library's Init fills the rows, gives each a way back to the library and only then refreshes
 * their state; later player messages repeat just that refresh. A row fills three looks of its
 * book, switches between them, and passes taps to the library, which loads the pages and hides
 * itself while they are open. The map's token works out its own badge from the same records.
 */
#include "features/modes/story/story_library.h"

#include "core/math_util.h"
#include "data/master/master_card.h"
#include "data/master/master_outpost.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/noti_data.h"
#include "data/player/user_info.h"
#include "features/modes/story/story_menu.h"
#include "platform/render/texture.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/screen.h"

namespace {

constexpr int kBooksPerShelf = 4;
// The list scrolls only above this number: 12 books, three full shelves, stay fixed and a 13th
// frees the scroll.
constexpr int kScrollingBooks = 12;
// With fewer books than this the library also shows its commingSoon node.
constexpr int kFullLibrary = 9;

int StageCount(const MasterStoryDungeon& book) {
  return MasterTable::Instance().MasterStoryDungeonDungeon.Count(
      [&](const Ref<MasterStoryDungeonDungeon>& stage) { return stage && stage->DungeonID == book.ID; });
}

bool IsNew(const UserInfo& user, int bookID) {
  return user.NotiData && user.NotiData->NewOpenedStoryDungeon.Contains(bookID);
}

}  // namespace

// ---- A book ----

void StoryBook::OnCreate() { oriBookPos = animRoot->GetNode()->LocalPosition(); }

void StoryBook::Apply(const Ref<MasterStoryDungeon>& book) {
  msd = book;
  bookCover->SetColor(book->GetBookColor());
  // An empty name and the word "None" both mean no picture of its own, and the look keeps the one
  // it has.
  if (!book->BookBG.empty() && book->BookBG != "None") bookBG->SetTexture(Texture::Load("Map/" + book->BookBG));
  if (const Handle<CharacterManager> pool = CharacterManager::Instance(); pool && !book->MainChar.empty()) {
    const Ref<Texture> figure = pool->LoadCharacterTexture(book->MainChar);
    charShadow->SetTexture(figure);
    if (charImg) charImg->SetTexture(figure);
  }
  if (bookTitle) bookTitle->SetText(book->GetName());
}

void StoryBook::SetBookTitle(const std::string& text) {
  if (bookTitle) bookTitle->SetText(text);
}

void StoryBook::SetBookProgress(const std::string& text) { progressLabel->SetText(text); }

// Fades the book in while it moves to its resting place, both after the same random delay. With
// random units of 0.5 it starts 45 off in y and waits 0.2 seconds. The target is the position kept
// at creation, so playing this again in mid-move does not shift the book for good.
void StoryBook::ShowAppearAnim() {
  const Handle<Node> root = animRoot->GetNode();
  animRoot->SetAlpha(0);
  root->SetLocalPosition(oriBookPos + Vec3{0, static_cast<float>(40 + 10 * Util::RandomUnit()), 0});
  const float delay = static_cast<float>(0.1 + 0.2 * Util::RandomUnit());
  Tween::Alpha(animRoot, 1, 0.1f).Delay(delay);
  Tween::Move(root, oriBookPos, 0.4f).Eased(Ease::OutBack).Delay(delay);
}

void StoryBook::OnLocalize() {
  if (bookTitle && msd && bookTitle->GetText() != "???") bookTitle->SetText(msd->GetName());
}

// ---- A row of the shelf ----

void UIListItemStoryDungeon::Apply(const Ref<MasterStoryDungeon>& book) {
  UIListItem::Apply(book);
  // All three looks are filled at once, so a later change of state only has to switch which one is
  // active.
  for (const Handle<StoryBook>& look : {closedBook, openedBook, finishedBook}) look->Apply(book);
  // This has to follow the loop, since StoryBook::Apply writes the real name into the title.
  closedBook->SetBookTitle("???");
  GetNode()->SetName(Format("StoryDungeon{0}", book->ID));
}

// Works out the row's state from the player and must run before OpenDungeon or ToastClosedMsg,
// which rely on the flags and the player kept here.
void UIListItemStoryDungeon::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  const Ref<MasterStoryDungeon> book = data;
  dungeonOpened = book->IsOpen(user);
  const int cleared = user->GetStoryDungeonClearCount(book);
  const int stages = StageCount(*book);
  allClear = cleared >= stages;
  dungeonFinished = book->IsFinished(user);
  // Exactly one look is active: a book that is not open shows as closed even if it counts as
  // finished.
  closedBook->SetActive(!dungeonOpened);
  openedBook->SetActive(dungeonOpened && !dungeonFinished);
  finishedBook->SetActive(dungeonOpened && dungeonFinished);
  if (dungeonOpened) {
    // With 3 of 5 stages cleared the label reads "3/5"; at 5 of 5 it changes to the collecting
    // text, which shows as long as the book is not yet finished.
    openedBook->SetBookProgress(allClear ? ClientUtil::GetLocalStr("Story_State_Collecting")
                                         : Format("{0}/{1}", cleared, stages));
  }
  if (newNoti) newNoti->SetActive(IsNew(*user, book->ID) || book->RemainAllCollectReward(user));
  if (trickQuestIcon) GameContentToken::UpdateQuestPlace(trickQuestIcon, user, "StoryDungeon", book->ID, -1);
}

// Acts only on an open book, and ToastClosedMsg only on a closed one, so a tap gets one answer in
// either state.
void UIListItemStoryDungeon::OpenDungeon() {
  if (!dungeonOpened) return;
  if (newNoti && newNoti->IsActive()) {
    // The new mark goes out at once, without waiting for fresh player data; the badge stays only
    // if a reward still waits.
    newNoti->SetActive(data->RemainAllCollectReward(user));
    mom->OnMessage(nullptr, EPopupMsg::NewStoryDungeonTouched, {data->ID});
  }
  mom->OpenBook(data);
}

void UIListItemStoryDungeon::ToastClosedMsg() {
  if (dungeonOpened) return;
  const Ref<MasterStoryDungeon> book = data;
  const MasterTable& tables = MasterTable::Instance();
  std::string text;
  // A negative level or chapter means no such condition. The conditions that exist are joined into
  // one message, and chapters or cards absent from the tables are left out.
  if (book->ReqUserLevel >= 0) text += FormatLocal("TOAST_FORM_STORY_REQUSERLV", book->ReqUserLevel);
  if (book->ReqChapterID >= 0) {
    if (const Ref<MasterOutpost> chapter = tables.MasterOutpost.GetOr(book->ReqChapterID)) {
      text += FormatLocal("TOAST_FORM_STORY_REQCHAPTER", chapter->GetName());
    }
  }
  if (!book->ReqCardIDs.Empty()) {
    text += ClientUtil::GetLocalStr("TOOLTIP_STORY_BOOK") + "\n\n";
    List<std::string> names;
    for (const int id : book->ReqCardIDs) {
      if (const Ref<MasterCard> card = tables.MasterCard.GetOr(id)) names.Add(card->GetName());
    }
    text += Text::Join(names, "\n");
  }
  mom->OnMessage(nullptr, EPopupMsg::RequireToastMsg, {text});
}

// ---- The library ----

void StoryLibrary::OnCreate() { shelf->SetActive(false); }

void StoryLibrary::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  List<Ref<MasterStoryDungeon>> books = MasterTable::Instance().MasterStoryDungeon.Where(
      [](const Ref<MasterStoryDungeon>& book) { return book && book->Enabled; });
  books.SortBy([](const Ref<MasterStoryDungeon>& book) { return book->Order; });
  storyList->Apply(books, user, this);
  // The rows exist only after the list is applied, and they need the library before they can be
  // tapped.
  for (const auto& row : storyList->GetAllItems<UIListItemStoryDungeon>()) row->mom = this;
  if (scroll) scroll->SetEnabled(books.Count() > kScrollingBooks);
  commingSoon->SetActive(books.Count() < kFullLibrary);
  RefreshRows();
  // Rounds up, so a partly filled shelf is still drawn: 8 books give 2 shelves, 9 give 3 and none
  // gives 0.
  const int shelves = (books.Count() + kBooksPerShelf - 1) / kBooksPerShelf;
  for (int index = 0; index < shelves; ++index) {
    const Handle<Node> copy = Instantiate(shelf, shelfGrid);
    copy->SetLocalPosition({});
    // The template was switched off at creation, so each copy has to be switched on.
    copy->SetActive(true);
  }
  shelfGrid->Reposition();
}

void StoryLibrary::RefreshRows() {
  for (const auto& row : storyList->GetAllItems<UIListItemStoryDungeon>()) row->UpdateUserInfo(user);
}

void StoryLibrary::OpenBook(const Ref<MasterStoryDungeon>& book) {
  ClientUtil::LoadScene<StoryDungeonMenu>(
      "StoryDungeon", [player = user, book](Handle<StoryDungeonMenu> pages) { pages->Init(player, book); }, this);
}

void StoryLibrary::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GameModMenu::OnMessage(sender, msg, param);
  // The sender may be null, as it is in the messages this class sends to itself; the empty name
  // then matches no scene.
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case Opened:
      if (senderName == "StoryDungeon") {
        SetActive(false);
        OnMessage(nullptr, HideWorldMapTokenFocuse, {});
      }
      break;
    case Closed:
      // A library that has itself been closed must not come back when its book closes after it.
      if (senderName == "StoryDungeon" && !sceneClosed) {
        SetActive(true);
        OnMessage(nullptr, ShowWorldMapTokenFocuse, {});
      }
      break;
    case UserInfoUpdated:
    case AddQuestCount: RefreshRows(); break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}

// ---- The map's token ----

void StoryDungeonToken::UpdateUserData(const Ref<UserInfo>& player) {
  GameContentToken::UpdateUserData(player);
  // Training books are left out of the token's check for waiting rewards.
  const bool rewardWaits = MasterTable::Instance().MasterStoryDungeon.Any([&](const Ref<MasterStoryDungeon>& book) {
    return book && !book->TrainingBook && book->RemainAllCollectReward(player);
  });
  const bool newBooks = player->NotiData && !player->NotiData->NewOpenedStoryDungeon.Empty();
  // A locked token shows no badge, whatever waits behind it.
  newNoti->SetActive(!IsLocked() && (newBooks || rewardWaits));
}

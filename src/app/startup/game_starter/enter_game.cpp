/*
 * Takes a player whose data has arrived from the title screen into the hub. OnEnterGame leads: it
 * updates the card values, collects the deck notices and sets the hub up, then either hands over
 * to a live match or opens the entry screens one after another, with WaitOtherPopup as the gate
 * between them. HideHub has to run earlier, because it finds the mainMenu and worldMap that the
 * other steps use.
 */
#include "app/hub/game_manager.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/main_menu.h"
#include "app/startup/game_starter.h"
#include "app/startup/login/nickname_window.h"
#include "app/startup/settings/option_panel.h"
#include "app/startup/title_scene.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/world_map.h"
#include "battle/model/card_info.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_table.h"
#include "data/player/deck_notices.h"
#include "data/player/user_info.h"
#include "features/online/friends/friend_manager.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/device/freed_memory.h"
#include "platform/device/preferences.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

// A screen that follows another needs a frame or two to appear.
constexpr int kQuietFrames = 3;

// Updates the cards against the deck whose index the preferences hold. An index that the player's
// decks do not have gives no deck, and the cards then take skill index 0.
void UpdateCardValues(const UserInfo& user) {
  const int index = Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX");
  const Ref<BattleSetting> deck = user.BattleSetting.HasIndex(index) ? user.BattleSetting[index] : nullptr;
  for (const Ref<CardInfo>& card : user.allCards) card->UpdateBasicInfo(deck ? deck->GetCardTrSkillIdx(card->ID) : 0);
}

// One for each card that the server has had to take out of some decks.
List<std::string> TakeDeckNotices(UserInfo& user) {
  List<std::string> notices;
  // The exchange empties the player's list before the loop begins, so an entry gives its notice
  // once and a second call finds nothing.
  for (const Ref<InvalidIndexCardInfo>& entry : std::exchange(user.invalidIndexCardInfos, {})) {
    notices.Add(DeckNotice(user, *entry));
  }
  return notices;
}

}  // namespace

void GameStarter::HideHub() {
  const auto scene = GetNode()->GetScene();
  // The search takes in inactive nodes, so the two are found even where the scene has them
  // switched off.
  mainMenu = scene->Find<MainMenu>(Search::WithInactive);
  worldMap = scene->Find<WorldMap>(Search::WithInactive);
  mainMenu->ui->SetActive(false);
  MainCardTable::Instance->SetActive(false);
  worldMap->contents->SetActive(false);
}

Routine GameStarter::OnEnterGame(Ref<UserInfo> user) {
  for (const Ref<EnchantEvent>& event : GameManager::Instance()->GetCurrEvent()) {
    if (event->Action != "ShowGacha") continue;
    // For this action Param2 is the key of a shop entry written as text: "12" caches the picture
    // of entry 12, if its name points to the content server.
    CacheIfOnCDN(MasterTable::Instance().CardGachaShop[ToInt32(event->Param2)]->Img);
  }
  UpdateCardValues(*user);
  const List<std::string> notices = TakeDeckNotices(*user);
  SetUpHub(user);
  // With a match to go back to, the entry ends here and none of the screens below opens.
  if (ResumeLiveMatch(user)) co_return;
  // Not under a screen that the entry opens, such as the end of a skip cut off before it: that one's close offers it.
  mainMenu->OfferFollowUpTutorial();
  // Read before the waits, because they last until no tutorial is showing; asked after them, the
  // answer would be lost.
  const bool tutorialShowing = TutorialSystem::IsAnyShowing();

  if (user->Nickname.empty()) co_await AskFirstNickname(user);
  co_await WaitOtherPopup();
  if (!notices.Empty()) {
    co_await WaitOtherPopup();
    ClientUtil::ShowPopupBox(notices, mainMenu);
  }
  co_await WaitOtherPopup();
  // An entry that met a tutorial ends with the daily attendance, without the login warning and the
  // full-screen notice.
  if (tutorialShowing) {
    GameManager::Instance()->ShowDailyAttendance(mainMenu);
    co_return;
  }
  // The whole list is compared, so a second linked login beside this one makes it unequal and
  // gives no warning.
  if (GameServerClient::Instance().GetLinkedAuthList() == List<std::string>{"twitter"}) {
    WarnOfExpiringLogin(user);
    co_await WaitOtherPopup();
  }
  // Runs as a routine of GameManager, and OnEnterGame ends without waiting for it.
  GameManager::Instance()->StartRoutine(GameManager::Instance()->ShowFullScreenNotice(mainMenu, user));
}

// The order matters: the hub's parts get the player before the title screen is switched off, and
// `ready` is set only after the world map has been filled and its raid list asked for.
void GameStarter::SetUpHub(const Ref<UserInfo>& user) {
  worldMap->Init(user, mainMenu);
  mainMenu->myHome->Init(user);
  TutorialSystem::Instance->Init(user, mainMenu);
  mainMenu->Init(user);
  mainMenu->RequestBaseWorld();

  titleScene->SetProgress(GetLocalStr("GETTING_IN_FINALLY"), false);
  titleScene->Off();
  mainMenu->OnEnterGame();
  StartFirstTutorials(user);
  FriendManager::Instance().FetchRecommendedFriendsInfo();

  worldMap->ShowContents();
  worldMap->Apply(user, MasterTable::Instance());
  worldMap->UpdateGameModTokens();
  worldMap->FetchRaidList();
  mainMenu->ready = true;
  FreedMemory::ReturnPromptly();
}

void GameStarter::StartFirstTutorials(const Ref<UserInfo>& user) {
  // A star in the Outpost, a stored battle seed or a nickname shows earlier play and rules the
  // first tutorials out. Otherwise a device without the Intro key starts "Intro"; one that has it
  // goes on to the training dungeon, as long as the clear record there is negative.
  if (user->GetModStarRecord("Outpost", 0) >= 1 || !user->LastBattleSeed.empty() || !user->Nickname.empty()) return;
  if (!Preferences::HasKey("TutorialDone_Intro")) {
    TutorialSystem::Instance->StartTutorial("Intro");
  } else if (user->GetModClearRecord("TrainingDungeon", 1) < 0) {
    TutorialSystem::Instance->StartTutorial("GoFirstTrainingDungeon");
  }
}

// True means that the player has a seat in a match, not that the match has opened: the address is
// still being asked for. The reply opens the scene later or, when it fails, only takes the wait
// box away.
bool GameStarter::ResumeLiveMatch(const Ref<UserInfo>& user) {
  const Ref<PvPUserInfo> mine =
      user->PvPInfo
          ? user->PvPInfo->players.Find([&](const auto& player) { return player->objectId == user->objectId; })
          : nullptr;
  if (!mine) return false;
  mainMenu->WaitBoxOn();
  user->CallCloudFunction("GetPvPBattleAddress", {}, BindWeak([this, user, mine](const CloudResult& result) {
                            mainMenu->WaitBoxOff();
                            // A reply that took the match away leaves no room to go back to.
                            const Ref<PvPInfo> seat = user->PvPInfo;
                            if (!result.Succeeded() || !seat) return;
                            const auto room = New<PvPRoomInfo>();
                            room->address = result.reply.GetOr("address").ToString();
                            // A reply that names no scheme is taken to mean secure web sockets.
                            room->scheme = result.reply.GetOr("scheme", "wss").ToString();
                            room->roomId = seat->roomId;
                            room->sessionId = mine->sessionId;
                            const bool arena = seat->mod == "PvPArena";
                            ClientUtil::LoadScene<PvPScene>(
                                "PvPScene",
                                [hub = mainMenu, user, room, arena](Handle<PvPScene> scene) {
                                  hub->OnMessage({}, EPopupMsg::ShowBattleLoading, {true, user->Level, "PvPContinue"});
                                  scene->Init(user, 0,
                                              arena ? CardInfo::StatReviseType::None : CardInfo::StatReviseType::Normal,
                                              room, true, true);
                                },
                                mainMenu);
                          }));
  return true;
}

Routine GameStarter::AskFirstNickname(Ref<UserInfo> user) {
  co_await WaitOtherPopup();
  const auto init = [user](Handle<NicknameWindow> window) {
    UserActionAnalyzer::Instance().OnCustomEvent("StartSetFirstNickname");
    window->Init(user);
  };
  ClientUtil::LoadScene<NicknameWindow>("NicknamePopup", init, mainMenu);
  // What ends the wait is a nickname on the player object, not the closing of the window, so the
  // entry cannot go on without a name.
  co_await Until([&] { return !user->Nickname.empty(); });
  UserActionAnalyzer::Instance().OnCustomEvent("EndSetFirstNickname");
  if (mainMenu->chatMenu) mainMenu->chatMenu->slider->SetActive(true);
}

void GameStarter::WarnOfExpiringLogin(const Ref<UserInfo>& user) {
  const auto showLinks = [user](Handle<OptionPanel> options) {
    options->Init(user);
    options->ShowAccountLinkPage();
  };
  ClientUtil::ShowPopupBox(GetLocalStr("POPUP_EXPIRE_TWITTER_LOGIN2"), this, BindWeak([showLinks, this] {
                             ClientUtil::LoadScene<OptionPanel>("OptionPopup", showLinks, this);
                           }));
}

// Returns only after a full round of three quiet frames. If a popup appears in the second frame,
// `busy` stays true to the end of that round and a new round begins. Even with nothing open the
// caller therefore loses three frames, which is the time a following screen has to show itself.
Routine GameStarter::WaitOtherPopup() {
  for (bool busy = true; busy;) {
    busy = false;
    for (int frame = 0; frame < kQuietFrames; ++frame) {
      busy = busy || mainMenu->GetPopupCount() > 0 || TutorialSystem::IsAnyShowing();
      co_await NextFrame();
    }
  }
}

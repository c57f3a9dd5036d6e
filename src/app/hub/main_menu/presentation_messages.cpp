#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/main_menu/messages.h"
#include "app/hub/top_bar.h"
#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/shortcuts.h"
#include "app/world_map/world_map.h"
#include "battle/model/card_info.h"
#include "battle/view/scene/game_view.h"
#include "core/server_clock.h"
#include "core/util.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_achievement.h"
#include "data/master/master_quest.h"
#include "data/master/master_raid_pass.h"
#include "data/master/master_records.h"
#include "data/master/master_world_map_token.h"
#include "data/player/pass_records.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "features/guild/guild_chat.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/social/chat/chat_menu.h"
#include "platform/render/camera.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/panel.h"
#include "ui/framework/gestures/draggable_target.h"
#include "ui/framework/motion/motion_effects.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/skill_box.h"
#include "ui/widgets/decks/user_stat_viewer.h"

namespace {

void ShowMenuButton(const Handle<SlidePanelMenu>& menu, const Value& show) {
  if (menu) menu->ShowButton(show.As<bool>());
}

bool ShowsButton(const Handle<SlidePanelMenu>& menu) { return menu && menu->menuBtn->IsEnabled(); }

void Include(List<Handle<IPopup>>& screens, const Ref<IPopup>& screen, bool included) {
  screens.Remove(screen);
  if (included) screens.Add(screen);
}

}  // namespace

// The cameras: a shake, the scouter's grey, the layers seen and the map's place.
bool HubMessages::OnCamera() {
  switch (msg) {
    using enum EPopupMsg;
    case ShakeCamera: hub.shaker->DoShake(param[0].As<float>(), 0.005f); break;
    case ScouterCameraOn:
      hub.grayScale->Go();
      hub.scouterCam->SetActive(true);
      break;
    case ScouterCameraOff:
      hub.grayScale->Stop();
      hub.scouterCam->SetActive(false);
      break;
    case GrayscaleFadeIn: hub.grayScale->FadeIn(param[0].As<float>()); break;
    case GrayscaleFadeOut:
      if (!hub.scouterCam->IsActive()) hub.grayScale->FadeOut(param[0].As<float>());
      break;
    case NonGrayscaleCameraOn:
    case NonGrayscaleCameraOff: hub.nonGrayscaleCamera->SetActive(msg == NonGrayscaleCameraOn); break;
    case SetCamLayer: {
      const uint32_t bit = Layers::Bit(Layers::Find(param[0].AsText()));
      hub.cam->layerMask = param[1].As<bool>() ? hub.cam->layerMask | bit : hub.cam->layerMask & ~bit;
      break;
    }
    case SetWorldMapPosToFirst: hub.worldMapDragger->GetNode()->SetLocalPosition(MainMenu::kFirstMapPosition); break;
    default: return false;
  }
  return true;
}

// The frame around the screens: immersion, the wait box, the back button, the social buttons and the ticker.
bool HubMessages::OnFrame() {
  switch (msg) {
    using enum EPopupMsg;
    case EmersiveOn:
    case EmersiveOff: hub.SetEmersiveMode(msg == EmersiveOn, 0.1f); break;
    case WaitBoxOn: hub.WaitBoxOn(); break;
    case WaitBoxOff: hub.WaitBoxOff(); break;
    case UpdateBackBtn: hub.UpdateBackBtn(); break;
    case HideBackBtn: hub.backBtn->SetActive(false); break;
    case ShowBackBtnUILayer:
      Include(hub.showBackBtnUILayerScenes, param[0].As<Ref<IPopup>>(), true);
      hub.SetBackBtnUILayer(true);
      break;
    case HideBackBtnUILayer: hub.SetBackBtnUILayer(false); break;
    case ShowSocialBtns: ShowSocialButtons(param[0].As<bool>()); break;
    case ShowGachaBroadcaster:
      // Each screen that covers the ticker hides it until it goes; the ticker keeps fetching meanwhile. A surplus of
      // shows is kept, as the home's controls keep theirs.
      hub.showGachaBroadcaster += param[0].As<bool>() ? 1 : -1;
      if (hub.gachaBroadcaster) hub.gachaBroadcaster->SetVisible(hub.showGachaBroadcaster >= 0);
      break;
    default: return false;
  }
  return true;
}

// The side menus' buttons and the map's shortcuts, shown, asked about or in their small form.
bool HubMessages::OnSideMenus() {
  switch (msg) {
    using enum EPopupMsg;
    case ShowDiaryButton: ShowMenuButton(hub.diaryMenu, param[0]); break;
    case ShowChatButton: ShowMenuButton(hub.chatMenu, param[0]); break;
    case ShowPassButton: ShowMenuButton(hub.passMenu, param[0]); break;
    case ShowLeftSideButton:
      for (const Handle<SlidePanelMenu>& menu : hub.SideMenus()) ShowMenuButton(menu, param[0]);
      break;
    case IsShowDiaryButton: Answer(ShowsButton(hub.diaryMenu)); break;
    case IsShowChatButton: Answer(ShowsButton(hub.chatMenu)); break;
    case IsShowPassButton: Answer(ShowsButton(hub.passMenu)); break;
    case ShowWorldMapUI:
      hub.showWorldMapUI = param[0].As<bool>();
      SlideTheShortcuts();
      break;
    case SetLeftSideButtonSimpleMode:
      Include(hub.leftPanelSimpleModeScenes, sender, param[0].As<bool>());
      hub.UpdateLeftSideButtonSimpleMode();
      break;
    default: return false;
  }
  return true;
}

// The home's looks: a skin tried on, its controls and the summon's glow.
bool HubMessages::OnHomeLook() {
  const Handle<MyHomeMenuController>& home = hub.myHome;
  switch (msg) {
    using enum EPopupMsg;
    case UISkinPreview:
      hub.mailBtnBack->SetColor(hub.tweenMailBtn->from);  // unfaded, in case the skin leaves it alone
      hub.ApplyUISkin(param[0].As<int>());
      MainCardTable::Instance->UpdateSkin(param[0].As<int>());
      hub.tweenMailBtn->from = hub.mailBtnBack->GetColor();
      hub.UpdateMailButtonColor();
      break;
    case ShowMyHomeUI:
      hub.showMyHomeUI += param[0].As<bool>() ? 1 : -1;  // a surplus of shows is kept: screens count on it
      home->myHomeUI->SetActive(hub.showMyHomeUI >= 0);
      if (hub.showMyHomeUI >= 0) hub.OfferFollowUpTutorial();
      break;
    case ShowGachaReadyEff:
      home->ShowGachaReadyEff(param.GetOr(0, -1).As<int>(), param.GetOr(1).As<std::optional<List<Ref<MasterCard>>>>());
      break;
    case HideGachaReadyEff: home->HideGachaReadyEff(param.GetOr(0, false).As<bool>()); break;
    case ShowNextGachaReadyCard: home->ShowNextCard(); break;
    default: return false;
  }
  return true;
}

// The map's shortcuts are the map's: they stand at its edge while the map is seen with nothing over it. The home
// shows its social buttons, which they make way for, or the two columns would stand on each other; a screen over the
// map has the room at its edge for its own controls.
void HubMessages::SlideTheShortcuts() {
  if (!hub.worldMapShortcut) return;
  hub.worldMapShortcut->SlideInOut(hub.showSocialBtns || !hub.showWorldMapUI || !hub.GetPopups().Empty());
}

// They come back one after the other, mail, friends, news, and leave together.
void HubMessages::ShowSocialButtons(bool show) {
  hub.showSocialBtns = show;
  SlideTheShortcuts();
  if (show) {
    Tween::CancelAll(hub.socialBtns);
    Tween::Alpha(hub.socialBtns, 1, 0.1f).Eased(Ease::OutSine);
  }
  const auto play = [show](const List<Handle<Tweener>>& tweeners, float extraDelay) {
    for (const Handle<Tweener>& tweener : tweeners) {
      tweener->delay = show ? 0.45f + extraDelay : 0;
      tweener->Play(!show);
    }
  };
  play(hub.friendBtn->GetAll<Tweener>(), 0.05f);
  play(hub.newsFeedBtn->GetAll<Tweener>(), 0.1f);
  play({hub.tweenMailBtn}, 0);
}

bool HubMessages::OnNotice() {
  switch (msg) {
    using enum EPopupMsg;
    case RequireToastMsg:
      hub.Toast(param[0].ToString(), param.GetOr(1, AppServices::kToastHeight).As<float>(),
                param.GetOr(2, AppServices::kToastSeconds).As<float>());
      break;
    case ShowCriminalPopup: hub.ShowCriminalPopup(); break;
    case ShowAdRemovedToast:
      if ((Util::GetServerTime() - user->createdAt).TotalDays() < MasterTable::Const()->ShowAdRemovedToastDay) {
        hub.ShowAdRemovedToast();
      }
      if (!param.Empty()) UserActionAnalyzer::Instance().OnCustomEvent("Ads_Removed", {"AdType", param[0]});
      break;
    case TopBarExtra:
      if (param[0].As<bool>()) {
        hub.topbar->ShowTopBarExtra(param.GetOr(1).As<std::optional<List<std::string>>>());
      } else {
        hub.topbar->HideTopBarExtra();
      }
      break;
    case SetTopBarExtraItems: hub.topbar->SetTopBarExtra(param[0].As<List<std::string>>()); break;
    case SetTopBarCurPickupSummonTicket: hub.topbar->SetCurPickupSummonTicket(param[0].ToString()); break;
    case TopBarUserStat: CommandUserStat(param[0].ToString()); break;
    case ShowCardInfoBox: ExplainCard(param[0].As<Ref<CardInfo>>()); break;
    case HideCardInfoBox: hub.SkillViewer->SetActive(false); break;
    case QuestToast:
    case AchievementToast:
    case SeasonPassQuestToast:
    case MythQuestToast:
    case GuideQuestToast:
    case AbyssCrackQuestToast: ShowProgressToast(); break;
    case RaidPassAddPointToast: ShowRaidPassToast(); break;
    default: return false;
  }
  return true;
}

void HubMessages::CommandUserStat(const std::string& command) {
  if (command == "Show" || command == "Hide") hub.topbar->userStatViewer->SetActive(command == "Show");
  if (command != "Preview") return;

  const auto current = param[1].As<Ref<BattleSetting>>();
  const Ref<BattleSetting> changed = Util::DeepCopy(current);
  if (!param[2].IsNone()) changed->EquippedItems = param[2].As<List<std::string>>();
  if (!param[3].IsNone()) changed->RuneSetting = param[3].As<List<std::string>>();
  if (!param[4].IsNone()) changed->CardList = param[4].As<List<int>>();
  if (param[5].As<int>() != -1) changed->MythCard = param[5].As<int>();
  // A seventh position replaces the transcendence skills, also with none.
  if (param.Count() > 6 && param[6].IsNone()) changed->CardTrSkillIdxList.Clear();
  if (param.Count() > 6 && !param[6].IsNone()) SetField(*changed, "CardTrSkillIdxList", param[6]);
  hub.topbar->userStatViewer->Preview(current, changed, user, true);
}

void HubMessages::ExplainCard(const Ref<CardInfo>& card) {
  if (!card) return;
  const Handle<Node> stats = hub.StatViewer->GetNode();
  stats->SetParent(param.GetOr(2, true).As<bool>() ? hub.LeftStatViewerRoot : hub.RightStatViewerRoot);
  stats->SetLocalPosition({0, 0, 0});
  hub.SkillViewer->SetActive(true);
  hub.SkillViewer->Apply(card);
  hub.StatViewer->Apply(card);
  stats->Get<Widget>()->UpdateLayout();
  hub.SkillViewer->GetNode()->SetWorldPosition(param[1].As<Vec3>());
  const Vec3 moved = hub.SkillViewer->ConstrainWithinPanel();
  hub.StatViewer->ConstrainWithinPanel();
  if (moved.y == 0) return;
  stats->SetLocalPosition({0, moved.y, 0});
  // Moved up or down with the skills, the stats would lose what kept them inside sideways: a card held at a corner
  // would push them past the window's edge.
  stats->GetInParents<Panel>()->KeepInside(stats);
}

// The way to the map and the feed, a character's function, a deck copied from another player, and the quests'
// counts.
bool HubMessages::OnCompany() {
  switch (msg) {
    using enum EPopupMsg;
    case GoToWorldMap:
      if (hub.IsHomeOpen()) hub.myHome->ReqClose();
      break;
    case OpenNewsFeedPopup: {
      // The feed is asked for first: the screens closing now would otherwise offer a lesson to the hub, which the
      // feed would then cover.
      const List<Handle<IPopup>> open = hub.GetPopups();
      const int first = open.FindIndex([](const Handle<IPopup>& popup) { return popup->GetName() == "MyHome"; }) + 1;
      hub.OpenNewsFeedMenu();
      hub.CloseNewestFirst(open.GetRange(first, open.Count() - first));
      break;
    }
    case ActivateWorldMapNPCFunc: ActivateNPC(param[0].ToString()); break;
    case CopyBattleSettingOther: hub.savedBattleSetting = param[0].As<Ref<Object>>(); break;
    case ReqGetCopiedBattleSettingOther: Answer(hub.savedBattleSetting); break;
    case AddQuestCount:
    case SetQuestCount:
    case AddQuestEventListener: CountQuests(); break;
    default: return false;
  }
  return true;
}

// The screens that follow the chat and guild rooms, and what they ask of them.
bool HubMessages::OnRoomReceivers() {
  HubRooms* rooms = HubRooms::Get();
  // A new receiver hears what it missed, and ends with the hub's own state of the room.
  const auto follow = [this]<class Receiver>(ChatRoomConnection state, auto&& firstCall) {
    const auto receiver = param[0].As<Ref<Receiver>>();
    if (!receiver) return receiver;
    firstCall(*receiver);
    if (receiver->onChangeConnectionState) receiver->onChangeConnectionState(state);
    return receiver;
  };
  switch (msg) {
    using enum EPopupMsg;
    case RegistChatRoomCallback: {
      const bool joined = rooms && rooms->IsChatRoomJoined();
      hub.chatRoomCallback = follow.operator()<ChatRoomCallback>(
          hub.chatRoomConnection, [joined](const ChatRoomCallback& receiver) { receiver.FirstCall(joined); });
      break;
    }
    case RegistGuildRoomCallback: {
      const bool joined = rooms && rooms->IsGuildRoomJoined();
      const Dict online = joined ? rooms->GuildOnlineMembers() : Dict{};
      hub.guildRoomCallback = follow.operator()<GuildRoomCallback>(
          hub.guildRoomConnection,
          [joined, &online](const GuildRoomCallback& receiver) { receiver.FirstCall(joined, online); });
      break;
    }
    case UnregistChatRoomCallback: hub.chatRoomCallback = nullptr; break;
    case UnregistGuildRoomCallback: hub.guildRoomCallback = nullptr; break;
    case GetChatChannels: Answer(hub.channels); break;
    case GetGuildOnlineMembers: Answer(hub.guildOnlineMembers); break;
    default: return false;
  }
  return true;
}

// The chat and guild rooms joined, left and spoken in, and the guild's places on the map.
bool HubMessages::OnRooms() {
  HubRooms* rooms = HubRooms::Get();
  switch (msg) {
    using enum EPopupMsg;
    case ConnectToChatRoom:
      if (rooms) rooms->ConnectToChatRoom(user);
      break;
    case LeaveChatRoom:
      if (rooms) rooms->LeaveChatRoom();
      break;
    case SendToChatRoom:
      if (rooms && !param.Empty()) rooms->SendToChatRoom(param[0].ToString(), param.GetOr(1));
      break;
    case ConnectToGuildRoom:
    case LeaveGuildRoom:
      if (rooms && msg == ConnectToGuildRoom) rooms->ConnectToGuildRoom(user);
      if (rooms && msg == LeaveGuildRoom) rooms->LeaveGuildRoom();
      // An open drawer shows the guild's tab as it now is.
      if (const Handle<ChatMenu> chat = hub.chatMenu.As<ChatMenu>(); chat && chat->slider && chat->slider->IsOpen())
        chat->OnOpen();
      break;
    case SendToGuildRoom:
      if (rooms && !param.Empty()) rooms->SendToGuildRoom(param[0].ToString(), param.GetOr(1));
      break;
    case GoToGuildHome:
    case ExitGuildHome:
    case GuildInfoUpdated:
      if (const Handle<ChatMenu> chat = hub.chatMenu.As<ChatMenu>(); chat && chat->guildChat) {
        chat->guildChat->UpdateGuildInfo();
      }
      // The diary's row of the guild's quest comes and goes with the guild.
      if (const Handle<DiaryMenu> diary = hub.diaryMenu.As<DiaryMenu>()) diary->UpdateGuildQuest();
      break;
    default: return false;
  }
  return true;
}

// When nobody on the map offers the function, the player is told what they lack.
namespace {

// A function of an event's screens ("ShowPopup:DungeonEventDungeonList|0", the event's map) belongs to the event's
// character, the one whose condition names the event: "DungeonEvent,0". Nothing for any other function.
std::optional<std::string> EventCondition(const std::string& func) {
  constexpr std::string_view kShow = "ShowPopup:";
  if (!func.starts_with(kShow)) return std::nullopt;
  const List<std::string> call = Text::Split(func.substr(kShow.size()), '|');
  if (call.Count() != 2 || !call[0].starts_with("DungeonEvent")) return std::nullopt;
  return "DungeonEvent," + call[1];
}

}  // namespace

void HubMessages::ActivateNPC(const std::string& func) {
  if (const Handle<WorldMapNPC> onMap = WorldMap::Instance->GetNPC(func)) return onMap->ActivateFunc();
  const MasterTable& tables = MasterTable::Instance();
  Ref<MasterNpcToken> npc = tables.MasterNpcToken.Find([&](const auto& row) { return row->Func == func; });
  // A link straight to one of an event's screens, which no character offers as its own function, is opened by the
  // event's character on the map, as a tap on its box opens its own: so "Enter the event" leads to the event's map
  // rather than to the character's box, which only repeats the event's page.
  const std::optional<std::string> condition = npc ? std::nullopt : EventCondition(func);
  if (condition) {
    const Handle<WorldMapNPC> character = WorldMap::Instance->GetShownNPC(*condition);
    if (character) return character->ShowNpcFuncPopup(func.substr(func.find(':') + 1));
    npc = tables.MasterNpcToken.Find([&](const auto& row) { return row->ShowCondition == *condition; });
  }
  if (!npc) return;
  if (user->Level < npc->ReqLevel)
    return hub.Toast(ClientUtil::GetLocalStr("CODE_ENTER_REQ_LEVEL", false, npc->ReqLevel));
  const auto chapter = tables.MasterOutpost.Find(
      [&](const auto& row) { return row->Enabled && row->ChapterNumber == npc->ChapterNumber; });
  if (!user->CheckOutpostClear(chapter))
    hub.Toast(ClientUtil::GetLocalStr("CODE_REQ_CHAPTER", false, npc->ChapterNumber));
}

// The toasts of the diary's strip: each message names the record and the counts before and after.
// The points a raid battle added to the player's pass, for the pass's boss.
void HubMessages::ShowRaidPassToast() {
  const Handle<DiaryMenu> diary = hub.diaryMenu.As<DiaryMenu>();
  if (!diary || !diary->toast || !user || !user->CurRaidPassInfo || param.Count() < 2) return;
  const Ref<MasterRaidPass> pass = user->CurRaidPassInfo->GetMasterRaidPass();
  if (pass) diary->toast->ShowRaidPassToast(pass, param[0].To<int>(), param[1].To<int>());
}

void HubMessages::ShowProgressToast() {
  const Handle<DiaryMenu> diary = hub.diaryMenu.As<DiaryMenu>();
  if (!diary || !diary->toast || param.Count() < 3) return;
  const int64_t before = param[1].To<int64_t>();
  const int64_t after = param[2].To<int64_t>();
  const Ref<Object> record = param[0].As<Ref<Object>>();
  const Handle<DiaryToast>& strip = diary->toast;
  switch (msg) {
    using enum EPopupMsg;
    case QuestToast: strip->ShowQuestToast(record.As<MasterQuest>(), before, after); break;
    case AchievementToast: strip->ShowAchieveToast(record.As<MasterAchievement>(), before, after); break;
    case SeasonPassQuestToast: strip->ShowSeasonPassQuestToast(record.As<MasterQuest>(), before, after); break;
    case MythQuestToast: strip->ShowMythQuestToast(record.As<MasterDayProgressQuest>(), before, after); break;
    case GuideQuestToast: strip->ShowGuideQuestToast(record.As<MasterQuest>(), before, after); break;
    case AbyssCrackQuestToast:
      strip->ShowAbyssCrackQuestToast(record.As<MasterAbyssCrackQuest>(), before, after);
      break;
    default: break;
  }
}

// The counting of the quests that the game counts itself: the diary first, then the season pass's listener.
void HubMessages::CountQuests() {
  const Handle<DiaryMenu> diary = hub.diaryMenu.As<DiaryMenu>();
  if (!diary) return;
  const Ref<SeasonPassQuestListener> pass = hub.seasonPassQuestListener;
  const bool passRuns = user->CurSeasonPass && user->CurSeasonPass->EndDate.ToServerTime() > Util::GetServerTime();
  if (msg == EPopupMsg::AddQuestEventListener) {
    const Ref<Object> holder = param[0].As<Ref<Object>>();
    List<Ref<IEventListener>>* listeners = nullptr;
    if (const Ref<GameView> view = holder.As<GameView>()) listeners = &view->eventListeners;
    if (const Ref<QuestEventListeners> counters = holder.As<QuestEventListeners>()) listeners = &counters->listeners;
    if (!listeners) return;
    listeners->Add(New<MenuEventListener>(Handle<SlidePanelMenu>(diary)));
    if (passRuns) listeners->Add(pass);
    return;
  }
  const std::string checkType = param[0].ToString();
  const std::string condition = param[1].ToString();
  const int count = param[2].To<int>();
  if (msg == EPopupMsg::AddQuestCount) {
    diary->AddQuestCount(checkType, condition, count);
    pass->OnEvnet_SeasonPassQuest(checkType, condition, count, false);
  } else {
    diary->SetQuestCount(checkType, condition, count);
    pass->OnEvnet_SeasonPassQuest(checkType, condition, count, true);
  }
}

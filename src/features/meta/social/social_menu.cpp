/*
 * Runs the tabbed social screen and passes messages between its pages and the hub. Init gives the
 * pages the player and the menu as their father, then opens the first tab. A message from a page
 * climbs through SocialMenuPage::OnMessage to SocialMenu::OnMessage, which lets the base class
 * handle it and then refreshes the counter, the badges or the page concerned. Pages are looked up
 * by type, so a menu that lacks one skips its part.
 */
#include "features/meta/social/social_menu.h"

#include "core/services/node_util.h"
#include "data/player/noti_data.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "platform/widgets/controls.h"
#include "ui/framework/app_services.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"

using enum EPopupMsg;

void SocialMenuPage::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // The order of the enum decides the direction: values up to and including __DownStream__ stop at
  // the page, later ones climb.
  if (static_cast<int>(msg) <= static_cast<int>(__DownStream__)) return;
  // A page is no IPopup, so a message that it sends itself, with a null sender, goes up in the
  // name of its father.
  if (father) father->OnMessage(sender ? sender : Ref<IPopup>(father.Lock()), msg, param);
}

void SocialMenuPage::StackingRequest(const Ref<IPopup>& sender, const Ref<RequestData>& req) {
  if (father) father->StackingRequest(sender, req);
}

void SocialMenuPage::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu) {
  user = player;
  father = menu;
}

void SocialMenu::Init(const Ref<UserInfo>& player, int firstTab, const Handle<ScenePopupController>& hub) {
  user = player;
  mainMenu = hub;
  UpdateFriendCount();
  // The pages need their player and father before SelectTab, which calls OnOpen on the chosen one.
  for (const Handle<SocialMenuPage>& page : tabPages) page->Init(player, this);
  SelectTab(firstTab);
  UpdateMailNoti();
  if (newsFeedNoti) newsFeedNoti->SetActive(false);
}

// The chosen tab's button gives way to its highlighted form, its page is shown and hears of it every time, also when
// code chooses the tab already chosen.
void SocialMenu::SelectTab(int index) {
  // With three buttons, index 3 becomes -1: no i matches it, so the pages are hidden and the plain
  // buttons all show.
  selected = tabBtns.HasIndex(index) ? index : -1;
  for (int i = 0; i < tabBtns.Count(); ++i) {
    const bool chosen = i == selected;
    if (tabPages.HasIndex(i)) tabPages[i]->SetActive(chosen);
    if (tabActivated.HasIndex(i)) tabActivated[i]->SetActive(chosen);
    tabBtns[i]->SetActive(!chosen);
    if (tabNotiRoot.HasIndex(i)) {
      // The badge holder must hang under the form that is now active, since a child of a hidden
      // node is not drawn. Without a highlighted form it stays with the button.
      tabNotiRoot[i]->SetParent(chosen && tabActivated.HasIndex(i) ? tabActivated[i]->GetNode()
                                                                   : tabBtns[i]->GetNode());
      ClientUtil::InitTransform(tabNotiRoot[i]);
    }
    if (chosen && tabPages.HasIndex(i)) tabPages[i]->OnOpen();
  }
}

void SocialMenu::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(ShowMyHomeUI, {false});
  SendToFather(TopBarExtra, {true, List<std::string>{"FriendPoint", "FireGem", "WaterGem", "EarthGem", "SuperGem"}});
  SendToFather(SetLeftSideButtonSimpleMode, {true});
  Request(New<CameraBlurRequest>(true));
}

void SocialMenu::Close() {
  // Read before the base Close, so that the test does not depend on what that call leaves in
  // father. A menu that had none sends no messages to restore the top bar and the home screen.
  const bool hadFather = father != nullptr;
  ScenePopupController::Close();
  if (!hadFather) return;
  SendToFather(TopBarExtra, {false});
  SendToFather(ShowMyHomeUI, {true});
}

void SocialMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // The cases below go by the sender's name, so a message without a sender counts as the menu's
  // own.
  const Ref<IPopup> from = sender ? sender : Ref<IPopup>(this);
  ScenePopupController::OnMessage(from, msg, param);
  // The base class has had the message by now; once the scene is closed, the widgets and pages
  // below must not be touched.
  if (sceneClosed) return;
  const std::string name = from->GetName();
  // These two screens hide the whole menu from their Opened to their Closed message, whereas
  // SearchMenu takes away just the tab buttons.
  const bool hidesMenu = name == "Battle2" || name == "ShopMenu";
  switch (msg) {
    case UserInfoUpdated: {
      if (const Handle<FriendMenu> friends = GetPage<FriendMenu>()) {
        friends->Apply(user);
        friends->myInfo->Apply(user);
      }
      break;
    }
    case UserMailFetched:
      if (const auto mailBox = GetPage<MailBoxMenu>()) mailBox->UpdateMailList();
      break;
    case Opened:
      if (name == "SearchMenu") tabBtnsParent->SetActive(false);
      if (hidesMenu) GetNode()->SetActive(false);
      break;
    case Closed:
      if (name == "SearchMenu") tabBtnsParent->SetActive(true);
      if (hidesMenu) GetNode()->SetActive(true);
      // Rows laid out while the battle hid the menu are laid out again.
      if (const auto mailBox = GetPage<MailBoxMenu>(); mailBox && name == "Battle2")
        mailBox->mailList->RePositionGrid();
      break;
    case MailRewardClaimed:
    case MailDeleted:
    case MailUpdated:
    // The enum name is written out because the method UpdateMailNoti hides the bare enumerator
    // inside this class.
    case EPopupMsg::UpdateMailNoti: UpdateMailNoti(); break;
    case NewFriendAdded:
    case FriendDeleted:
      // The counter follows a friend taken on from the mail or let go from the list: else it reads one off until the
      // menu is opened again.
      UpdateFriendCount();
      if (const auto news = GetPage<NewsFeedMenu>(); news && !param.Empty()) {
        const Ref<UserBase> player = param[0].As<Ref<UserBase>>();
        // Leaves the switch: without a player there is no id to give the news feed, but the
        // counter is already up to date.
        if (!player) break;
        if (msg == NewFriendAdded) news->NewFriendAdded(player->objectId);
        if (msg == FriendDeleted) news->FriendDeleted(player->objectId);
      }
      break;
    case FriendRequestSent:
      if (const auto news = GetPage<NewsFeedMenu>()) news->UpdateAddFriendBtn();
      break;
    case InToFriendHome: GetNode()->SetActive(false); break;
    case OutFromFriendHome: GetNode()->SetActive(true); break;
    default: break;
  }
}

// The news feed's badge is the hub's; opened from a notice, the menu has none.
void SocialMenu::OnFrame() {
  // Read anew in each frame, as no message handled here reports a change of this badge.
  if (newsFeedNoti) newsFeedNoti->SetActive(mainMenu && AppServices::Get().IsNewsFeedBadgeShown());
}

void SocialMenu::UpdateFriendCount() {
  if (friendCnt) friendCnt->SetText(Format("{0}/{1}", user->FriendInfos.Count(), user->GetMaxFriendCount()));
}

void SocialMenu::UpdateMailNoti() {
  if (mailNoti) mailNoti->SetActive(NotiData::IsMailNoti(user));
}

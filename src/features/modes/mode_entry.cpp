/*
 * Carries an entry screen from its checks before a battle to the battle itself, and answers the
 * messages that reach the screen around it. The checks look at deck cost, helper and equipment,
 * and the first two show a toast when they refuse. StartWithHelper raises the loading cover, adds
 * the helper to the parameters and hands over to ModeBattle::Start, whose success ends in
 * OpenStarted. The last helper belongs to the caller and is passed by reference, so AnswerHelper
 * can use it up once an offer of friendship is made. Work that waits on a box, an advert or the
 * server holds handles.
 */
#include "features/modes/mode_entry.h"

#include "core/enum_util.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/master_monster.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "features/online/friends/friend_manager.h"
#include "features/online/friends/friend_popups.h"
#include "features/online/friends/friend_selector.h"
#include "platform/device/preferences.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/popup_controller.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

constexpr float kFriendToastHeight = -108;  // above the helper row

}  // namespace

namespace ModeEntry {

namespace {

void TakeHelperCard(BattleSettingSelector& deck, const List<Value>& param) {
  const Ref<CardInfo> card = param.Empty() ? nullptr : param[0].As<Ref<CardInfo>>();
  card ? deck.SetExtraCard(card) : deck.ClearExtraCard();
}

// A missing helper, a friend or an event helper gets no offer, and `lastHelper` then stays as it
// was.
void OfferFriendship(const Ref<UserInfo>& user, Ref<UserBase>& lastHelper, PopupListener listener) {
  if (!lastHelper || user->IsFriend(lastHelper->objectId) || FriendManager::Instance().IsEvent(lastHelper->objectId)) {
    return;
  }
  // The box's callback keeps its own reference to the helper, because `lastHelper` is emptied
  // below.
  ClientUtil::LoadScene<AskFriendBox>(
      "AskFriendBox", [player = user, helper = lastHelper](Handle<AskFriendBox> box) { box->Init(player, helper); },
      std::move(listener));
  // A second AskFriend for the same battle finds no helper and offers nothing.
  lastHelper = nullptr;
}

PopupListener Asker(const List<Value>& param, PopupListener entry) {
  // A result screen is a screen of its own; the mines' is a pop-up inside the battle's.
  const Ref<Object> asker = param.GetOr(0).IsNone() ? nullptr : param[0].As<Ref<Object>>();
  if (const Ref<ScenePopupController> screen = asker.As<ScenePopupController>()) return screen;
  if (const Ref<PopupController> popup = asker.As<PopupController>()) return popup;
  return entry;
}

}  // namespace

bool DeckCostFits(ScenePopupController& screen, BattleSettingSelector& deck) {
  if (deck.GetOverCostStatRatio() > 0) return true;
  screen.Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("WARNING_COST_EXCEEDED")});
  return false;
}

// A selector that is not active in the scene asks for no helper, so the check passes.
bool HelperChosen(ScenePopupController& screen, const FriendSelector& friends) {
  if (!friends.IsActiveInScene() || friends.selectedFriend) return true;
  screen.SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("SELECT_FRIEND_FIRST"), kFriendToastHeight});
  return false;
}

// `go` may run before this returns or later from the box, so whatever depends on the answer
// belongs inside `go`.
void ConfirmStaffOrBook(ScenePopupController& screen, BattleSettingSelector& deck, std::function<void()> go) {
  if (!deck.IsStaffOrBookUnequiped()) return go();
  const Handle<ScenePopupController> self = &screen;
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("Warning_StartBattle_Without_StaffORBook"), &screen,
                                [self, go = std::move(go)] {
                                  if (self && !self->sceneClosed) go();
                                });
}

// Without a lender neither key is set; a lender with no representative card still sends
// "FriendCardID", as an empty string.
Ref<UserBase> NameHelper(const FriendSelector& friends, Dict& params) {
  const Ref<UserBase> lender = friends.ChosenLender();
  if (lender) {
    params.Set("FriendInfoID", lender->objectId);
    params.Set("FriendCardID", lender->RepresentCard ? lender->RepresentCard->objectId : "");
  }
  return lender;
}

void OpenStarted(const Ref<GameMaster>& engine, const Dict& reply, const Handle<ScenePopupController>& screen,
                 std::function<void(const Handle<GameView>&)> prepare) {
  ModeBattle::OpenBattle(engine, screen, false, std::move(prepare));
  if (const Value bonus = reply.GetOr("GuildSkillRewards"); bonus.IsList()) {
    ClientUtil::ShowGuildSkillRewardToast(screen, bonus.AsList());
  }
}

// Only -1 means that the map chose nothing: 0 is a real deck and is kept. With -1 the saved index
// is used, or 0 when none is saved.
int OpeningDeck(int chosenOnMap) {
  return chosenOnMap != -1 ? chosenOnMap : Preferences::GetInt(BattleSettingSelector::kCachedIndexKey, 0);
}

// Steps one place round a ring of three: 0 gives 1, 1 gives 2, and 2 gives (2 + 1) % 3 = 0. No
// boss counts as 0 and gives 1.
int ElementAgainst(const MasterMonster* boss) { return ((boss ? Util::GetAtb(boss->Element) : 0) + 1) % 3; }

// The index travels back through the callback in the first parameter; the return value says only
// whether the message was handled.
bool AnswerDeckIndex(const BattleSettingSelector& deck, EPopupMsg msg, const List<Value>& param) {
  if (msg != EPopupMsg::GetCurBattleSettingIndex) return false;
  param.GetOr(0).As<CallbackObject<int>>()(deck.battleSettingIndex);
  return true;
}

// True only when a panel was open and has now been hidden, so a caller can tell whether anything
// was closed.
bool CloseOpenedDetails(const DungeonPreviewPanel& preview) {
  const Handle<DungeonDetailInfo> details = preview.dungeonDetailInfo;
  if (!details || !details->slidePanel || !details->slidePanel->IsActive()) return false;
  details->slidePanel->SetActive(false);
  return true;
}

bool AnswerHelper(BattleSettingSelector& deck, const Ref<UserInfo>& user, Ref<UserBase>& lastHelper,
                  const PopupListener& entry, EPopupMsg msg, const List<Value>& param) {
  if (msg == EPopupMsg::FriendSelectorCardSelected) {
    TakeHelperCard(deck, param);
    return true;
  }
  // AskFriend counts as handled even when OfferFriendship decides against an offer.
  if (msg != EPopupMsg::AskFriend) return false;
  OfferFriendship(user, lastHelper, Asker(param, entry));
  return true;
}

void StartWithHelper(ScenePopupController& screen, const Ref<UserInfo>& user, const std::string& mod, int dungeonID,
                     Dict params, FriendSelector& friends,
                     std::function<void(const Ref<UserBase>&, const Ref<GameMaster>&)> started,
                     std::function<void(const Handle<GameView>&)> prepare) {
  // The cover goes up before the call is made; ModeBattle::Start takes it down again if the start
  // is refused.
  if (screen.father) screen.SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, mod, dungeonID});
  const Ref<UserBase> lender = NameHelper(friends, params);
  const Handle<ScenePopupController> self(&screen);
  const Handle<FriendSelector> helpers(&friends);
  ModeBattle::Start(user, mod, params, self,
                    [self, helpers, lender, started, prepare](const Ref<GameMaster>& engine, const Dict& reply) {
                      // The caller learns the lender before the battle opens, so it can be
                      // remembered by the time a result asks about friendship.
                      started(lender, engine);
                      if (helpers) helpers->OnBattleStart();
                      OpenStarted(engine, reply, self, prepare);
                    });
}

// `send` gets whether the boost applies. Without the booster it runs at once with false, for a
// double member at once with true, and otherwise only from the advert's first callback.
void SendBoosted(ScenePopupController& screen, const UserInfo& user, bool booster, std::function<void(bool)> send) {
  if (!booster) return send(false);
  if (user.IsDoubleMember()) {
    send(true);
    return screen.SendToFather(EPopupMsg::ShowAdRemovedToast, {"StaminaBooster"});
  }
  const Handle<ScenePopupController> self(&screen);
  AdManager::Instance().ShowAd(
      "StaminaBooster",
      [self, send] {
        if (self && !self->sceneClosed) send(true);
      },
      [self] {
        // Here `send` is not called at all: a failed advert does not fall back to an unboosted
        // send.
        if (self && !self->sceneClosed) ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("NO_MORE_ADS"), self);
      });
}

}  // namespace ModeEntry

/*
 * Fills a panel with one rune's details and runs the actions on it. Opening from a list row stores
 * the row, the player, the screen and the rune's record in `target`, `user`, `owner` and `shown`;
 * the refresh methods and the actions read these, so an opening has to come first. Opening by
 * master id leaves `owner` null, and the actions return at once without it. Selling, unmounting
 * and collecting ask with a yes/no box, call the server, and then tell the owning screen by
 * messages what to redraw.
 */
#include "features/runes/rune_info.h"
#include "core/bit_set.h"
#include "core/text_util.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/extra_ability.h"
#include "data/master/master_rune.h"
#include "data/master/master_rune_combination.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/runes/rune_combination.h"
#include "features/runes/rune_menu.h"
#include "features/runes/rune_recharge.h"
#include "features/runes/rune_rows.h"
#include "platform/device/preferences.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "ui/framework/screen.h"
#include "ui/widgets/runes/rune_board.h"

using ClientUtil::GetLocalStr;

namespace {

// How many copies of one collection rune a collection takes: the button needs at least this many
// owned, and `Collect` sends no more ids than this.
constexpr int kRunesToCollect = 3;

// The buttons are optional, so a panel without one passes a null handle here and nothing happens.
void SetActiveIfBound(const Handle<Button>& button, bool shown) {
  if (button) button->GetNode()->SetActive(shown);
}

void EnableIfBound(const Handle<Button>& button, bool enabled) {
  if (button) button->SetInteractable(enabled);
}

// Null rows and disabled combinations are left out, so the count and names shown for a rune cover
// enabled combinations only.
List<Ref<MasterRuneCombination>> RelatedCombinations(int masterId) {
  return MasterTable::Instance().MasterRuneCombination.Where([&](const Ref<MasterRuneCombination>& row) {
    return row && row->Enabled && row->Combination.Contains(masterId);
  });
}

}  // namespace

bool RuneInfoViewer::IsShown() const { return GetNode()->IsActive(); }

// Without an owner, as after an opening by master id, the message is dropped.
void RuneInfoViewer::SendToOwner(EPopupMsg msg, const List<Value>& param) {
  if (owner) owner->Send(msg, param);
}

// Fills a temporary ability with the rune's buff and the bonus value shared by all collection
// runes, so that `GetDesc` does the wording. A rune without a buff gives an empty text, which the
// callers append as it is.
std::string RuneInfoViewer::CollectionBonusText(const Ref<MasterRune>& master) const {
  if (master->CollectionBuff.empty()) return "";
  ExtraAbility ability;
  ability.Target = "All";
  ability.Magic = master->CollectionBuff;
  ability.Param1 = MasterTable::Const()->RuneCollectionBuffValue;
  return ability.GetDesc();
}

// Joins the tier and the type, then at most one more part. With a `UseCount` of 10, a `ReqLv` of 5
// and `uses` at 7, the line tells the 7 uses and leaves the level out. It reads the master row
// through `shown`, which must be set before the call.
void RuneInfoViewer::ShowInfoLine(int uses) {
  const Ref<MasterRune> master = shown->GetMasterRune();
  std::string line = master->GetTierString() + " / " + GetLocalStr(Format("RUNE_TYPE_{0}", master->Type));
  if (!master->IsExpRune()) {
    line += " / ";
    if (master->UseCount >= 1) {
      line += FormatLocal("RUNE_REMAIN_USE_COUNT", uses);
    } else if (master->ReqLv >= 1) {
      line += FormatLocal("RUNE_ABILITY_LV", master->ReqLv);
    }
  }
  info->SetText(line);
}

// With three related combinations the text names the first and passes 2 as the number of others.
// With none, the button is disabled and the text is greyed.
void RuneInfoViewer::ShowRelatedCombinations(const Ref<MasterRune>& master) {
  const List<Ref<MasterRuneCombination>> related = RelatedCombinations(master->ID);
  const int n = related.Count();
  if (relatedCombinationCount) relatedCombinationCount->SetText(FormatLocal("RELATIVE_RUNE_COMBINATION", n));
  EnableIfBound(relatedCombinationBtn, n > 0);
  if (!relatedCombination) return;
  if (n == 0) {
    relatedCombination->SetText("[AAAAAA]" + GetLocalStr("NO_RUNE_COMBINATION") + "[-]");
  } else if (n == 1) {
    relatedCombination->SetText(FormatLocal("CODE_RUNE_COMBINATION", related[0]->GetName()));
  } else {
    relatedCombination->SetText(FormatLocal("CODE_RUNE_COMBINATION2", related[0]->GetName(), n - 1));
  }
}

// A negative height, such as the -1 of a board not yet measured, is ignored. Only the height
// changes; the width is read back from the board.
void RuneInfoViewer::SetBoardHeight(int height) {
  if (board && height >= 0) board->SetSize({board->Width(), static_cast<float>(height)});
}

// The row must hold a rune, as `row->data` is used without a check. It can be called again while
// the panel is open, to switch to another rune.
void RuneInfoViewer::Open(const Handle<UIListItemDragRune>& row, const Ref<UserInfo>& player,
                          const Handle<ScenePopupController>& screen) {
  GetNode()->SetActive(true);
  // Measured once, before anything here resizes the board. Measuring at every opening could take
  // in the collect button's extra room and make the board grow each time.
  if (oriBoardHeight == -1 && board) oriBoardHeight = ToInt32(board->Height());
  // The former row gets its stone back before `target` moves on, or it would stay hidden in the
  // list. The same row opened again needs none of this, as its stone is hidden once more below.
  if (rune && target && target != row) target->stone->GetNode()->SetActive(true);
  target = row;
  user = player;
  owner = screen;
  shown = row->data;
  const Ref<MasterRune> master = shown->GetMasterRune();
  const List<int> collected = CollectedRuneIds(*user);
  if (rune) {
    // The stone flies from the list into the panel.
    target->stone->GetNode()->SetActive(false);
    rune->drag_Lock_or_Using = target->drag_Lock_or_Using;
    rune->Apply(shown);
    rune->SetListener(owner);
    rune->UpdateUserInfo(user, collected);
    rune->GetNode()->SetActive(true);
    rune->Activate();
    const Handle<Node> stone = rune->stone->GetNode();
    // The panel's stone is put where the row's stone lies before the tween starts, so that the
    // flight begins at the list.
    stone->SetWorldPosition(target->stone->GetNode()->WorldPosition());
    Tween::Move(stone, Vec3{0, 0, 0}, 0.15f).Eased(Ease::OutQuad);
  }
  runeName->SetText(master->GetName());
  // A collection rune tells its state by the colour of the bonus line, green once collected and
  // grey before, while its collected mark stays hidden. Other runes use the mark instead.
  if (shown->IsCollectionRune()) {
    const bool isCollected = collected.Contains(master->ID);
    if (!isCollected) {
      // Mounted copies count too. With 2 copies the label reads (2/3) and the button is disabled;
      // with 5 it reads (5/3) and the button is enabled.
      const int owned = user->allRunes.Count([&](const Ref<RuneInfo>& r) { return r->MasterID == master->ID; });
      if (collectCount) collectCount->SetText(Format("({0}/{1})", owned, kRunesToCollect));
      EnableIfBound(collectBtn, owned >= kRunesToCollect);
    }
    if (collectedRuneObj) collectedRuneObj->SetActive(false);
    SetActiveIfBound(collectBtn, !isCollected);
    // The room is added to the measured height, not the current one, so going from rune to rune
    // can't add it twice. A board measured at 300 is 340 high while the button shows and 300
    // otherwise.
    SetBoardHeight(isCollected ? oriBoardHeight : oriBoardHeight + kCollectRoom);
    desc->SetText(master->GetDesc() + "\n\n[" + (isCollected ? "00FF00" : "999999") + "]" +
                  FormatLocal("CODE_COLLECTION_BONUS", "") + CollectionBonusText(master) + "[-]");
  } else {
    desc->SetText(master->GetDesc());
    if (collectedRuneObj) collectedRuneObj->SetActive(collected.Contains(master->ID));
    SetActiveIfBound(collectBtn, false);
    SetBoardHeight(oriBoardHeight);
  }
  ShowInfoLine(shown->Count);
  ShowRelatedCombinations(master);
  SetActiveIfBound(rechargeBtn, master->IsArtificialRune());
  // These two come last because they read the `shown`, `user` and `owner` set above.
  UpdateBookmark();
  UpdateButton();
}

// Shows a rune from its master row alone. An unknown id returns before anything is touched, so the
// panel keeps what it had.
void RuneInfoViewer::Open(int masterId, const Ref<UserInfo>& player) {
  const Ref<MasterRune> master = FindByID(MasterTable::Instance().MasterRune, masterId);
  if (!master) return;
  GetNode()->SetActive(true);
  user = player;
  owner = nullptr;
  target = nullptr;
  // Only the rune itself is told, the player need not own it: the row, the buttons and the board stay as they are.
  shown = New<RuneInfo>();
  // Only the master id and the full number of uses are filled in, which is enough for
  // `ShowInfoLine` to find the master row through `shown`.
  shown->MasterID = masterId;
  shown->Count = master->UseCount;
  runeName->SetText(master->GetName());
  desc->SetText(master->GetDesc());
  ShowInfoLine(master->UseCount);
  ShowRelatedCombinations(master);
  // `player` may be null here; the collected mark then stays as it was.
  if (user && collectedRuneObj) collectedRuneObj->SetActive(CollectedRuneIds(*user).Contains(masterId));
}

// Gives the row its stone back. `target` and `shown` are kept, so the refresh methods still work
// on the last rune while the panel is hidden.
void RuneInfoViewer::Close() {
  GetNode()->SetActive(false);
  if (rune && target) target->stone->GetNode()->SetActive(true);
}

// A bookmark is a position in the combination table, so one outside the table is skipped before
// the lookup. The sign shows when a bookmarked combination contains this rune and the player has
// not collected it.
void RuneInfoViewer::UpdateBookmark() {
  if (!bookmark || !shown || !user) return;
  const int id = shown->MasterID;
  const auto& all = MasterTable::Instance().MasterRuneCombination;
  bookmark->SetActive(!CollectedRuneIds(*user).Contains(id) && user->RuneCombinationBookMark.Any([&](int mark) {
    return all.HasIndex(mark) && all[mark]->Combination.Contains(id);
  }));
}

// Counts the decks that hold this very copy, by object id; another copy of the same rune does not
// count. A copy in 2 decks shows (2), can be unmounted and can't be sold; at 0 it is the other way
// round.
void RuneInfoViewer::UpdateButton() {
  if (!shown || !user) return;
  // Over the rune screen its deck counts as it is being edited, as the rune's mark there shows it: the copy is saved
  // only when that screen closes.
  const Handle<RuneMenu> editor = owner ? owner.As<RuneMenu>() : Handle<RuneMenu>();
  int u = 0;
  for (int index = 0; index < user->BattleSetting.Count(); ++index) {
    // Only the deck open in the editor is read from the edited copy, the others from the player's
    // settings. A rune just taken off in the editor therefore no longer counts for that deck.
    const bool edited = editor && index == editor->battleSettingIndex;
    const List<std::string>& runes = edited ? editor->editRuneSetting : user->BattleSetting[index]->RuneSetting;
    if (runes.Contains(shown->objectId)) ++u;
  }
  if (usingCount) usingCount->SetText(Format("({0})", u));
  if (price) price->SetText(Format("{0}", shown->GetMasterRune()->SellPrice));
  EnableIfBound(unmountAllBtn, u > 0);
  EnableIfBound(sellBtn, u == 0);
  if (lockObj) lockObj->SetActive(false);
  if (unlockObj) unlockObj->SetActive(false);
}

// A rune without limited uses has no number to refresh, so nothing happens for it.
void RuneInfoViewer::UpdateCount() {
  if (!shown || shown->GetMasterRune()->UseCount < 1) return;
  ShowInfoLine(shown->Count);
  if (rune) {
    rune->data = shown;  // a recharge answers with a new record
    rune->UpdateCount();
  }
}

void RuneInfoViewer::Sell() {
  if (!owner || !shown) return;
  const Ref<MasterRune> master = shown->GetMasterRune();
  // The id is taken when the question is asked, so the rune sold is the one named in the box even
  // if the panel has moved on to another.
  const List<std::string> ids = {shown->objectId};
  ClientUtil::ShowYesNoPopupBox(
      FormatLocal("LABEL_RUNE_SELL_CONFIRM", master->GetName(), master->SellPrice), owner, BindWeak([this, ids] {
        GameServerClient::Instance().CallCloudFunc("RuneSell", BindWeak([this, ids](bool success, Dict& reply) {
                                                     if (!success) {
                                                       // A failure without an error number ends without a
                                                       // toast. Either way the player's runes stay as they
                                                       // are and the panel stays open.
                                                       if (reply.Contains("ErrNo")) {
                                                         SendToOwner(EPopupMsg::RequireToastMsg,
                                                                     {RefusalText(CloudResult{.reply = reply})});
                                                       }
                                                       return;
                                                     }
                                                     // The player loses the rune before the messages go
                                                     // out, because the screens rebuild their lists from
                                                     // `allRunes` in answer to them.
                                                     user->DeleteRune(ids);
                                                     Close();
                                                     SendToOwner(EPopupMsg::RuneDeleted, {Value(ids)});
                                                     SendToOwner(EPopupMsg::UpdateRuneInven);
                                                     SendToOwner(EPopupMsg::UpdateRuneCollection);
                                                     SendToOwner(EPopupMsg::NewUserInfoReceived, {user});
                                                     ShowSaleRewards(reply, owner.Lock());
                                                   }),
                                                   {{"RuneIDs", RuneIdsValue(ids)}});
      }));
}

void RuneInfoViewer::UnmountAll() {
  if (!owner || !shown) return;
  const std::string id = shown->objectId;
  ClientUtil::ShowYesNoPopupBox(
      FormatLocal("CODE_RUNE_UNMOUNT", shown->GetMasterRune()->GetName()), owner, BindWeak([this, id] {
        SendToOwner(EPopupMsg::WaitBoxOn);
        // Read before the call goes out and carried into the reply, so a change of the cached
        // index in between has no effect on the board announced.
        const int deck = Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX", 0);
        user->CallCloudFunction("UnmountRune", {{"objId", id}}, BindWeak([this, deck](const CloudResult& r) {
                                  // Whatever the answer: the buttons and the board follow the player's state.
                                  SendToOwner(EPopupMsg::WaitBoxOff);
                                  UpdateButton();
                                  SendToOwner(EPopupMsg::UpdateRuneInven);
                                  // The cached index may lie outside the player's decks; then no
                                  // board update is sent.
                                  if (user->BattleSetting.HasIndex(deck)) {
                                    const List<std::string>& board = user->BattleSetting[deck]->RuneSetting;
                                    SendToOwner(EPopupMsg::RuneSettingUpdated, {Value(board), Value(board)});
                                  }
                                }));
      }));
}

// On success the panel stays open and is refreshed in place, unlike `Sell`, which closes it.
void RuneInfoViewer::Collect() {
  if (!owner || !shown || !shown->IsCollectionRune()) return;
  const Ref<MasterRune> master = shown->GetMasterRune();
  ClientUtil::ShowYesNoPopupBox(
      FormatLocal("CONFIRM_COLLECT_RUNE", master->GetName(), CollectionBonusText(master)), owner, BindWeak([this] {
        // The copies are picked once the player agrees, from the runes owned at that moment. With
        // 5 copies, the first 3 in `allRunes` go out and 2 remain.
        const Ref<MasterRune> master = shown->GetMasterRune();
        List<std::string> ids;
        for (const Ref<RuneInfo>& rune : user->allRunes) {
          if (rune->MasterID == master->ID && ids.Count() < kRunesToCollect) ids.Add(rune->objectId);
        }
        SendToOwner(EPopupMsg::WaitBoxOn);
        user->CallCloudFunction(
            "CollectRune", {{"RuneIDs", RuneIdsValue(ids)}}, BindWeak([this, ids, master](const CloudResult& r) {
              SendToOwner(EPopupMsg::WaitBoxOff);
              // A refusal ends here, before any rune is removed. The wait box is already off by
              // then, so it can't stay up after a failure.
              if (!r.Succeeded()) return SendToOwner(EPopupMsg::RequireToastMsg, {RefusalText(r)});
              user->DeleteRune(ids);
              // The second value, the collection prefix joined with the master id, sets this
              // message apart from a sale's, which carries the ids alone.
              SendToOwner(EPopupMsg::RuneDeleted,
                          {Value(ids), Format("{0}{1}", RuneInfo::kCollectionPrefix, master->ID)});
              SendToOwner(EPopupMsg::UpdateRuneInven);
              SendToOwner(EPopupMsg::NewUserInfoReceived, {user});
              SendToOwner(EPopupMsg::CollectionChanged);
              const List<int> collected = CollectedRuneIds(*user);
              // From here the row and the panel are brought to what `Open` shows for a collected
              // rune: no extra room, a green bonus line and no collect button.
              if (target) target->UpdateUserInfo(user, collected);
              if (rune) rune->UpdateUserInfo(user, collected);
              SetBoardHeight(oriBoardHeight);
              desc->SetText(master->GetDesc() + "\n\n[00FF00]" + FormatLocal("CODE_COLLECTION_BONUS", "") +
                            CollectionBonusText(master) + "[-]");
              SetActiveIfBound(collectBtn, false);
              SoundManager::Instance()->PlaySfx(soundCollect);
              SendToOwner(EPopupMsg::RequireToastMsg, {FormatLocal("TOAST_RUNE_COLLECTED", master->GetName())});
            }));
      }));
}

void RuneInfoViewer::OpenRelativeRuneCombination() {
  if (!owner || !shown) return;
  // The board's menu mounts a set's runes from the page; the composition's and the sale's screens only show it.
  const Handle<RuneMenu> menu = owner.Lock().As<RuneMenu>();
  // The page's setup gets its own copies of the id and the player, so it does not depend on the
  // panel's fields, which another opening may have replaced by then.
  const int masterId = shown->MasterID;
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<RuneCombinationPage>(
      "RuneCombination",
      [player, masterId, menu](Handle<RuneCombinationPage> page) { page->Init(player, masterId, menu); }, owner);
}

// The kind of rune is not checked here; opening from a row shows the button for artificial runes
// only.
void RuneInfoViewer::OpenRechargeMenu() {
  if (!owner || !shown) return;
  const Ref<UserInfo> player = user;
  const Ref<RuneInfo> rune = shown;
  ClientUtil::LoadScene<RuneRechargeMenu>(
      "RuneRechargeMenu", [player, rune](Handle<RuneRechargeMenu> menu) { menu->Init(player, rune); }, owner);
}

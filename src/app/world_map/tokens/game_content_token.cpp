/*
 * Keeps a map token in step with its record, the player and the running events: whether it is
 * locked or hidden, its event mark, its quest icon and its place. `SetUp` has to run before
 * `Init`, because placing the token needs the scaler node that `SetUp` makes. `Init` stores the
 * record and then runs the same update that later changes to the player can repeat. The event mark
 * also renews itself by a timer when an event ends.
 */
#include "app/world_map/tokens/game_content_token.h"

#include "app/world_map/world_map.h"
#include "core/colors.h"
#include "core/util.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "ui/framework/motion/tweener_helpers.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

constexpr std::string_view kInvalidMod = "InvalidMod";
constexpr float kLockedTitleAlpha = 0.6f;
constexpr float kQuestIconLift = 10;  // clears the event mark

// The start belongs to the event and the end does not: at the exact end time it no longer counts.
bool StaminaEarnsEventTokens(DateTime now) {
  return MasterTable::Instance().MasterDungeonEvent.Any([now](const Ref<MasterDungeonEvent>& event) {
    return event->TokenPerStamina > 0 && event->BeginDate.ToServerTime() <= now && now < event->EndDate.ToServerTime();
  });
}

}  // namespace

// `UpdateUserData` knows this mod by name and hides such a token instead of showing it as locked.
Ref<MasterWorldMapToken> GameContentToken::Placeholder() {
  const auto record = New<MasterWorldMapToken>();
  record->Mod = kInvalidMod;
  record->Enabled = false;
  return record;
}

void GameContentToken::SetUp() {
  // A second call returns here, so the token is not wrapped in another scaler.
  if (zoomScaler) return;
  Handle<Node> scaled = GetNode();
  if (Get<Button>()) {
    // A button scales its own node while it is pressed, so the zoom gets a node of its own.
    const Handle<Node> token = GetNode();
    scaled = Node::Create(token->Name() + " Scaler", token->Parent());
    // Takes over the token's place among its siblings, so that their order stays the same.
    scaled->SetSiblingIndex(token->SiblingIndex());
    scaled->SetLocalPosition(token->LocalPosition());
    scaled->SetLocalEuler(token->LocalEuler());
    scaled->SetLocalScale(token->LocalScale());
    token->SetParent(scaled, Keep::LocalPose);
    // The scaler now carries the pose, so the token must give up its own. A token of scale 2 would
    // otherwise appear at 2 x 2 = 4.
    token->ResetLocalPose();
  }
  zoomScaler = scaled->Add<TokenZoomScaler>();
  if (focused) focused->SetActive(false);
}

void GameContentToken::Init(const Ref<UserInfo>& user, const Ref<MasterWorldMapToken>& record,
                            const PopupListener& listener) {
  // Stored first, since the title and the user update below both read it.
  gameMod = record;
  father = Ref<IPopupMsgListener>(listener);
  GUID = record->GUID;
  GetNode()->SetName(GUID);
  OnLocalize();
  UpdateUserData(user);
}

void GameContentToken::OnLocalize() {
  if (title) title->SetText(gameMod->GetName());
}

void GameContentToken::UpdateUserData(const Ref<UserInfo>& user) {
  isLocked = !gameMod->IsOpen(user);
  if (title) title->SetAlpha(isLocked ? kLockedTitleAlpha : 1);
  UpdateEvent();
  // With a lock object, a closed token stays on the map under its lock. Without one, or with a
  // placeholder record, it disappears together with its roads, and being open is not enough: the
  // outpost check must pass too.
  if (lockObj && gameMod->Mod != kInvalidMod) {
    lockObj->SetActive(isLocked);
  } else {
    const bool shown = !isLocked && gameMod->CheckOutpost(user);
    SetActive(shown);
    if (roads) roads->SetActive(shown);
  }
  // A token without a title counts as if its title were showing.
  if (tokenEff) tokenEff->SetActive(!isLocked && (!title || title->IsActive()));
  UpdateQuestPlace(user);
  ApplyUIInfo();
}

void GameContentToken::OnClick() {
  if (!isLocked) {
    mom->OnClick(Handle<GameContentToken>(this));
  } else if (father) {
    father->OnMessage(nullptr, EPopupMsg::RequireToastMsg, {GetLockedMsg(mom->user)});
  }
}

void GameContentToken::OpenMode() { mom->SelectWorldMapToken(gameMod->Mod, gameMod->ModID); }

// Names the first unmet requirement in the order level, chapter, quests. If there is no condition
// for the mod, or all of them are met, the token is closed for some other reason and the general
// message is given.
std::string GameContentToken::GetLockedMsg(const Ref<UserInfo>& user) const {
  const MasterTable& tables = MasterTable::Instance();
  const Ref<OpenCondition> condition =
      tables.OpenCondition.Find([this](const Ref<OpenCondition>& row) { return row->GameMod == gameMod->Mod; });
  if (!condition) return ClientUtil::GetLocalStr("ErrNotToday");
  if (user->Level < condition->ReqLevel) {
    return Format(ClientUtil::GetLocalStr("CODE_ENTER_REQ_LEVEL"), condition->ReqLevel);
  }
  const Ref<MasterOutpost> chapter = MasterOutpost::FindEnabledChapter(condition->ChapterNumber);
  // A chapter number with no enabled chapter behind it is passed over, and the quests are checked
  // next.
  if (chapter && !user->CheckOutpostClear(chapter)) {
    return Format(ClientUtil::GetLocalStr("CODE_REQ_CHAPTER"), condition->ChapterNumber);
  }
  const List<int> finished = Util::ConvertBitArray(user->FinishedQuestHistory);
  std::string open;
  // Gathers every missing quest, not just the first: if 3, 5 and 8 are required and 5 is finished,
  // the message lists 3 and 8 on lines of their own.
  for (int id : condition->ReqQuests) {
    if (!finished.Contains(id)) open += "\n- " + RequireByID(tables.MasterQuest, id)->GetDesc();
  }
  return open.empty() ? ClientUtil::GetLocalStr("ErrNotToday")
                      : Format(ClientUtil::GetLocalStr("CODE_REQ_QUESTS"), open);
}

void GameContentToken::UpdateEvent() {
  if (!eventObj) return;
  const DateTime now = Util::GetServerTime();
  const List<Ref<EnchantEvent>> events = RulesHost::Get().GetCurrEvent().Where(
      [&](const Ref<EnchantEvent>& event) { return event->Atb == EnumName(modType) && event->IsOpen(now); });
  eventObj->SetActive(!events.Empty() || (modType == GameModType::Outpost && StaminaEarnsEventTokens(now)));
  if (questIcon) {
    // The resting height is read only once, before any lift. Read anew each time, an icon at 40
    // would go to 50, then 60, and so on with each update.
    if (!oriQuestIconPosY) oriQuestIconPosY = questIcon->GetNode()->LocalPosition().y;
    questIcon->GetNode()->SetLocalY(*oriQuestIconPosY + (events.Empty() ? 0 : kQuestIconLift));
  }
  if (events.Empty()) return;

  DateTime firstEnd = DateTime::Max();
  // The earliest end decides, so the mark is checked again as each event runs out.
  for (const Ref<EnchantEvent>& event : events) firstEnd = std::min<DateTime>(firstEnd, event->GetRealEndDate(now));
  // This runs on every user update as well, so the pending call is replaced to keep just one
  // timer.
  CancelCalls("UpdateEvent");
  // The extra second puts the check behind the end: with 90 seconds left it runs after 91, when
  // that event should no longer be open.
  After(static_cast<float>((firstEnd - now).TotalSeconds()) + 1, [this] { UpdateEvent(); }).Named("UpdateEvent");
}

void GameContentToken::UpdateQuestPlace(const Ref<UserInfo>& user) {
  UpdateQuestPlace(questIcon, user, gameMod->Mod, gameMod->ModID, -1);
}

void GameContentToken::ApplyUIInfo() {
  for (const auto& [key, value] : gameMod->UIInfo) {
    if (key != "PosX" && key != "PosY") continue;
    const auto place = static_cast<float>(Text::ParseDouble(value.ToString()));
    // The scaler is moved, not the token, which rests at the scaler's origin if it is a button. An
    // axis that the record leaves out keeps its present value.
    key == "PosX" ? zoomScaler->GetNode()->SetLocalX(place) : zoomScaler->GetNode()->SetLocalY(place);
  }
}

void GameContentToken::SetPosition(const Ref<SimpleVector3>& pos) {
  GetNode()->SetLocalPosition({pos->X, pos->Y, pos->Z});
}

void GameContentToken::UpdateIconColor(Color color) {
  // An unchanged colour is skipped, so callers can pass it repeatedly without repainting the
  // icons.
  if (contentIcons.Empty() || ClientUtil::SameColor(color, curTokenColor)) return;
  curTokenColor = color;
  for (const Handle<Sprite>& icon : contentIcons) icon->SetColor(color);
}

void GameContentToken::ChangeFocusedLayer(const std::string& layerName) {
  if (focused) ClientUtil::SetLayerRecursive(focused, Layers::Find(layerName), true);
}

/*
 * Shows the outpost chapters as a list over the world map and keeps the chosen row, its token, the
 * camera and the player's figure in step. Init takes over the map's dragging, gathers the tokens
 * by chapter ID, fills the rows through UpdateUI and selects one; Close gives the map back.
 * SelectItem and SelectToken both end in SelectItem_, which sets the chosen row and token
 * together. The difficulty is kept in the preference "OutpostHardLevel" and read anew where it is
 * needed, so it has to be stored before a refresh.
 */
#include "app/world_map/outpost_list.h"

#include "app/world_map/tokens/outpost_token.h"
#include "app/world_map/user_character.h"
#include "app/world_map/world_map.h"
#include "battle/rules/monsters/monster_skill.h"
#include "core/services/sound_manager.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

constexpr std::string_view kHardMusic = "BGM_NEW_WORLDMAP_HARD";
constexpr int kMusicFadeOutFrames = 20;
constexpr int kMusicFadeInFrames = 33;

// Fades out, then the other track goes on from the place the first one had reached.
void CrossFadeMusic(const std::string& track) {
  const Handle<SoundManager> sound = SoundManager::Instance();
  if (!sound || !sound->BGMPlayer) return;
  sound->BGMFadeOut(kMusicFadeOutFrames, [sound, track] {
    if (!sound || !sound->BGMPlayer) return;
    // Read before PlayMusic puts the other track in. The volume then goes to 0 before the fade in,
    // so that the track does not start at full loudness.
    const float place = sound->BGMPlayer->Position();
    sound->PlayMusic(track, true);
    sound->BGMPlayer->SetVolume(0);
    sound->BGMPlayer->SetPosition(place);
    sound->BGMFadeIn(kMusicFadeInFrames);
  });
}

// The map's music when no event replaces it, else nothing.
std::string DefaultMapMusic() {
  const Handle<WorldMap> map = WorldMap::Instance;
  if (!map || !map->hubLink.worldMapMusic || !map->hubLink.defaultWorldMapMusic) return "";
  const std::string music = map->hubLink.worldMapMusic();
  // The empty result makes both callers leave an event's music alone.
  return music == map->hubLink.defaultWorldMapMusic() ? music : "";
}

}  // namespace

void ModStar::SetCount(int count) {
  // The whole row of stars shares one look: 2 takes the second name, 3 the third, and any other
  // count the first.
  const std::string& look = count == 2 ? starTextureNames[1] : count == 3 ? starTextureNames[2] : starTextureNames[0];
  for (int index = 0; index < stars.Count(); ++index) {
    stars[index]->SetActive(index < count);
    stars[index]->SetSprite(look);
  }
}

// Read back from the stars themselves, so it cannot exceed their number: SetCount(5) on three
// stars gives 3.
int ModStar::GetCount() const {
  return stars.Count([](const Handle<Sprite>& star) { return star->IsActive(); });
}

void UIListItemChapter::Apply(const Ref<MasterOutpost>& outpost) {
  UIListItem::Apply(outpost);
  chapterNumber->SetText(std::to_string(outpost->ChapterNumber));
  OnLocalize();
}

void UIListItemChapter::OnLateFrame() {
  // Checked in each frame, so that a change of language reaches rows already on screen; data is
  // empty until Apply.
  if (data && shownLanguage != Localization::Language()) OnLocalize();
}

void UIListItemChapter::OnLocalize() {
  shownLanguage = Localization::Language();
  title->SetText(data->GetName());
  if (userInfo) GameContentToken::UpdateQuestPlace(questIcon, userInfo, "Outpost", data->ID, -1);
}

void UIListItemChapter::UpdateUserInfo(const Ref<UserInfo>& user, int hardLevel, int lastOutpostID) {
  userInfo = user;
  star->SetOutPost(OutpostToken::GetClearRate(data, user, hardLevel));
  GameContentToken::UpdateQuestPlace(questIcon, user, "Outpost", data->ID, -1);
  // Rows lock on hard levels alone: at level 1 with 4 as the last open ID, chapter 4 is open and 5
  // is locked.
  isLock = hardLevel > 0 && lastOutpostID < data->ID;
  if (lastOutpostID < 0 || !lockObject) return;
  lockObject->SetActive(isLock);
  chapterNumber->SetActive(!isLock);
  // Colours depend on the lock, so they are set again with the selection unchanged.
  SetSelect(isSelected);
}

void UIListItemChapter::SetSelect(bool selected) {
  isSelected = selected;
  const Color color = isLock ? Color{0.5f, 0.5f, 0.5f, 1} : selected ? Color{0, 1, 0, 1} : Color{};
  title->SetColor(color);
  chapterNumber->SetColor(color);
}

void UIListItemChapter::OnChosen() {
  if (onChosen) {
    onChosen(this);
  } else if (const auto list = listener.As<OutpostList>()) {
    list->SelectItem(this);
  }
}

void OutpostList::EnableDragScrollView(const NodeLike& target) {
  // Drags on the target then scroll the list. An earlier forwarder is used again, so repeated
  // calls add no second one.
  const Handle<UIDragScrollView> forwarder = target->GetNode()->GetOrAdd<UIDragScrollView>();
  forwarder->SetEnabled(true);
  forwarder->scrollView = scrollView;
}

void OutpostList::DisableDragScrollView(const NodeLike& target) {
  if (const Handle<UIDragScrollView> forwarder = target->GetNode()->Get<UIDragScrollView>())
    forwarder->SetEnabled(false);
}

void OutpostList::Init(const Ref<UserInfo>& player, const Handle<WorldMap>& map) {
  user = player;
  worldMap = map;
  selectedBattleSettingIndex = Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX", 0);
  worldMap->cameraDragTarget->SetEnabled(false);
  worldMap->RemoveLayerFromWorldMapCam("ObjectOnTable");
  if (scrollView) EnableDragScrollView(worldMap->cameraDragTarget);
  for (const Handle<OutpostToken>& token : worldMap->outpostTokens) {
    // Tokens of other mods, and those with a negative ID, take no part: they get no forwarder and
    // cannot be selected here.
    if (!token->IsEnabled() || token->gameMod->Mod != "Outpost" || token->gameMod->ModID < 0) continue;
    if (scrollView) EnableDragScrollView(token);
    token->selectedUI->SetActive(false);
    if (const Handle<Widget> look = token->ui->Get<Widget>()) look->SetAlpha(0.5f);
    outpostTokenMap.Set(token->gameMod->ModID, token);
  }
  UpdateUI(user, 0);
  MoveToLastSelectedOutpost(Ease::OutQuart, 0, true);
  if (father) {
    SendToFather(EPopupMsg::TopBarExtra, {true, List<Value>{"SoulStone", "DarkPiece", "SkipTicket"}});
    SendToFather(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
  }
}

void OutpostList::UpdateUI(const Ref<UserInfo>& player, int addValueForTest) {
  user = player;
  const int level = Preferences::GetInt("OutpostHardLevel", 0);
  const int open = user->GetLastOutpostID(level, true);
  // This bounds the rows listed, while the other bounds those unlocked: at hard level 1 with open
  // 3 and reach 5, chapters up to 5 are listed and 4 and 5 are locked.
  const int reach = addValueForTest + user->GetLastOutpostID(level, false);
  // Disabled chapters are listed too.
  chapterList->Apply(MasterTable::Instance().MasterOutpost.Where(
                         [reach](const Ref<MasterOutpost>& outpost) { return outpost->ID <= reach; }),
                     user, Handle<ScenePopupController>(this));
  for (const Handle<UIListItemChapter>& row : chapterList->GetAllItems<UIListItemChapter>()) {
    row->UpdateUserInfo(user, level, addValueForTest + open);
    row->SetSelect(selectedItem == row);
  }
  ShowLevels(level);
}

void OutpostList::ShowLevels(int level) {
  const auto& hards = MasterTable::Instance().MasterHardOutpost;
  for (int index = 0; index < hardLevelButtons.Count(); ++index) {
    const Ref<HardLevelButton> button = hardLevelButtons[index];
    button->selected->SetActive(index == level);
    if (index == 0) continue;
    const Ref<MasterHardOutpost> row =
        FindRow(hards, [index](const MasterHardOutpost& hard) { return hard.HardLevel == index; });
    // A hard level opens when its required chapter is cleared one level below; level 2 asks for
    // level 1. Without a row or a required chapter it stays locked.
    const Ref<MasterOutpost> required = row ? MasterTable::Instance().MasterOutpost.GetOr(row->ReqOutpostID) : nullptr;
    const bool isOpen = required && user->IsClearedOutpost(required, index - 1);
    button->icon->SetActive(isOpen);
    button->locked->SetActive(!isOpen);
  }
  Vec3 place = difficultyRoot->LocalPosition();
  // Each button past the second moves the row 60 to the left: two buttons give 2, four give -118.
  place.x = 2 + (hardLevelButtons.Count() - 2) * -60.0f;
  difficultyRoot->SetLocalPosition(place);

  // Off first, so that on a hard level the node is enabled anew and whatever starts on enabling
  // runs again.
  hardModeDescRoot->SetActive(false);
  hardModeDescRoot->SetActive(level > 0);
  hardModeTitle->SetText(ClientUtil::GetLocalStr(Format("HardOutpost{0}", level)));
  std::string desc = "* " + ClientUtil::GetLocalStr("HARD_OUTPOST_INC_MONSTER_STAT");
  if (level > 0) {
    if (const Ref<MasterHardOutpost> row =
            FindRow(hards, [level](const MasterHardOutpost& hard) { return hard.HardLevel == level; })) {
      for (const Value& entry : row->MonsterBuffSkills) {
        const Ref<MonsterSkill> skill = MonsterSkill::Read(entry);
        // An entry may carry a second wording, which then replaces the skill's own.
        const Value second = entry.IsMap() ? entry.AsMap().GetOr("Desc2") : Value();
        desc += "\n* " + skill->GetDesc(second.IsNone() ? skill->Desc : second.ToString());
      }
      if (row->DecBuffLifetime > 0) {
        desc += "\n* " + ClientUtil::GetLocalStr("DungeonDebuff_DecBuffLifetime", false, row->DecBuffLifetime);
      }
      desc += "\n* " + ClientUtil::GetLocalStr("HARD_OUTPOST_DUNGEON_EFFECT", false, level);
    }
  }
  hardModeDesc->SetText(desc);
}

void OutpostList::ChangeHardModeMusic() {
  const Handle<SoundManager> sound = SoundManager::Instance();
  if (DefaultMapMusic().empty() || !sound || sound->GetCurMusicClipName() == kHardMusic) return;
  CrossFadeMusic(std::string(kHardMusic));
}

void OutpostList::ChangeNormalModeMusic() {
  const Handle<SoundManager> sound = SoundManager::Instance();
  const std::string music = DefaultMapMusic();
  if (music.empty() || !sound || sound->GetCurMusicClipName() == music) return;
  CrossFadeMusic(music);
}

void OutpostList::Close() {
  // Set before the base closes, so that messages arriving from then on are not handled by the
  // list.
  closing = true;
  ScenePopupController::Close();
  if (worldMap) {
    worldMap->cameraDragTarget->SetEnabled(true);
    worldMap->AddLayerToWorldMapCam("ObjectOnTable");
    DisableDragScrollView(worldMap->cameraDragTarget);
    for (const auto& [id, token] : outpostTokenMap) DisableDragScrollView(token);
  }
  // A chapter's menu closed under the list left the hub's map buttons away for as long as the list stood: they come
  // back with the map.
  SendToFather(EPopupMsg::ShowWorldMapUI, {true});
  SendToFather(EPopupMsg::TopBarExtra, {false});
}

void OutpostList::OnEnable() {
  // The chosen row may by now show another chapter than the one it was chosen for; the selection
  // is then made anew. Before Init there is no row and nothing happens.
  if (selectedItem && selectedItem->data->ID != lastSelectedOutpostID)
    MoveToLastSelectedOutpost(Ease::OutQuart, 0, true);
}

void OutpostList::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // The screens above may outlive the list, which then only passes their news on to the hub.
  if (closing) return;
  const std::string name = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated: UpdateUI(user, 0); break;
    case Opened:
      // The list steps aside for the chapter's screen and comes back when that closes, with the
      // camera on the token again.
      if (name == "Outpost") SetActive(false);
      break;
    case Closed:
      if (name == "Outpost") {
        MoveCamToSelectedToken(true, Ease::OutQuart, 0);
        if (selectedToken) selectedToken->selectedUI->SetActive(true);
        SetActive(true);
      } else if (name == "Battle2") {
        UpdateUI(user, 0);
      }
      break;
    case GoToWorldMap: Close(); break;
    case BattleSettingSelected: selectedBattleSettingIndex = param.GetOr(0, 0).To<int>(); break;
    default: break;
  }
}

void OutpostList::SelectItem(const Handle<UIListItemChapter>& row) {
  const int level = Preferences::GetInt("OutpostHardLevel", 0);
  if (row->isLock) {
    // Rows lock on hard levels alone, so level - 1 is at least 0. For a locked chapter 7 at level
    // 2 the toast names "HardOutpost1" and chapter 7.
    const std::string place = ClientUtil::GetLocalStr(Format("HardOutpost{0}", level - 1)) + " " +
                              ClientUtil::GetLocalStr("CODE_CHAPTER_SIMPLE", false, row->data->ChapterNumber);
    SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("TOOLTIP_OUTPOST_LOCK", false, place)});
    return;
  }
  // Choosing the same row a second time acts as a tap on its token.
  if (row == selectedItem && selectedToken) return selectedToken->OnClick();
  SelectItem_(row);
  MoveCamToSelectedToken(true, Ease::OutQuart, 0);
  // Has to follow the camera move, which cancels the tweens of the camera holder, and this one is
  // such a tween.
  ShowTokenSelectedUI();
  MoveUserCharacter();
}

// Moves the selection without camera, figure or marker; callers show selectedUI when they want it.
// The old token is dimmed before it is replaced, and a chapter without a token leaves
// selectedToken empty.
void OutpostList::SelectItem_(const Handle<UIListItemChapter>& row) {
  if (selectedItem) selectedItem->SetSelect(false);
  selectedItem = row;
  row->SetSelect(true);
  lastSelectedOutpostID = row->data->ID;
  if (selectedToken) {
    selectedToken->selectedUI->SetActive(false);
    if (const Handle<Widget> look = selectedToken->ui->Get<Widget>()) look->SetAlpha(0.5f);
  }
  selectedToken = outpostTokenMap.GetOr(row->data->ID);
  if (selectedToken) {
    if (const Handle<Widget> look = selectedToken->ui->Get<Widget>()) look->SetAlpha(1);
  }
}

void OutpostList::SelectToken(const Handle<GameContentToken>& token) {
  const Handle<UIListItemChapter> row = chapterList->GetAllItems<UIListItemChapter>().Find(
      [&](const Handle<UIListItemChapter>& item) { return item->data->ID == token->gameMod->ModID; });
  if (!row || (row == selectedItem && selectedToken)) return;
  SelectItem_(row);
  if (selectedToken) selectedToken->selectedUI->SetActive(true);
}

void OutpostList::MoveToLastSelectedOutpost(Ease ease, float cameraDelay, bool placeAtOnce) {
  // Takes the last unlocked row of the list, whatever lastSelectedOutpostID holds.
  const Handle<UIListItemChapter> row = chapterList->GetAllItems<UIListItemChapter>().FindLast(
      [](const Handle<UIListItemChapter>& item) { return item->IsActive() && !item->isLock; });
  if (!row) return;
  SelectItem_(row);
  // The list scrolls to the row even when the map has no token for its chapter.
  AfterFrames(1, [this, row] { MoveScroll(row); });
  MoveCamToSelectedToken(true, ease, cameraDelay);
  if (!selectedToken) return;
  selectedToken->selectedUI->SetActive(true);
  if (placeAtOnce && worldMap) {
    const Handle<WorldMapUserCharacter> avatar = worldMap->userCharacter;
    // A walk still under way would carry the figure off the place it is given here.
    Tween::CancelAll(avatar);
    avatar->PlayAnimation("stand");
    avatar->SetInitPos(selectedToken->GetNode()->WorldPosition());
    avatar->SetDir(false);
  } else {
    MoveUserCharacter();
  }
}

float OutpostList::FlightSeconds() const {
  const float distance = (selectedToken->GetNode()->WorldPosition() - worldMap->camHolder->WorldPosition()).Length();
  // Grows more slowly than the distance: 0 takes 0.3 seconds, 1 takes 0.63 and 10 about 1.95.
  // Callers check the token and the map first.
  return 0.3f + 0.33f * std::pow(distance, 0.7f);
}

void OutpostList::MoveCamToSelectedToken(bool centred, Ease ease, float delay) {
  if (!selectedToken || !worldMap) return;
  const Vec3 place = selectedToken->GetNode()->WorldPosition();
  worldMap->cameraDraggableTarget->SetEnabled(false);
  Tween::CancelAll(worldMap->camHolder);
  Tween::MoveWorld(worldMap->camHolder, centred ? MakeToCenteredPos(place) : place, FlightSeconds())
      .Eased(ease)
      .Delay(delay)
      .OnComplete([map = worldMap] { map->PinCamera(); });
}

void OutpostList::ShowTokenSelectedUI() {
  if (!selectedToken || !worldMap) return;
  // Kept apart from selectedToken, which may be another one by the time the marker appears.
  const Handle<OutpostToken> token = selectedToken;
  // A tween of the camera holder, so that a camera move started before it ends cancels it.
  Tween::Number(worldMap->camHolder, 0, 1, FlightSeconds() / 2, [](float) {}).OnComplete([token] {
    if (!token) return;
    token->selectedUI->SetActive(true);
    for (const Handle<Node>& part :
         {token->enterBtn, token->questIcon ? token->questIcon->GetNode() : Handle<Node>()}) {
      if (!part) continue;
      part->SetLocalScale(0);
      Tween::Scale(part, 1, 0.2f).Eased(Ease::OutBack);
    }
  });
}

void OutpostList::MoveUserCharacter() {
  if (selectedToken && worldMap) worldMap->MoveUserCharacter(worldMap->FindPath(selectedToken));
}

void OutpostList::MoveScroll(const Handle<UIListItemChapter>& row) {
  if (!scrollView || !row) return;
  scrollView->SetScroll({scrollView->Scroll().x, row->GetNode()->LocalPosition().y});
  // Rows near an end of the list would scroll past it, so the view is drawn back.
  scrollView->RestrictWithinBounds(true);
}

void OutpostList::ChangeHardLevel(int level) {
  if (level == Preferences::GetInt("OutpostHardLevel", 0)) return;
  if (level >= 1) {
    const Ref<MasterHardOutpost> row =
        FindRow(MasterTable::Instance().MasterHardOutpost,
                [level](const MasterHardOutpost& hard) { return hard.Enabled && hard.HardLevel == level; });
    if (!row) return;
    const Ref<MasterOutpost> required = MasterTable::Instance().MasterOutpost.GetOr(row->ReqOutpostID);
    if (!required || !user->IsClearedOutpost(required, level - 1)) {
      // The text names ReqOutpostID + 1, so 9 reads as 10; levels above 1 also name the level
      // below, at which the chapter has to be cleared.
      const std::string text =
          level == 1 ? ClientUtil::GetLocalStr("CODE_REQ_CHAPTER", false, row->ReqOutpostID + 1)
                     : ClientUtil::GetLocalStr("CODE_REQ_CHAPTER2", false, row->ReqOutpostID + 1,
                                               ClientUtil::GetLocalStr(Format("HardOutpost{0}", level - 1)));
      SendToFather(EPopupMsg::RequireToastMsg, {text});
      return;
    }
  }
  // Stored before the refresh, as UpdateUI reads the level from here.
  Preferences::SetInt("OutpostHardLevel", level);
  if (worldMap) {
    worldMap->UpdateWorldMapEnv();
  }
  if (level >= 1) {
    ChangeHardModeMusic();
  } else {
    ChangeNormalModeMusic();
  }
  // Several changes within a frame end in one rebuild.
  changeHardLevelRoutine.Cancel();
  changeHardLevelRoutine = AfterFrames(1, [this] { Rebuild(); });
  const Handle<Node> panel = chapterList->GetNode();
  if (const Handle<Widget> look = panel->Get<Widget>()) {
    Tween::CancelAll(look);
    look->SetAlpha(0);
    // The list stays hidden for 0.75 seconds, while Rebuild runs a frame from now and fills in the
    // new rows.
    Tween::Alpha(look, 1, 0.5f).Eased(Ease::OutSine).Delay(0.75f);
  }
}

void OutpostList::Rebuild() {
  lastSelectedOutpostID = -1;
  UpdateUI(user, 0);
  // Before the selection, which scrolls to its own row a frame later.
  if (scrollView) scrollView->ResetPosition();
  MoveToLastSelectedOutpost(Ease::InOutQuart, 0.25f, false);
  changeHardLevelRoutine = {};
}

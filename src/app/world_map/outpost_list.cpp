#include "app/world_map/outpost_list.h"

#include "app/world_map/tokens/outpost_token.h"
#include "app/world_map/world_map.h"
#include "data/master/master_table.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"

void ModStar::SetOutPost(float rate) {
  const int lit = static_cast<int>(std::floor(litStars.Count() * rate));
  for (int index = 0; index < litStars.Count(); ++index) litStars[index]->SetActive(index < lit);
}

void UIListItemChapter::Apply(const Ref<MasterOutpost>& outpost) {
  UIListItem::Apply(outpost);
  chapterNumber->SetText(std::to_string(outpost->ChapterNumber));
  OnLocalize();
}

void UIListItemChapter::OnLateFrame() {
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
  isLock = hardLevel > 0 && lastOutpostID < data->ID;
  if (lastOutpostID < 0 || !lockObject) return;
  lockObject->SetActive(isLock);
  chapterNumber->SetActive(!isLock);
  SetSelect(isSelected);
}

void UIListItemChapter::SetSelect(bool selected) {
  isSelected = selected;
  const Color color = isLock ? Color{0.5f, 0.5f, 0.5f, 1} : selected ? Color{0, 1, 0, 1} : Color{};
  title->SetColor(color);
  chapterNumber->SetColor(color);
}

void UIListItemChapter::OnChosen() {
  if (const auto list = listener.As<OutpostList>(); list && !isLock) list->GoToChapter(data->ID);
}

void OutpostList::Init(const Ref<UserInfo>& player, const Handle<WorldMap>& map) {
  worldMap = map;
  worldMap->cameraDragTarget->SetEnabled(false);
  SendToFather(EPopupMsg::ShowWorldMapUI, {false});
  UpdateUI(player, 0);
  GoToChapter(player->GetLastOutpostID(RulesHost::Get().SelectedOutpostHardLevel(), true), WorldMap::ZOOM_IN_TIME);
}

void OutpostList::UpdateUI(const Ref<UserInfo>& player, int extraChapters) {
  const int hardLevel = RulesHost::Get().SelectedOutpostHardLevel();
  const int reached = player->GetLastOutpostID(0, true) + extraChapters;
  chapterList->Apply(MasterTable::Instance().MasterOutpost.Where([reached](const Ref<MasterOutpost>& outpost) {
    return outpost->Enabled && outpost->ID <= reached;
  }),
                     player, Handle<ScenePopupController>(this));
  for (const Handle<UIListItemChapter>& row : chapterList->GetAllItems<UIListItemChapter>()) {
    row->UpdateUserInfo(player, hardLevel, player->GetLastOutpostID(hardLevel, true));
    row->SetSelect(selected && selected->gameMod->ModID == row->data->ID);
  }
  worldMap->UpdateGameModTokens();
}

void OutpostList::Close() {
  if (worldMap) worldMap->cameraDragTarget->SetEnabled(true);
  if (selected) selected->selectedUI->SetActive(false);
  SendToFather(EPopupMsg::ShowWorldMapUI, {true});
  ScenePopupController::Close();
}

void OutpostList::GoToChapter(int outpostID, float cameraDelay) {
  SelectToken(worldMap->FindToken("Outpost", outpostID));
  MoveCamToSelectedToken(true, Ease::OutQuart, cameraDelay);
  MoveUserCharacter();
}

void OutpostList::SelectToken(const Handle<GameContentToken>& token) {
  const Handle<OutpostToken> chapter = token.As<OutpostToken>();
  if (!chapter) return;
  CancelCalls("ShowTokenSelectedUI");
  if (selected) selected->selectedUI->SetActive(false);
  selected = chapter;
  selected->selectedUI->SetActive(true);
  for (const Handle<UIListItemChapter>& row : chapterList->GetAllItems<UIListItemChapter>()) {
    row->SetSelect(row->data->ID == chapter->gameMod->ModID);
  }
}

float OutpostList::FlightSeconds() const {
  const float distance = (selected->GetNode()->WorldPosition() - worldMap->camHolder->WorldPosition()).Length();
  return 0.3f + 0.33f * std::pow(distance, 0.7f);
}

void OutpostList::MoveCamToSelectedToken(bool centred, Ease ease, float delay) {
  if (!selected) return;
  const Vec3 place = selected->GetNode()->WorldPosition();
  Tween::MoveWorld(worldMap->camHolder, centred ? MakeToCenteredPos(place) : place, FlightSeconds())
      .Eased(ease)
      .Delay(delay)
      .OnStart([map = worldMap] { map->cameraDraggableTarget->SetEnabled(false); })
      .OnComplete([map = worldMap] { map->PinCamera(); });
}

void OutpostList::ShowTokenSelectedUI() {
  if (!selected) return;
  After(FlightSeconds() / 2, [this] { selected->selectedUI->SetActive(true); }).Named("ShowTokenSelectedUI");
}

void OutpostList::MoveUserCharacter() {
  if (selected) worldMap->MoveUserCharacter(worldMap->FindPath(selected));
}

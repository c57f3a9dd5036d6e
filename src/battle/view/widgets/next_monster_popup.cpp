/*
 * Offers the coming monster waves as a row of groups and plays out the choice. A group's place in
 * createdItem is the candidate index, both in the action that is sent and in the Param1 that comes
 * back. A tap runs from the group's OnChoose to the pop-up's Select, which just sends an action;
 * the groups move or fade when OnSelectNextMonster handles the message. The scouter state belongs
 * to the pop-up and is handed to the groups, so it must be applied again when they are rebuilt.
 */
#include "battle/view/widgets/next_monster_popup.h"

#include <cmath>

#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/user_action.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/widget_support.h"
#include "core/colors.h"
#include "core/local_text.h"
#include "core/services/node_util.h"
#include "core/services/textures.h"
#include "data/master/master_monster.h"
#include "data/player/user_base.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/motion/tweener_helpers.h"
#include "ui/widgets/cards/card_viewer_base.h"

namespace {

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kWhite{1, 1, 1, 1};
// The smallest size, in the pop-up's own units, at which a wave's numbers can be read on a phone.
constexpr float kReadableFontSize = 14;

// A long wave is drawn smaller than the battle's row: its texts grow back to where they can be read.
void KeepReadable(const Handle<MonsterViewer>& viewer, float rowScale) {
  // Zero, negative and NaN scales leave here, before the division.
  if (!(rowScale > 0)) return;
  // At a row scale of 0.5 a label needs size 28 to appear as 14. Labels that are larger already
  // keep their size.
  const float least = kReadableFontSize / rowScale;
  for (const Handle<Label>& label : viewer->GetAllInChildren<Label>(Search::WithInactive)) {
    label->fontSize = std::max(label->fontSize, least);
    label->minFontSize = std::max(label->minFontSize, least);
  }
}

// The monster's picture, and its parts in the colour of its attribute.
void PaintMonster(const Handle<Picture>& image, const MonsterInfo& monster) {
  const std::string img = monster.GetMasterMonster()->Img;
  for (const Handle<Picture>& picture : image->GetAllInChildren<Picture>(Search::WithInactive)) {
    // The search also returns the root picture itself. That one keeps its own colours, and the
    // parts below it take the attribute's tint.
    const bool itself = picture == image.Get();
    CardCharacterImageHelper::ApplyCardImage(picture, img, itself);
    if (!itself) picture->SetColor(ClientUtil::GetAttributeColor(monster.atb));
  }
}

// A monster view that shows its bars and icons but neither moves nor takes a touch, drawn on the pop-up's layer.
void ShowStill(const Handle<MonsterViewer>& viewer, const Ref<MonsterInfo>& monster, int layer) {
  viewer->SetMonsterInfo(monster);
  viewer->Initialize({}, false);
  viewer->ShowAction(true);
  viewer->hpBar->SetActive(true);
  viewer->attackTimeBar->SetActive(true);
  viewer->IconGrid->SetActive(true);
  // The spring has to be gone before the group places the viewer, or it could pull it away from
  // that position.
  if (const auto spring = viewer->Get<Spring>()) DestroyNow(spring);
  if (const auto button = viewer->GetInChildren<Button>()) button->SetActive(false);
  viewer->GetNode()->SetLayerWithChildren(layer);
  // Its bars have a drawing place of their own, which must come up to the pop-up's.
  for (const Handle<Panel>& panel : viewer->GetAllInChildren<Panel>(Search::WithInactive)) panel->sortingLayer = "Top";
}

// One entry for each kind of monster, in the order they come: its name in its tier's colour, and its skills.
std::string DescribeKinds(const List<Handle<MonsterViewer>>& monsters) {
  // Monsters with the ids 5, 5, 8 give two entries, 5 and then 8; the list keeps the order of
  // first appearance.
  List<int> kinds;
  for (const Handle<MonsterViewer>& viewer : monsters) {
    if (!kinds.Contains(viewer->Monster()->MasterMonsterID)) kinds.Add(viewer->Monster()->MasterMonsterID);
  }
  List<std::string> entries;
  for (const int id : kinds) {
    const Ref<MasterMonster> row = MasterTable::Instance().MasterMonster[id];
    std::string skills = row->GetAllSkillDesc();
    if (skills.empty()) skills = "[999999]" + ClientUtil::GetLocalStr("PVP_MON_NO_SKILL") + "[-]";
    entries.Add("[" + GetTierColorHTML(row->Tier) + "]" + row->GetName() + "[-]\n" + skills);
  }
  return Text::Join(entries, "\n\n");
}

}  // namespace

// ---- One wave ----

void NextMonsterGroup::OnCreate() { monsterImgTemplate->SetActive(false); }

// Meant to run once for each new group: it multiplies the scale monsterRoot already has and
// appends to imgs and monList, so a second call would shrink or grow the row again and double the
// lists. UpdateMonsterList makes fresh groups for this reason.
void NextMonsterGroup::Apply(const Ref<NextMonsterPopupInfo>& info, const Handle<Node>& monsterTemplate, bool btnEnable,
                             float maxFieldScale) {
  btn->SetInteractable(false);
  const Color shade = btnEnable ? kWhite : kGrey;
  map->SetColor(shade);
  frame->SetColor(shade);
  // The button takes no tap for the first half second, and stays off after that when btnEnable is
  // false.
  After(0.5f, [this, btnEnable] { btn->SetInteractable(btnEnable); });

  // The group is transparent until the next frame sets its small starting scale, so it is not seen
  // at full size before it pops in.
  root->SetAlpha(0);
  AfterFrames(1, [this] {
    root->SetAlpha(1);
    GetNode()->SetLocalScale(0.25f);
    Tween::Scale(this, 1, 0.25f).Eased(Ease::OutBack);
  });

  ClientUtil::LoadTexture("Map/" + info->map, map);

  const int count = info->monsterInfos.Count();
  const float scale = BattleBoard::GetFieldScale(count, maxFieldScale);
  monsterRoot->SetLocalScale(monsterRoot->LocalScale() * scale);
  map->GetNode()->SetLocalScale(scale);

  for (int i = 0; i < count; ++i) {
    const Ref<MonsterInfo> monster = info->monsterInfos[i];
    const Handle<MonsterViewer> viewer = Instantiate(monsterTemplate, monsterRoot)->Get<MonsterViewer>();
    const Handle<Picture> image = ShowCopy(monsterImgTemplate, viewer->imageRoot);
    imgs.Add(image->GetNode());
    PaintMonster(image, *monster);
    ShowStill(viewer, monster, GetNode()->Layer());
    // The board's own placing is used, so the monsters stand here in the same arrangement as they
    // will in the battle row.
    viewer->GetNode()->SetLocalPosition(BattleBoard::GetMonsterPos(i, count));
    viewer->ExtraInfo->GetNode()->Parent()->SetActive(false);
    // This reads the scale of monsterRoot, so it must come after the field scale has been applied
    // above.
    KeepReadable(viewer, monsterRoot->LocalScale().x);
    monList.Add(viewer);
  }

  HideExtraInfo();
  monsterInfos->SetText(DescribeKinds(monList));
  // The height is known once the text is set. A text taller than its frame is marked here, and
  // ShowExtraInfo then scrolls it.
  outOfArea = monsterInfos->Size().y > extraInfoBound->Size().y;
}

void NextMonsterGroup::Select(const Handle<Node>& gvMonsterPos, Callback onFinish) {
  Tween::Alpha(map, 0, 0.25f).Delay(0.4f);
  Tween::Alpha(frame, 0, 0.25f).Delay(0.4f);
  const Vec3 rowScale = gvMonsterPos->LocalScale();
  // Dividing by the scale of monsterRoot makes the monsters, not the group, end at the battle
  // row's size. With a row scale of 1 and a monsterRoot scale of 0.5 the group grows to 2, and the
  // monsters to 2 * 0.5 = 1.
  Tween::Scale(this, rowScale / monsterRoot->LocalScale().x, 0.5f).Delay(0.4f);
  // How far monsterRoot will sit from the group's origin once the group has grown. With a local y
  // of 10, a world scale of 1 and a growth of 2 this is 20, so the group aims 20 below the row and
  // its monsters land on it. The group must have finished popping in, as its present world scale
  // is taken as the base.
  const float drop =
      monsterRoot->LocalPosition().y * GetNode()->WorldScale().y * rowScale.y / monsterRoot->LocalScale().y;
  const Vec3 target = gvMonsterPos->WorldPosition() - Vec3{0, drop, 0};
  Tween::MoveWorld(this, target, 0.5f).Eased(Ease::InOutSine).Delay(0.4f).OnComplete([this, onFinish] {
    if (onFinish) onFinish();
    monsterRoot->SetActive(false);
  });
}

void NextMonsterGroup::Hide() {
  for (const Handle<Node>& image : imgs) {
    for (const Handle<Node>& child : image->Children()) child->SetActive(false);
  }
  // The fade starts from full alpha even if the group was still waiting for its first visible
  // frame.
  root->SetAlpha(1);
  Tween::Alpha(root, 0, HIDE_TIME).Eased(Ease::OutSine).OnComplete([this] { SetActive(false); });
}

void NextMonsterGroup::ShowExtraInfo() {
  extraInfoRoot->SetActive(true);
  if (outOfArea) AutoScroll();
}

void NextMonsterGroup::HideExtraInfo() {
  extraInfoRoot->SetActive(false);
  // The scroll loops without end, so it must be cancelled before its handle is dropped.
  autoMove.Cancel();
  autoMove = {};
}

void NextMonsterGroup::AutoScroll() {
  // Positive whenever ShowExtraInfo calls this. A text of 500 in a frame of 300 gives 200: the
  // text starts at -200 and glides to 200 in 5 seconds, after a wait of half a second, again and
  // again.
  const float h = monsterInfos->Size().y - extraInfoBound->Size().y;
  const Handle<Node> text = monsterInfos->GetNode();
  text->SetLocalPosition({0, -h, 0});
  autoMove = Tween::MoveY(text, h, scrollDuration).Eased(Ease::InOutSine).Delay(startDelay).Loop();
}

void NextMonsterGroup::OnChoose() {
  if (const auto popup = GetInParents<NextMonsterPopup>()) popup->Select(this);
}

// ---- The pop-up ----

std::optional<Routine> NextMonsterPopup::Handlers(const std::string& type, const Ref<GameMessage>& message) {
  static const HandlerTable<NextMonsterPopup> table{
      {"OnSelectNextMonster", &NextMonsterPopup::OnSelectNextMonster},
      {"OnMulliganNextMonster", &NextMonsterPopup::OnMulliganNextMonster},
  };
  return Run(*this, table, type, message);
}

void NextMonsterPopup::OnCreate() {
  groupTemplate->SetActive(false);
  remainTimeText->SetText("");
}

// Hiding the pop-up always hides the scouter, which gives the board its colours back.
void NextMonsterPopup::OnDisable() {
  HideScouter();
  InGamePopupView::OnDisable();
}

void NextMonsterPopup::OnOpen(const Ref<GameMaster>& master_, const Handle<BattleBoard>& view,
                              const Ref<InGamePopupBox>& info) {
  // Apply reads both the view and the master, so they must be stored before it runs.
  gv = view;
  master = master_;
  InGamePopupView::OnOpen(master_, view, info);
  GetNode()->SetWorldPosition(gv.As<Component>()->GetNode()->WorldPosition());
  Apply(info);
}

void NextMonsterPopup::Apply(const Ref<InGamePopupBox>& info) {
  // A missing box leaves data_ null; the two updates below accept that and leave no groups.
  data_ = info ? info.Cast<IGPB_NextMonsterPopup>() : nullptr;
  InGamePopupView::Apply(info);
  const std::string key = gv->IsLocalPlayer() ? "CODE_NEXT_MONSTER_TITLE" : "CODE_NEXT_MONSTER_TITLE2";
  title->SetText(Format(ClientUtil::GetLocalStr(key), UserBase::GetNickname(master->User()->Nickname)));
  UpdateMulliganCnt();
  UpdateMonsterList();
}

void NextMonsterPopup::SetTimeLimit(float expire2) {
  InGamePopupView::SetTimeLimit(expire2);
  remainTime = expire2;
}

void NextMonsterPopup::UpdateMulliganCnt() {
  if (!data_) return;  // a rebuild without the box: nothing to count
  mulliganCnt->SetText(Format("{0} / {1}", data_->curMulliganCnt, data_->maxMulligenCnt));
  // The other player's screen shows the count too, but its button stays off. With a maximum of 0
  // the button is hidden altogether.
  mulliganBtn->SetInteractable(data_->curMulliganCnt >= 1 && gv->IsLocalPlayer());
  mulliganBtn->SetActive(data_->maxMulligenCnt > 0);
}

void NextMonsterPopup::UpdateMonsterList() {
  for (const Handle<NextMonsterGroup>& item : createdItem) {
    if (!item) continue;
    item->SetActive(false);
    Destroy(item->GetNode());
  }
  // Cleared before the check for the box, so that no handle to a destroyed group is left behind
  // when there is no box.
  createdItem.Clear();
  if (!data_) return;
  const float maxFieldScale = master->battleStatus->DungeonInfo->MaxFieldScale;
  for (const Ref<NextMonsterPopupInfo>& info : data_->infos) {
    const Handle<NextMonsterGroup> item = Instantiate(groupTemplate, grid);
    item->SetActive(true);
    item->Apply(info, gv->MonsterPrefab(), gv->IsLocalPlayer(), maxFieldScale);
    // Groups are added in the order of data_->infos; Select and OnSelectNextMonster rely on this
    // to turn a group into its index and back.
    createdItem.Add(item);
  }
  bottom->MoveToLast();
  if (const auto layout = grid->Get<LayoutContainer>()) layout->Reposition();
}

void NextMonsterPopup::SendAction(const std::string& verb, int param1, int param2) {
  gv->SendUserAction(New<UserAction>(verb, param1, param2));
}

void NextMonsterPopup::Select(const Handle<NextMonsterGroup>& item) {
  SendAction("NextMonsterSelect", createdItem.IndexOf(item), data_->ID);
}

void NextMonsterPopup::Mulligan() { SendAction("NextMonsterMulligan", 0, 0); }

void NextMonsterPopup::OnFrame() {
  // Unscaled time keeps the countdown at real speed when the game's time is slowed or sped up.
  const float dt = FrameClock::UnscaledDelta();
  const float old = remainTime;
  remainTime = old - dt;
  // Adding a half rounds to the nearest second, so the text changes at the half: from 3.52 to 3.49
  // a is 4 and b is 3, and the label shows 3. It goes blank below 0.5.
  const int a = static_cast<int>(old + 0.5f);  // both toward zero
  const int b = static_cast<int>(old - dt + 0.5f);
  if (a != b) {
    remainTimeText->SetText(b < 1 ? "" : std::to_string(b));
    // The time keeps falling below zero after the limit, and a > 0 stops the tween from replaying
    // there.
    if (gv && gv->IsLocalPlayer() && a > 0) remainTimeTween->Reset();
  }
  // True just in the frame that crosses zero, such as from 0.01 to -0.02, so the first wave is
  // chosen once. A pop-up without a time limit starts at 0 and does not get here.
  if (old > 0 && remainTime <= 0 && !createdItem.Empty()) Select(createdItem[0]);
}

Routine NextMonsterPopup::OnSelectNextMonster(Ref<GameMessage> gm) {
  // Shared by the routine and the tween's callback, so the flag stays valid whichever of them goes
  // first.
  const auto done = std::make_shared<bool>(false);
  for (int i = 0; i < createdItem.Count(); ++i) {
    if (i == gm->Param1) {
      createdItem[i]->Select(gv->MonsterRow(), [done] { *done = true; });
    } else {
      createdItem[i]->Hide();
    }
  }
  Tween::Alpha(title, 0, 0.3f);
  Tween::Alpha(blocker, 0.01f, 0.3f);
  remainTimeText->SetActive(false);
  mulliganBtn->SetActive(false);
  scouter->SetActive(false);
  HideScouter();
  // With an index outside the list no group was selected and nothing would set the flag, so the
  // wait below would not end.
  if (!createdItem.HasIndex(gm->Param1)) co_return;
  co_await Until([done] { return *done; });
}

Routine NextMonsterPopup::OnMulliganNextMonster(Ref<GameMessage> gm) {
  // The new count and waves must be in data_ first, because both updates read them from there.
  data_->curMulliganCnt = gm->Param1;
  data_->infos = gm->Get<List<Ref<NextMonsterPopupInfo>>>("NewInfos", {});
  UpdateMulliganCnt();
  UpdateMonsterList();
  // Rebuilt groups start with their text hidden, so an open scouter has to be shown on them again.
  if (scouterIsShowing) ShowScouter();
  co_return;
}

void NextMonsterPopup::ShowScouter() {
  scouterIsShowing = true;
  for (const Handle<NextMonsterGroup>& item : createdItem) item->ShowExtraInfo();
  Send(EPopupMsg::NonGrayscaleCameraOn);
  Send(EPopupMsg::GrayscaleFadeIn, {Value(0.f)});
}

void NextMonsterPopup::HideScouter() {
  scouterIsShowing = false;
  for (const Handle<NextMonsterGroup>& item : createdItem) {
    // This also runs from OnDisable, when a group may already be gone.
    if (item) item->HideExtraInfo();
  }
  Send(EPopupMsg::NonGrayscaleCameraOff);
  Send(EPopupMsg::GrayscaleFadeOut, {Value(0.f)});
}

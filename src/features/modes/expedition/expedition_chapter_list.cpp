/*
 * Lists the chapters reached at one difficulty, last first, with their stamina cost, and lets the
 * player choose one. Init keeps the current choice and the callback, UpdateUI redraws the list
 * from hardLevel, and ChangeHardLevel switches the difficulty and redraws. Select hands chapter
 * and difficulty to the callback and closes the list.
 */
#include "features/modes/expedition/expedition_menu.h"

#include "data/master/expedition_rules.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"

int ExpeditionChapterList::ShownStamina(float ratio, int baseStamina) {
  // Halves go to the even neighbour: a product of 12.5 shows 12 and one of 13.5 shows 14.
  return ToInt32(RoundHalfEven(static_cast<double>(ratio) * baseStamina * ExpeditionRules::kStaminaSteps));
}

void ExpeditionChapterList::Init(const Ref<UserInfo>& player, int chapterID, int level, float ratio,
                                 std::function<void(int, int)> select) {
  user = player;
  staminaRatio = ratio;
  onSelect = std::move(select);
  selectedChapterID = chapterID;
  // selectedHardLevel stays at the level passed in, while hardLevel follows the buttons. The
  // chosen chapter is therefore green only while its own difficulty is on view.
  selectedHardLevel = hardLevel = level;
  UpdateUI();
}

void ExpeditionChapterList::UpdateUI() {
  const int reached = user->GetLastOutpostID(hardLevel, true);
  List<Ref<MasterOutpost>> chapters = MasterTable::Instance().MasterOutpost.Where(
      [reached](const Ref<MasterOutpost>& outpost) { return outpost->ID <= reached; });
  chapters.Reverse();
  chapterList->Apply(chapters, user, Handle<ScenePopupController>(this));
  const int stamina = user->CurStamina();
  for (const Handle<UIListItemChapter>& row : chapterList->GetAllItems<UIListItemChapter>()) {
    row->onChosen = [this](const Handle<UIListItemChapter>& chosen) { Select(chosen); };
    row->UpdateUserInfo(user, hardLevel, -1);
    const bool selected = selectedHardLevel == hardLevel && row->data->ID == selectedChapterID;
    const bool eligible = row->star->GetCount() > 2 || (hardLevel == 0 && row->data->ID == 0);
    const float c = eligible ? 1.0f : 0.5f;
    const Color dim{c, c, c, 1};
    if (const Handle<BasicSprite> look = row->Get<BasicSprite>()) look->SetColor(dim);
    const Handle<Node> priceNode = row->GetNode()->Find("Stamina");
    const Handle<Label> price = priceNode ? priceNode->Get<Label>() : Handle<Label>();
    if (price) {
      price->SetColor(dim);
      const int shown = ShownStamina(staminaRatio, ExpeditionRules::BaseStamina(*row->data, hardLevel));
      // Red means the stamina falls short; having exactly the cost is enough, so 30 against 30
      // stays white.
      price->SetText(Format("[{0}]{1}[-]", stamina < shown ? "FF0000" : "FFFFFF", shown));
    }
    row->chapterNumber->SetColor(selected ? Color{0, 1, 0, 1} : dim);
    row->title->SetColor(selected ? Color{0, 1, 0, 1} : dim);
  }
  for (int i = 0; i < hardLevelButtons.Count(); ++i) {
    const Ref<HardLevelButton> button = hardLevelButtons[i];
    button->selected->SetActive(i == hardLevel);
    // The lowest difficulty has no requirement, so its button gets the selection mark and no lock.
    if (i == 0) continue;
    const Ref<MasterHardOutpost> row = FindRow(MasterTable::Instance().MasterHardOutpost,
                                               [i](const MasterHardOutpost& hard) { return hard.HardLevel == i; });
    // The comparison is strict: a required ID of 4 opens the difficulty once the last outpost of
    // the level below is 5 or more.
    const bool open = row && row->ReqOutpostID < user->GetLastOutpostID(i - 1, true);
    button->icon->SetActive(open);
    button->locked->SetActive(!open);
  }
  if (scrollView) scrollView->ResetPosition();
}

void ExpeditionChapterList::Select(const Handle<UIListItemChapter>& row) {
  // With fewer than three stars the list stays open and a toast tells why.
  if (row->star->GetCount() > 2) {
    if (onSelect) onSelect(row->data->ID, hardLevel);
    return Close();
  }
  SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("REQ_THREE_STAR")});
}

void ExpeditionChapterList::ChangeHardLevel(int level) {
  if (level == hardLevel) return;
  if (level > 0) {
    const Ref<MasterHardOutpost> row =
        FindRow(MasterTable::Instance().MasterHardOutpost,
                [level](const MasterHardOutpost& hard) { return hard.Enabled && hard.HardLevel == level; });
    if (!row) return;
    // The opposite of the test that opens the button's lock in UpdateUI, so the two have to change
    // together.
    if (row->ReqOutpostID >= user->GetLastOutpostID(level - 1, true)) {
      // IDs count from 0 and the text from 1, so a required ID of 4 is named as chapter 5. From
      // level 2 on, the text also names the difficulty below, "HardOutpost1" for level 2.
      SendToFather(
          EPopupMsg::RequireToastMsg,
          {level == 1 ? ClientUtil::GetLocalStr("CODE_REQ_CHAPTER", false, row->ReqOutpostID + 1)
                      : ClientUtil::GetLocalStr("CODE_REQ_CHAPTER2", false, row->ReqOutpostID + 1,
                                                ClientUtil::GetLocalStr(Format("HardOutpost{0}", level - 1)))});
      return;
    }
  }
  hardLevel = level;
  UpdateUI();
}

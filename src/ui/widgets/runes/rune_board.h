#pragma once

#include "ui/widgets/localized_component.h"

class Label;
class Picture;
class Table;
class TooltipBtn;
struct BattleUser;
struct MasterRune;
struct MasterRuneCombination;
struct RuneInfo;
struct UserInfo;

// With the uses that are left, for a rune that wears out.
std::string RuneNameWithCount(const RuneInfo& rune);

// A rune on its stone: the template "Runes/Rune".
class RuneImg : public LocalizedComponent {
 public:
  Handle<Picture> stone;
  Handle<Picture> rune;
  Handle<Label> runeName;      // [optional]
  Handle<TooltipBtn> tooltip;  // [optional]
  Ref<RuneInfo> runeInfo;

  virtual void SetRune(const Ref<RuneInfo>& info);
  virtual void UpdateRuneName();
  void OnLocalize() override { UpdateRuneName(); }

 protected:
  void OnEnable() override { UpdateRuneName(); }
};

// The name and ability of one rune or combination.
class RuneInfoBox : public Component {
 public:
  Handle<Label> runeRuneName;
  Handle<Label> runeRuneDesc;

  void Init();
  void Apply(const Ref<RuneInfo>& rune, const Ref<BattleUser>& user, double comfortRatio);
  void Apply(const Ref<MasterRuneCombination>& combination, const Ref<BattleUser>& user, double comfortRatio);
  void AppendCount(int count);
};

// The boxes under a board: one for each position, and one for the combination.
class RuneBoardExtraInfo : public Component {
 public:
  Handle<Node> runeCombiInfo;
  Handle<Node> runesInfo;
  List<Handle<RuneInfoBox>> infoBoxes;  // [optional]
  Handle<RuneInfoBox> combiInfoBox;     // [optional]
  Handle<Table> grid;

  void Apply(int position, const Ref<RuneInfo>& rune, const Ref<BattleUser>& user, double comfortRatio);
  void Apply(const Ref<MasterRuneCombination>& combination, const Ref<BattleUser>& user, double comfortRatio,
             int minRemainCount);
  void ShowExtraInfos(bool combined) { ShowGroups(combined, !combined); }
  void ShowExtraInfoAll() { ShowGroups(true, true); }
  void HideExtraInfoAll() { ShowGroups(false, false); }

 private:
  void ShowGroups(bool combination, bool runes);
};

// The three runes of a deck and the effect of their combination: the template "Runes/Board".
class RuneBoard : public Component {
 public:
  List<Handle<RuneImg>> runes;
  Handle<Node> runeFullEquipEff;         // [optional]
  Handle<RuneBoardExtraInfo> extraInfo;  // [optional]
  Handle<TooltipBtn> combiTooltip;       // [optional]
  Handle<Node> playingRuneCombiEffect;   // [optional]

  void Apply(const Ref<UserInfo>& user, const List<std::string>& runeSetting, double comfortRatio = 1);
  void Apply(const Ref<BattleUser>& user, double comfortRatio);
  void ApplyRunesInfo(int position, const Ref<RuneInfo>& rune, const Ref<BattleUser>& user, double comfortRatio);
  // `minRemainCount` is -1 when no rune wears out.
  void ApplyCombination(const Ref<MasterRuneCombination>& combination, const Ref<BattleUser>& user, double comfortRatio,
                        int minRemainCount);
  void DestroyOldCombinationEffect();
  void SetCombiTooltip(const Ref<MasterRuneCombination>& combination);

 private:
  // Draws `mounted` by position and returns the combination that `combined` forms.
  Ref<MasterRuneCombination> ShowRunes(const List<Ref<RuneInfo>>& mounted, const List<Ref<RuneInfo>>& combined,
                                       const Ref<BattleUser>& user, double comfortRatio);
};

// A board with the names of its runes, as the deck viewers show it.
class RunePanel : public Component {
 public:
  Handle<RuneBoard> runeBoard;
  List<Handle<Label>> names;
  Handle<Label> runeCombinationName;
  List<Handle<Node>> runeSilhouettes;  // [optional]

  void Apply(const Ref<UserInfo>& user, const List<std::string>& runeSetting);
  void SetDepth(int depth);
  void OffRuneSilhouettes();
};

// One place of a combination, with the player's rune that would fill it. Without one the stone is missing.
class RunePosViewer : public Component {
 public:
  Handle<Label> runeReqLvLabel;  // [optional]
  Handle<RuneImg> runeImg;

  void Apply(const Ref<MasterRune>& master, const Ref<UserInfo>& user);
};

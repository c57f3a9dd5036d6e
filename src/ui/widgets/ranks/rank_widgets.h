#pragma once

#include "platform/scene/component.h"

class Count;
class Label;
class Picture;
class Sprite;
class Table;
struct MasterPvPRankTier;
struct MasterUserTitle;
struct PvPRankRecord;

// A rank: a medal for each of the first three, the number after them, and nothing below 1.
class RankNumber : public Component {
 public:
  Handle<Node> rankFirst;
  Handle<Node> rankSecond;
  Handle<Node> rankThird;
  Handle<Label> rank;
  int rankNumber = 0;  // the last shown

  void Apply(int rank);
};

// A row's place: the coloured number of one of the first three places where the row has such labels (the first is
// the first place's), else the plain number.
void ShowPlaceNumber(const Handle<Label>& rankNum, const List<Handle<Label>>& colorRankNum, int rank);

// A player's title, by its ID, in its tier's colour on a white label; empty unless the title is there and enabled. The
// title's row is returned for its badge, enabled or not.
Ref<MasterUserTitle> ShowUserTitle(const Handle<Label>& label, int titleID);
// The level's plate takes the title's badge, in white, where the title has one; else it goes back to its own look.
void ShowTitleBadge(const Handle<Sprite>& plate, const Ref<MasterUserTitle>& title, const std::string& ownSprite,
                    Color ownColor);

// A ranked tier: its icons, its name, its grade or the player's rank, and the points. Every part may be left out.
class PvPRankItem : public Component {
 public:
  Handle<Picture> mainIconBig;  // [optional]
  Handle<Sprite> mainIcon;      // [optional]
  Handle<Sprite> subIcon;       // [optional] the grade within the tier
  Handle<Label> mainTitle;      // [optional]
  Handle<Label> rankLabel;      // [optional] for a tier of ranks below the first
  Handle<Label> rankDescLabel;  // [optional]
  Handle<Label> championLabel;  // [optional] for the tier of the first place
  Handle<Table> nameTable;      // [optional]
  Handle<Count> pvpPointLabel;  // [optional]
  Ref<MasterPvPRankTier> mprt;  // the tier shown

  // The tier itself: its first rank and its least points.
  void Apply(const Ref<MasterPvPRankTier>& tier);
  // A record's tier, rank and points.
  void Apply(const Ref<PvPRankRecord>& record);
  // After a match: the tier's look only when the tier changed, and the points roll to their new value.
  void UpdateRecord(const Ref<PvPRankRecord>& record);
  void OnEnable() override;

 private:
  void ApplyTier(const Ref<MasterPvPRankTier>& tier);
  void ShowRank(int rank);
};

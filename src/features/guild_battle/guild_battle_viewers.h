#pragma once

#include "platform/scene/node.h"

class GuildMarkViewer;
class Label;
class RankNumber;
class Sprite;
struct GuildBattleGuildInfo;
struct UserInfo;

// One guild of a running guild battle as the map, its bars and the result show it. `GuildIdx` is its team: 1 the
// player's own guild (blue), 0 the opposing one (red), 2 a third (green); it also picks the guild's entry of a score
// list.
struct SimpleGuildInfo : Object {
  std::string GuildUID;
  std::string GuildName;
  int64_t GuildMark = 0;
  int GuildIdx = 0;
  int GuildLevel = 0;
  int BattleScore = 0;
};

// A guild's place: the medal or number, and the bar's sprites tinted in the place's colour.
class GBRankBar : public Component {
 public:
  List<Handle<Sprite>> rankSprites;  // [optional]
  List<Color> rankColors;            // by place, from the first
  Handle<RankNumber> rankNumber;

  void Apply(int rank);  // from 1; a place beyond the colours keeps the tints
};

// A guild of the battle: its emblem, name, score and team colour, a frame for the player's own guild, and its place.
// Every widget may be left out.
class GBGuildViewer : public Component {
 public:
  Handle<Sprite> background;          // [optional]
  Handle<GuildMarkViewer> guildMark;  // [optional]
  Handle<Label> guildName;            // [optional]
  Handle<Label> battleScore;          // [optional]
  Handle<Node> myGuildFrame;          // [optional]
  Handle<GBRankBar> rankBar;          // [optional]
  Color redTeam = Color::Rgb(0xff4d5e);
  Color blueTeam = Color::Rgb(0x58a8f0);
  Color greenTeam = Color::Rgb(0x9be064);
  std::string guildID;
  Ref<SimpleGuildInfo> data;  // the last applied by the battle

  void Apply(const Ref<SimpleGuildInfo>& guild);
  // On the result and the records: the guild as it took part, the player's own framed, with its place.
  void Apply(const Ref<UserInfo>& user, const Ref<GuildBattleGuildInfo>& guild, int rank);
  void UpdateUI(const std::string& name, int64_t mark, int teamIndex);
  void UpdateBattleScore(int score);
  // The entry at the applied guild's team; nothing before a guild was applied or while hidden.
  void UpdateBattleScore(const List<int>& scores);
};

#pragma once

#include "app/world_map/game_mod_menu.h"

class Button;
class Label;
class TextInput;
class UIList;
class Widget;
struct GuildInfo;

// "GuildMenu": where a player without a guild finds one. It shows the founding conditions and button, the guilds that
// the server recommends, the rankings by fame and by honour, and a search by name. The three lists are kept for the
// whole game, so that the tabs and a second visit do not ask the server each time; the ranking pop-up shares them.
class GuildMenu : public GameModMenu {
 public:
  // The answer of the guild lists, the recommended, the searched and the two rankings.
  struct GuildWrapper : Object {
    List<Ref<GuildInfo>> guilds;
    int myGuildRank = 0;  // the player's guild's place in a ranking; the lists do not show it
  };
  // One guild wrapped as a node of a list; no list of the menu comes in this shape.
  struct GuildInfoWrapper : Object {
    Ref<GuildInfo> node;
  };

  static constexpr double kRecommendedKept = 60;  // seconds of real time
  static constexpr double kRankingKept = 300;

  Handle<Node> createGuildRoot;
  Handle<Label> createGuildDesc;
  Handle<Button> createBtn;
  Handle<Label> timer;
  List<Handle<Node>> tabButtonOn;   // [optional]
  List<Handle<Node>> tabButtonOff;  // [optional]
  List<Handle<Node>> tabPage;
  Handle<Widget> guildListRoot;
  Handle<Node> recommendRoot;
  Handle<Node> searchRoot;
  Handle<UIList> guildList;
  Handle<UIList> searchList;
  Handle<Node> waiting;
  Handle<Node> searchWaiting;
  Handle<TextInput> searchInput;
  Handle<UIList> rankFameList;
  Handle<Node> rankFameWaiting;
  Handle<UIList> rankHonorList;
  Handle<Node> rankHonorWaiting;

  int curIdx = -1;
  std::string lastSearch;

  // Kept across screens until InitCache.
  static inline List<Ref<GuildInfo>> recommendGuilds;
  static inline double lastRecommendGuildList = std::numeric_limits<double>::lowest();
  static inline List<Ref<GuildInfo>> rankFameInfos;
  static inline double lastGetRankFame = std::numeric_limits<double>::lowest();
  static inline List<Ref<GuildInfo>> rankHonorInfos;
  static inline double lastGetRankHonor = std::numeric_limits<double>::lowest();

  using RankingShown = std::function<void(const List<Ref<GuildInfo>>&)>;

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void Init(const Ref<UserInfo>& player);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void UpdateGuildInfo();
  void UpdateCurTab() { SelectTab(curIdx); }
  void SelectTab(int idx);
  void SelectTab_Recommend();
  void SelectTab_RankFame();
  void SelectTab_RankHonor();
  void CreateGuild();
  void SearchGuildByName();
  void GetRecommendGuildList();
  void ShowRankFame();
  void ShowRankHonor();

  static void FetchRankFame(const Ref<UserInfo>& user, RankingShown success, Callback failure);
  static void FetchRankHonor(const Ref<UserInfo>& user, RankingShown success, Callback failure);
  static void ReCalcRankFame(const Ref<UserInfo>& user);
  static void ReCalcRankHonor(const Ref<UserInfo>& user);
  static void InitCache();
  // Fills a ranking's rows with the player and their rank numbers by the key, shared on a tie.
  static void NumberRows(const Handle<UIList>& list, const Ref<UserInfo>& user,
                         const std::function<int64_t(const GuildInfo&)>& key);

 private:
  Routine UpdateTimer();
  DateTime RejoinTime() const;
  void ShowRecommended();
  void ShowRanking(const Handle<UIList>& list, const List<Ref<GuildInfo>>& guilds,
                   const std::function<int64_t(const GuildInfo&)>& key);
};

#pragma once

#include "battle/model/battle_seed.h"
#include "features/meta/social/feed/social_post.h"
#include "ui/framework/lists/ui_list.h"

class Button;
class Label;
class Sprite;
class TooltipBtn;
class NewsFeedMenu;
class CardViewerSimple;
class ScrollView;
struct UserAction;
struct UserEventRankRecord;
class RaidRankFirstRecord;

// The reaction counter of a post, with the names of who reacted on a long press.
class SocialActionLikeCount : public Component {
 public:
  Handle<Label> cnt;
  Handle<TooltipBtn> tooltip;  // [optional]

  void Apply(const Ref<SocialPost>& post, bool fillTooltip);
};

// What every row of a post shows alike: the author, the date, a background by the author's relation to the player,
// a friend of the player who reacted, the reactions, and a friend request to a stranger.
class SocialActionBase : public UIListItem<Ref<SocialPost>> {
 public:
  static inline List<std::string> reqedFriend;  // asked from a row since the game started

  Handle<Sprite> background;               // [optional]
  Handle<Label> nickname;                  // [optional]
  Handle<Label> date;                      // [optional]
  Handle<Label> desc;                      // [optional]
  Handle<Label> myFriendName;              // [optional]
  Handle<SocialActionLikeCount> likeUser;  // [optional]
  Ref<UserInfo> user;
  Handle<Node> friendAddBtn;  // [optional]
  Color mySocialDateColor = Color::Rgb(0x9A5F31);
  Color otherSocialDateColor = Color::Rgb(0x7F7F66);
  Color myNickOutlineColor = Color::Rgb(0x564B29);
  Color otherNickOutlineColor = Color::Rgb(0x595147);

  void Apply(const Ref<SocialPost>& post) override;
  virtual bool CanCongrat() const { return false; }
  void UpdateAddFriendBtn();
  void OnAddFriend();
  void ReqFriend();

  bool IsOwn() const;
  bool IsFriendsPost() const;  // by a friend of the player, not the player
  bool HasLiked() const;
  std::string ShortName() const;  // the author's name before its tag

 protected:
  // The page above the row, which passes the row's messages on; none outside a feed.
  virtual Handle<NewsFeedMenu> Reporter() const;
  void Report(EPopupMsg msg, const List<Value>& param = {}) const;
  void ToastKey(const std::string& key) const;
  void OutlineNickname();
  // The rewarded roads open the reward pop-up over the page.
  void ShowReward(const Value& reward, const std::string& title = "") const;
  // Congratulations: one road for a simple word, one for a reward.
  void Congratulate(const Handle<Button>& button, const std::string& function);
  void CongratulateForReward(const Handle<Button>& button);
  void ReceiveGift(const Handle<Button>& button, const std::string& function);
  void ShowActionButton(const Handle<Button>& button) const;  // on a friend's post, until the player has reacted
};

// A post that no row shows: it hides itself.
class UIListItemEmptySocialAction : public UIListItem<Ref<SocialPost>> {
 public:
  void Apply(const Ref<SocialPost>& post) override;
};

// Any post in one row: the kind's own part of the layout is shown, the rest stays hidden. The feed itself makes a
// row of its kind for each post; this one is for layouts that show every kind alike.
class UIListItemSocialAction : public SocialActionBase {
 public:
  List<Handle<Node>> types;               // one for each kind of post, named after it
  List<Handle<Node>> userCountIcons;      // [optional]
  Handle<ScrollView> cardListScrollView;  // [optional]
  Handle<UIList> cardList;                // [optional]
  Handle<Label> giftDesc;                 // [optional]
  Handle<UIList> replayList;              // [optional]
  Handle<Button> gachaCongratBtn;         // [optional]
  Handle<Button> levelupCongratBtn;       // [optional]
  Handle<Button> giftBtn;                 // [optional]

  void Apply(const Ref<SocialPost>& post) override;
  void OnHelp();  // lets go of the pictures that nothing shows any more
  // The layout's battle and congratulation buttons: a post is watched and congratulated in its kind's own row.
  void OnReplay();
  void OnCongrat();
};

// A call for help in a mode, told like a new level: the author and a line, without the common row's parts.
class UIListItemSocialActionHelp : public UIListItem<Ref<SocialPost>> {
 public:
  struct ModObj : Object {
    std::string Mod;
    int ModID = 0;
  };

  Handle<Sprite> background;
  Handle<Label> nickname;
  Handle<Label> desc;
  Handle<UIList> replayList;  // [optional]
  Handle<Button> playBtn;     // [optional]
  Ref<ModObj> mode;           // read from the post, for the layout

  void Apply(const Ref<SocialPost>& post) override;
  // The layout's help and battle buttons, which do nothing: the feed makes no row of this kind.
  void OnHelp();
  void OnReplay();
};

// An arena run won, with its battle to watch.
class UIListItemSocialActionArenaClear : public SocialActionBase {
 public:
  struct ArenaRecord : Object {
    Ref<BattleSeedArena> Seed;
    List<Ref<UserAction>> Actions;
  };

  Handle<Button> congratBtn;
  Handle<Button> replayBtn;
  Handle<Sprite> replayBtnBG;      // [optional]
  Handle<Sprite> replayInnerIcon;  // [optional]
  Handle<Sprite> arenaGradeIcon;   // [optional]
  Color MyReplayBtnColor = Color::Rgb(0xD6AA60);
  Color FriendReplayBtnColor = Color::Rgb(0x7896C8);
  Color MyReplayInnerColor = Color::Rgb(0xFFFFFF);
  Color FriendReplayInnerColor = Color::Rgb(0xFFFFFF);
  Ref<ArenaRecord> record;

  void Apply(const Ref<SocialPost>& post) override;
  bool CanCongrat() const override;
  void OnCongrat();
  void OnReplay();
};

// Heroes drawn above the second tier.
class UIListItemSocialActionGacha : public SocialActionBase {
 public:
  struct SocialGachaData : Object {
    List<int> Cards;
    int ShopId = -1;
  };

  Handle<NewsFeedMenu> NewsFeedMenu;      // [optional] the page above it unless set
  Handle<ScrollView> cardListScrollView;  // [optional]
  Handle<UIList> cardList;
  Handle<Button> gachaCongratBtn;

  void Apply(const Ref<SocialPost>& post) override;
  bool CanCongrat() const override;
  void OnCongrat();

 protected:
  Handle<class NewsFeedMenu> Reporter() const override;
};

class UIListItemSocialActionLevelUp : public SocialActionBase {
 public:
  Handle<Button> levelupCongratBtn;

  void Apply(const Ref<SocialPost>& post) override;
  bool CanCongrat() const override;
  void OnCongrat();
  void OnReceiveGift();
};

// A lab cleared, with the artifacts held and the battle to watch.
class UIListItemSocialActionMastersLabClear : public SocialActionBase {
 public:
  struct MastersLabRecord : Object {
    Ref<BattleSeed> Seed;
    List<Ref<UserAction>> Actions;
    List<int> Artifacts;
  };

  Handle<Sprite> labIcon;      // [optional]
  Handle<Sprite> detailBtnBG;  // [optional]
  Handle<Button> congratBtn;
  Color DBColor_IsMine = Color::Rgb(0xD6AA60);
  Color DBColor_IsFriend = Color::Rgb(0x7896C8);
  Color DBColor_IsGlobal = Color::Rgb(0xA0A0A0);
  Ref<MastersLabRecord> record;

  void Apply(const Ref<SocialPost>& post) override;
  bool CanCongrat() const override;
  void OnCongrat();
  void ShowDetails();
};

class UIListItemSocialActionToHardOutpost : public SocialActionBase {
 public:
  Handle<Button> congratBtn;

  void Apply(const Ref<SocialPost>& post) override;
  void OnCongrat();
};

// A friend's purchase, shared as a gift.
class UIListItemSocialActionGift : public SocialActionBase {
 public:
  Handle<Label> giftDesc;
  Handle<Button> giftBtn;

  void Apply(const Ref<SocialPost>& post) override;
  void OnReceiveGift();
  void OnCongrat();
};

// A rank-mode result: the player's rank, title and hero, a gift and the battle to watch.
class UIListItemSocialActionRankGift : public SocialActionBase {
 public:
  struct RankRecord : Object {
    Ref<BattleSeed> Seed;
    List<Ref<UserAction>> Actions;
  };

  Handle<Label> mainTitle;              // [optional]
  Handle<Label> subTitle;               // [optional]
  Handle<Label> rank;                   // [optional]
  Handle<Label> level;                  // [optional]
  Handle<Label> title;                  // [optional]
  Handle<Label> fullName;               // [optional]
  Handle<Button> giftBtn;               // [optional]
  Handle<Button> replayBtn;             // [optional]
  Handle<CardViewerSimple> cardViewer;  // [optional]
  Handle<Node> replaySpacer;            // [optional]

  void Apply(const Ref<SocialPost>& post) override;
  void OnReceiveGift();
  void OnReplay();
};

// The first places of the raid bosses: everyone may congratulate them.
class UIListItemSocialActionRaidRankResult : public SocialActionBase {
 public:
  Handle<NewsFeedMenu> NewsFeedMenu;      // [optional] the page above it unless set
  Handle<ScrollView> rankListScrollView;  // [optional]
  Handle<UIList> rankList;
  Handle<Button> congratBtn;

  void Apply(const Ref<SocialPost>& post) override;
  bool CanCongrat() const override;
  void OnCongrat();

 protected:
  Handle<class NewsFeedMenu> Reporter() const override;
};

class UIListItem_Social_RaidRank1stRecord : public UIListItem<Ref<UserEventRankRecord>> {
 public:
  Handle<RaidRankFirstRecord> recordViewer;

  void Apply(const Ref<UserEventRankRecord>& record) override;
};

// "st", "nd", "rd" or "th" in English, nothing in other languages.
std::string OrdinalSuffix(int number);

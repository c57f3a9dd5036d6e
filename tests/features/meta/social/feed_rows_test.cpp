#include "battle/model/card_info.h"
#include "battle/view/widgets/artifact_panel.h"
#include "core/local_text.h"
#include "core/services/textures.h"
#include "data/master/master_artifact.h"
#include "data/master/master_masters_lab.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/meta/social/feed/feed_replays.h"
#include "features/meta/social/feed/social_action_rows.h"
#include "platform/render/texture.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

Ref<SocialPost> Post(const std::string& type, const std::string& nickname, int level) {
  const auto post = New<SocialPost>();
  post->objectId = "post-" + type;
  post->Type = type;
  post->Author->objectId = "author";
  post->Author->Nickname = nickname;
  post->Author->Level = level;
  return post;
}

using ClientUtil::GetLocalStr;
using FeedRowsTest = ScreenTest;

}  // namespace

// The row for any post shows the part of its kind alone, the author with the tag marked off, and a background as tall
// as what it holds: a line that runs to three lines makes it taller.
TEST_F(FeedRowsTest, TheRowForAnyPostShowsItsKindAndGrowsWithItsText) {
  const auto row = Show<UIListItemSocialAction>(
      R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/FeedAnyRow"/></Column>)");
  row->user = user;
  const auto shownKinds = [&] {
    return row->types.Where([](const Handle<Node>& kind) { return kind->IsActive(); })
        .Select([](const Handle<Node>& kind) { return kind->Name(); });
  };
  row->Apply(Post("LevelUp", "Wren#7731", 1234567));
  Settle();
  EXPECT_EQ(shownKinds(), List<std::string>{"LevelUp"});
  EXPECT_EQ(row->nickname->GetText(), Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), 1234567, "Wren", "#7731"));
  EXPECT_EQ(row->desc->GetText(), Format(GetLocalStr("SOCIAL_ACTION_DESC_LEVELUP"), 1234567));
  const float short_height = row->background->Height();
  EXPECT_FLOAT_EQ(row->GetItemHeight(), short_height) << "the list makes room for the background";

  const Ref<SocialPost> gacha = Post("Gacha", "Wren", 3);
  std::string longLine;
  for (int word = 0; word < 12; ++word) longLine += "congratulations ";
  row->desc->SetText(longLine);  // as a layout's own part of the row might fill it
  row->Apply(gacha);
  Settle();
  EXPECT_EQ(shownKinds(), List<std::string>{"Gacha"});
  EXPECT_EQ(row->nickname->GetText(), Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), 3, "Wren", ""));
  EXPECT_GT(row->background->Height(), short_height);
  EXPECT_FLOAT_EQ(row->GetItemHeight(), row->background->Height());
  row->SetActive(true);
  Shot("feed-any-row");
  EXPECT_EQ(row->background->Height(), std::trunc(row->background->Height())) << "whole units and the margin";
}

// The call for help names the author without the tag, tells the level, and keeps the mode it was read from.
TEST_F(FeedRowsTest, TheCallForHelpReadsItsMode) {
  const auto row = Show<UIListItemSocialActionHelp>(
      R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/FeedHelpRow"/></Column>)");
  const Ref<SocialPost> post = Post("Help", "Wren#7731", 40);
  post->Param = R"({"Mod":"Raid","ModID":3})";
  row->Apply(post);
  Settle();
  EXPECT_EQ(row->nickname->GetText(), Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), 40, "Wren", ""));
  EXPECT_EQ(row->desc->GetText(), Format(GetLocalStr("SOCIAL_ACTION_DESC_LEVELUP"), 40));
  EXPECT_EQ(row->mode->Mod, "Raid");
  EXPECT_EQ(row->mode->ModID, 3);
  EXPECT_GE(row->background->Height(), 64 + 14) << "as tall as the icon and its margin at least";
}

// Pictures that nothing shows are let go and loaded afresh; one that a widget shows stays the same picture.
TEST_F(FeedRowsTest, LettingGoOfPicturesKeepsThoseShown) {
  const auto row = Show<UIListItemSocialAction>(
      R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/FeedAnyRow"/></Column>)");
  const Ref<Texture> shown = row->background->GetTexture();
  ASSERT_TRUE(shown);
  const Weak<Texture> loose = Texture::Load("map_dungeon12");
  ASSERT_TRUE(loose) << "the table of loaded pictures holds it";
  row->OnHelp();
  EXPECT_FALSE(loose) << "nothing showed it";
  EXPECT_EQ(Texture::Load(shown->Name()), shown);
}

// Five bosses' first places fit the strip: it holds still and its records take no touch, so a drag moves the feed.
// From six on the strip scrolls and its records take touches.
TEST_F(FeedRowsTest, TheRaidRankingStripScrollsFromSixRecords) {
  const auto row = Show<UIListItemSocialActionRaidRankResult>(
      R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/FeedRaidRankRow"/></Column>)");
  row->user = user;
  const auto postWith = [](int records) {
    const Ref<SocialPost> post = Post("RaidRankResultPost", "Wren#7731", 12);
    std::string firsts;
    for (int boss = 0; boss < records; ++boss) {
      const std::string n = std::to_string(boss);
      firsts += std::string(boss ? "," : "") + R"({"OwnerID":"other)" + n + R"(","RankType":"DamageTo)" + n +
                R"(","MasterID":0,"Nickname":"Ash#)" + n + R"("})";
    }
    post->Param = R"({"FirstRankDatas":[)" + firsts + "]}";
    return post;
  };
  for (const auto& [records, scrolls] : {std::pair{5, false}, {6, true}, {2, false}}) {
    row->Apply(postWith(records));
    Settle();
    const auto shown = row->rankList->GetAllItems();
    ASSERT_EQ(shown.Count(), records);
    EXPECT_EQ(row->rankListScrollView->IsEnabled(), scrolls) << records << " records";
    EXPECT_TRUE(shown.All([&](const Handle<UIListItemBase>& record) {
      return record->GetNode()->Get<Widget>()->touchable == std::optional<bool>(scrolls);
    })) << records
        << " records";
  }
  row->SetActive(true);
  Settle();
  // The record tiles stand small in the strip; their words still read at the floor's size.
  for (const Handle<Label>& words : row->rankList->GetNode()->GetAllInChildren<Label>()) {
    if (!words->IsActiveInScene() || words->GetText().empty()) continue;
    const float scale = words->GetNode()->WorldScale().y / row->GetNode()->WorldScale().y;
    EXPECT_GE(words->PrintedFontSize() * scale, 14 - 0.01f) << words->GetNode()->Name() << " " << words->GetText();
  }
  Shot("feed-raid-firsts");
}

// A rank post tells the rank as it was won: its line carries the level the author had then, while the row's head names
// the author at the level they have now. The tag of the full name is marked off.
TEST_F(FeedRowsTest, ARankPostsLineKeepsTheLevelItWasWonAt) {
  const auto row = Show<UIListItemSocialActionRankGift>(
      R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/FeedRankRow"/></Column>)");
  row->user = user;
  const Ref<SocialPost> post = Post("RankGift", "Wren#7731", 31);
  post->Param = R"({"RankID":0,"Level":12,"Nickname":"Wren#7731","Rank":3,"RepresentCardID":1})";
  row->Apply(post);
  Settle();
  EXPECT_EQ(row->level->GetText(), "12");
  EXPECT_EQ(row->nickname->GetText(), Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), 31, "Wren#7731", ""));
  EXPECT_EQ(row->fullName->GetText(), "Wren[99]#7731[-]");
  EXPECT_EQ(row->rank->GetText(), "3");
}

// A rank post shows the holder's hero at its highest level and grade, also where the post names the level and grade
// the hero had when it was written; the hero's look follows the post.
TEST_F(FeedRowsTest, ARankPostShowsTheHoldersHeroAtItsHighest) {
  const auto row = Show<UIListItemSocialActionRankGift>(
      R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/FeedRankRow"/></Column>)");
  row->user = user;
  const Ref<SocialPost> post = Post("RankGift", "Wren#7731", 31);
  post->Param = R"({"RankID":0,"Level":12,"Nickname":"Wren#7731","Rank":3,"RepresentCardID":1,)"
                R"("RepresentCardLevel":2,"RepresentCardGrade":0,"RepresentCardIsTr":false})";
  row->Apply(post);
  Settle();
  const Ref<CardInfo> shown = row->cardViewer->ci;
  ASSERT_TRUE(shown);
  const Ref<CardInfo> highest = CardInfo::CreateMockCardInfo(0, 1);
  EXPECT_EQ(shown->MasterCardID, 1);
  EXPECT_EQ(shown->Grade, highest->Grade);
  EXPECT_EQ(shown->Level, highest->Level);
  EXPECT_GT(shown->Level, 2);
}

// The details of a cleared lab show every artifact held, four to a line, each with its tooltip to the side the grid's
// columns leave room on.
TEST_F(FeedRowsTest, TheLabsDetailsShowTheArtifactsHeld) {
  const Ref<SocialPost> post = Post("MastersLabClear", "Wren#7731", 31);
  const auto lab = New<UIListItemSocialActionMastersLabClear::MastersLabRecord>();
  lab->Seed = New<BattleSeed>();
  lab->Seed->ModID = "0";
  for (const Ref<MasterLabArtifact>& artifact : MasterTable::Instance().MasterLabArtifact) {
    if (artifact && lab->Artifacts.Count() < 6) lab->Artifacts.Add(artifact->ID);
  }
  ASSERT_EQ(lab->Artifacts.Count(), 6);
  const auto details = Open<SocialMastersLabClearDetails>(
      "SocialMastersLabClearDetails", [&](Handle<SocialMastersLabClearDetails> screen) { screen->Init(post, lab); });
  ASSERT_TRUE(details);
  EXPECT_EQ(details->labName->GetText(), MasterTable::Instance().MasterMastersLab[0]->GetName());
  ASSERT_EQ(details->createdArtifact.Count(), 6);
  EXPECT_EQ(details->artifactGrid->maxPerLine, 4);
  using enum TooltipBtn::horizon;
  EXPECT_EQ(details->createdArtifact[0]->tooltip->x, right);
  EXPECT_EQ(details->createdArtifact[1]->tooltip->x, center);
  EXPECT_EQ(details->createdArtifact[3]->tooltip->x, left);
  Shot("feed-lab-details");
}

// A stranger's post that is not for everyone (a friend's, kept after the friendship ended) offers a friend request.
// The request's button is a finger's size and stands clear of every other button the row shows, a battle's or the
// details' included; the count of reactions, touched for their names, is a finger's size too.
TEST_F(FeedRowsTest, AStrangersRequestButtonStandsClearOfTheRowsOtherButtons) {
  const std::tuple<const char*, const char*, const char*> rows[] = {
      {"FeedArenaRow", "ArenaClear", "{}"},
      {"FeedMastersLabRow", "MastersLabClear", "{}"},
      {"FeedRankRow", "RankGift", R"({"RankID":0,"Level":3,"Nickname":"Ash#1200","Rank":2,"RepresentCardID":1})"},
      {"FeedGiftRow", "Gift", "1"},
      {"FeedStaminaRow", "StaminaReq", "100"}};
  for (const auto& [kind, type, param] : rows) {
    const auto row = Show<SocialActionBase>(
        Format(R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/{0}"/></Column>)", kind));
    row->user = user;
    const Ref<SocialPost> post = Post(type, "Ash#1200", 9);
    post->Global = false;
    post->Param = param;
    row->Apply(post);
    row->SetActive(true);
    Settle();
    ASSERT_TRUE(row->friendAddBtn->IsActive()) << kind;
    Shot(Format("feed-stranger-{0}", kind));
    const Rect ask = row->friendAddBtn->Get<Widget>()->BoundsIn(row->GetNode());
    EXPECT_GE(std::min(ask.width, ask.height), 44) << kind << ": a finger's room";
    const Rect likes = row->likeUser->GetNode()->Get<Widget>()->BoundsIn(row->GetNode());
    EXPECT_GE(std::min(likes.width, likes.height), 44) << kind << ": the reactions' names are a finger's touch away";
    for (const Handle<Button>& other : row->GetAllInChildren<Button>()) {
      if (other->GetNode() == row->friendAddBtn || !other->IsActiveInScene()) continue;
      EXPECT_FALSE(ask.Overlaps(other->GetNode()->Get<Widget>()->BoundsIn(row->GetNode())))
          << kind << ": " << other->GetNode()->Name();
    }
  }
}

// A long author line stops short of the date at the row's top right, on every row that shows both.
TEST_F(FeedRowsTest, TheAuthorLineStandsClearOfTheDate) {
  const std::tuple<const char*, const char*, const char*> rows[] = {
      {"FeedArenaRow", "ArenaClear", "{}"},
      {"FeedGachaRow", "Gacha", R"({"Cards":[],"ShopId":0})"},
      {"FeedGiftRow", "Gift", "1"},
      {"FeedHardOutpostRow", "ToHardOutpost", "1"},
      {"FeedLevelUpRow", "LevelUp", "12"},
      {"FeedMastersLabRow", "MastersLabClear", "{}"},
      {"FeedRankRow", "RankGift", R"({"RankID":0,"Level":3,"Nickname":"Ash#1200","Rank":2,"RepresentCardID":1})"},
      {"FeedStaminaRow", "StaminaReq", "100"}};
  for (const auto& [kind, type, param] : rows) {
    const auto row = Show<SocialActionBase>(
        Format(R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/{0}"/></Column>)", kind));
    row->user = user;
    const Ref<SocialPost> post = Post(type, "Bramblethorn Wanderer of the Eastern Marches#7731", 1234);
    post->Param = param;
    post->createdAt = ServerDateTime(DateTime::Parse("2027-12-28 23:59:00"));
    row->Apply(post);
    row->SetActive(true);
    Settle();
    ASSERT_TRUE(row->GetNode()->IsActive()) << kind;
    Shot(Format("feed-long-author-{0}", kind));
    const Rect author = row->nickname->GetNode()->Get<Widget>()->BoundsIn(row->GetNode());
    const Rect date = row->date->GetNode()->Get<Widget>()->BoundsIn(row->GetNode());
    EXPECT_FALSE(author.Overlaps(date)) << kind;
  }
}

// A friend request counts as sent when the server takes it, also when the feed closed before the reply: a row of that
// author made later offers no second request. A refusal other than "already sent" leaves the author askable.
TEST_F(FeedRowsTest, ARequestAnsweredAfterItsRowIsGoneStillCounts) {
  SocialActionBase::reqedFriend.Clear();
  const auto showRow = [&](const std::string& author) {
    const auto row = Show<SocialActionBase>(
        R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/FeedArenaRow"/></Column>)");
    row->user = user;
    const Ref<SocialPost> post = Post("ArenaClear", author + "#1200", 9);
    post->Author->objectId = author;
    post->Param = "{}";
    row->Apply(post);
    return row;
  };
  const auto askable = [](const Handle<SocialActionBase>& row) {
    return row->friendAddBtn->Get<Button>()->IsInteractable();
  };
  for (const auto& [author, error, counts] :
       {std::tuple{"ash", "0", true}, {"birch", "ALREADY_SENT", true}, {"cedar", "FRIEND_LIMIT", false}}) {
    const auto first = showRow(author);
    ASSERT_TRUE(askable(first)) << author;
    first->ReqFriend();
    EXPECT_FALSE(askable(first)) << author;
    ASSERT_EQ(offline->calls.Last().function, "FriendRequest");
    EXPECT_EQ(offline->calls.Last().parameters["ObjId"].ToString(), author);
    Destroy(first->GetNode());
    Settle();
    offline->calls.Last().finish({.reply = {{"ErrNo", error}}});
    EXPECT_EQ(SocialActionBase::reqedFriend.Contains(author), counts) << author;
    EXPECT_EQ(askable(showRow(author)), !counts) << author;
  }
  SocialActionBase::reqedFriend.Clear();
}

// A stored post whose Param is damaged (not JSON, or JSON that is no object) is read as an empty one: its row shows
// what the post names besides, and its replay starts nothing.
TEST_F(FeedRowsTest, ADamagedPostIsReadAsAnEmptyOne) {
  for (const char* damaged : {"not json", "[1,2]", "{\"Rank\":"}) {
    const auto rank = Show<UIListItemSocialActionRankGift>(
        R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/FeedRankRow"/></Column>)");
    rank->user = user;
    const Ref<SocialPost> post = Post("RankGift", "Wren#7731", 31);
    post->Param = damaged;
    rank->Apply(post);
    EXPECT_EQ(rank->nickname->GetText(), Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), 31, "Wren#7731", ""));
    EXPECT_EQ(rank->rank->GetText(), "") << damaged;
    rank->OnReplay();
    EXPECT_TRUE(services.events.Empty()) << damaged;

    const auto raid = Show<UIListItemSocialActionRaidRankResult>(
        R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/FeedRaidRankRow"/></Column>)");
    raid->user = user;
    post->Type = "RaidRankResultPost";
    raid->Apply(post);
    EXPECT_TRUE(raid->rankList->GetAllItems().Empty()) << damaged;
    EXPECT_FALSE(TakeErrors().Empty()) << damaged << ": the fault is logged";
  }
}

// A gift the server turns down is told by the hub's own toast, also for a row that stands outside a feed, and its
// button takes a press again.
TEST_F(FeedRowsTest, ARefusedGiftIsToldByTheHub) {
  const auto row = Show<UIListItemSocialActionGift>(
      R"(<Column component="UIList" width="508" alignX="Fill"><Use template="Social/FeedGiftRow"/></Column>)");
  row->user = user;
  const Ref<SocialPost> post = Post("Gift", "Ash#1200", 9);
  post->Param = "0";
  user->FriendInfos.Add(post->Author);
  row->Apply(post);
  ASSERT_TRUE(row->giftBtn->IsActive());
  row->OnReceiveGift();
  EXPECT_FALSE(row->giftBtn->IsInteractable());
  ASSERT_EQ(offline->calls.Last().function, "SocialAction_Gift");
  offline->calls.Last().finish({.reply = {{"ErrNo", "ALREADY_RECEIVED"}}});
  EXPECT_EQ(hub->toasts, List<std::string>{GetLocalStr("ALREADY_RECEIVED")});
  EXPECT_TRUE(row->giftBtn->IsInteractable());
  EXPECT_EQ(post->GetLikeUsers().Count(), 0);
}

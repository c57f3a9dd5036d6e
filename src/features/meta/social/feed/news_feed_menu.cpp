/*
 * Keeps the news and the stamina requests in caches that outlive the page, and shows them as rows
 * cloned from templates. Opening the page or pulling a list runs ReqFetch, which asks the server,
 * waits for the query to be done, merges the answer into the cache, sorts it and renews the list.
 * The news go first, and a failed news query ends the run before the requests are asked for.
 * AddPost and RemovePost change cache and list together, and the badge is counted from the cache.
 * OnCreate has to run before a list is filled, since it tells both lists how to build rows.
 */
#include "features/meta/social/feed/news_feed_menu.h"

#include "core/server_clock.h"
#include "core/social_queries.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/player_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/meta/social/feed/social_action_rows.h"
#include "features/meta/social/feed/stamina_rows.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/parts/pull_to_fetch.h"
#include "ui/framework/screen.h"

using enum EPopupMsg;
using namespace ClientUtil;

namespace {

// The comparison is strict: after an answer at 12:00 a visit at 12:04 shows the cached posts, and
// one at 12:06 asks the server again.
constexpr double kRefetchMinutes = 5;
constexpr int kMostSenders = 7;  // a request with this many senders is full

bool IsOwnRequest(const SocialPost& post, const UserInfo& player) {
  return post.Type == "StaminaReq" && post.Author && post.Author->objectId == player.objectId;
}

// A cached post with the same id takes the new one's fields, so that its row stays; a new one is appended.
void Merge(std::optional<List<Ref<SocialPostWrapper>>>& cache, const List<Ref<SocialPostWrapper>>& answer) {
  // The first answer becomes the cache as it is. An empty answer also sets it, so "no posts" and
  // "never answered" stay distinct.
  if (!cache) {
    cache = answer;
    return;
  }
  for (const Ref<SocialPostWrapper>& entry : answer) {
    const Ref<SocialPostWrapper> held = cache->Find([&](const Ref<SocialPostWrapper>& mine) {
      return mine->node && mine->node->objectId == entry->node->objectId;
    });
    if (!held) {
      cache->Add(entry);
      continue;
    }
    const SocialPost& fresh = *entry->node;
    SocialPost& kept = *held->node;
    // The fields are copied into the held post instead of swapping the pointer, because RemovePost
    // finds its entry by comparing pointers and a row works on the post it was given.
    kept.Expired = fresh.Expired;
    kept.Param = fresh.Param;
    kept.Type = fresh.Type;
    kept.createdAt = fresh.createdAt;
    kept.ExpireAt = fresh.ExpireAt;
    kept.Author = fresh.Author;
    kept.Global = fresh.Global;
    kept.Liked = fresh.Liked;
  }
}

void NewestFirst(List<Ref<SocialPostWrapper>>& posts) {
  // Both nodes are read directly, so the entries sorted here must have one. Posts at 9:00, 11:00
  // and 10:00 come out as 11:00, 10:00, 9:00.
  posts.Sort([](const Ref<SocialPostWrapper>& a, const Ref<SocialPostWrapper>& b) {
    return b->node->createdAt < a->node->createdAt;
  });
}

}  // namespace

// The caches are static and would carry one run's posts into the next. With both unset, the next
// ReqFetch asks the server whatever lastFetch says.
void NewsFeedMenu::ForgetAll() {
  news.reset();
  staminaReqs.reset();
  lastFetch = {};
  SocialActionBase::reqedFriend.Clear();
}

void NewsFeedMenu::OnCreate() {
  // Init calls this method itself, so it can be reached more than once. The flag keeps a second
  // call from adding the drag listener again.
  if (std::exchange(created, true)) return;
  if (socialScrollView) socialScrollView->onDragFinished.Add(BindWeak(&NewsFeedMenu::OnDragFinished));
  // The templates are only patterns to clone. MakeRow switches each copy on, while the pattern
  // stays hidden.
  for (const Handle<Node>& shape : {GiftTemplate, LevelUpTemplate, GachaTemplate, ReqStaminaTemplate,
                                    TakeStaminaTemplate, ArenaClearTemplate, MastersLabClearTemplate, RankGiftTemplate,
                                    FirstRankTemplate, ToHardOutpostTemplate, raidRankResultTemplate, emptyTemplate}) {
    if (shape) shape->SetActive(false);
  }
  if (staminaNewNoti) staminaNewNoti->SetActive(false);
  socialActionList->customInstantiateFunc = [this](const Value& item) { return MakeRow(item, false); };
  reqStaminaList->customInstantiateFunc = [this](const Value& item) { return MakeRow(item, true); };
}

Handle<UIListItemBase> NewsFeedMenu::MakeRow(const Value& item, bool staminaList) {
  const Ref<SocialPost> post = item.As<Ref<SocialPost>>();
  Handle<Node> shape = emptyTemplate;
  if (staminaList) {
    if (post->Type == "StaminaReq") {
      // The player's own request gets its row even when expired. Someone else's expired request
      // falls through to the empty row.
      if (IsOwnRequest(*post, *user))
        shape = TakeStaminaTemplate;
      else if (!post->Expired)
        shape = ReqStaminaTemplate;
    }
  } else {
    // The map holds pointers to members, not handles, so one static map serves whichever page
    // instance reads it. Both arena types share a template, and a type that is not listed keeps
    // the empty one.
    static const Map<std::string, Handle<Node> NewsFeedMenu::*> kShapes{
        {"Gift", &NewsFeedMenu::GiftTemplate},
        {"LevelUp", &NewsFeedMenu::LevelUpTemplate},
        {"Gacha", &NewsFeedMenu::GachaTemplate},
        {"ArenaClear", &NewsFeedMenu::ArenaClearTemplate},
        {"LegendArenaClear", &NewsFeedMenu::ArenaClearTemplate},
        {"MastersLabClear", &NewsFeedMenu::MastersLabClearTemplate},
        {"RankGift", &NewsFeedMenu::RankGiftTemplate},
        {"FirstRank", &NewsFeedMenu::FirstRankTemplate},
        {"ToHardOutpost", &NewsFeedMenu::ToHardOutpostTemplate},
        {"RaidRankResultPost", &NewsFeedMenu::raidRankResultTemplate}};
    if (const auto field = kShapes.GetOr(post->Type)) shape = this->*field;
  }
  // A template that is not bound in the scene also ends up as the empty row, so the list still
  // gets an item for the post.
  if (!shape) shape = emptyTemplate;
  const Handle<Node> copy = Instantiate(shape, shape->Parent());
  copy->SetActive(true);
  // The row compares the post with its user to tell own posts from friends' and strangers', so the
  // user must be set before the post is applied.
  if (const Handle<SocialActionBase> row = copy->Get<SocialActionBase>()) row->user = user;
  return copy->Get<UIListItemBase>();
}

void NewsFeedMenu::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu) {
  SocialMenuPage::Init(player, menu);
  // Called here because Apply below may open a tab and renew a list, which needs the row builders
  // set in OnCreate.
  OnCreate();
  if (congratAllBtn) {
    congratAllBtn->SetInteractable(false);
    congratAllBtn->SetActive(false);
  }
  Apply(player);
}

void NewsFeedMenu::Apply(const Ref<UserInfo>& player) {
  user = player;
  // The ids are a copy taken from the player, and the queries are built from them. FriendDeleted
  // and NewFriendAdded change this copy between two calls of Apply.
  friendIds = player->FriendInfos.Select([](const Ref<UserBase>& friendInfo) { return friendInfo->objectId; });
  if (!toggleBtnList.Empty()) OnClickToggleTab(toggleBtnList.Last()->Idx);
}

void NewsFeedMenu::OnOpen() { StartRoutine(ReqFetch(user, Util::GetServerTime(), false, 0)); }

void NewsFeedMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  SocialMenuPage::OnMessage(sender, msg, param);
  // A row sends this after its friend request went through. The other rows of the same author must
  // then switch off their buttons too.
  if (msg == FriendRequestSent) UpdateAddFriendBtn();
}

List<Ref<SocialPost>> NewsFeedMenu::Posts(const std::optional<List<Ref<SocialPostWrapper>>>& cache) const {
  if (!cache) return {};
  // Entries without a node are dropped, so those who go through the result can read each post
  // without a check.
  return cache->Where([](const Ref<SocialPostWrapper>& entry) { return entry && entry->node; })
      .Select([](const Ref<SocialPostWrapper>& entry) { return entry->node; });
}

void NewsFeedMenu::OnClickToggleTab(int idx) {
  // Each toggle hears whether it is the chosen one, so choosing one also releases the others.
  for (const Handle<ToggleBtnBase>& toggle : toggleBtnList) toggle->OnClicked(toggle->Idx == idx);
  if (idx == 0 && news) {
    socialActionList->Renew(Posts(news), user);
    // Shown again a frame later, the view lays out the renewed rows afresh.
    AfterFrames(1, [this] {
      socialScrollView->GetNode()->SetActive(false);
      socialScrollView->GetNode()->SetActive(true);
    });
  }
  reqStaminaList->RePositionGrid();
  socialActionList->RePositionGrid();
}

std::shared_ptr<NewsFeedMenu::Query> NewsFeedMenu::Ask(const std::string& text, bool countsAsFetch) {
  auto query = std::make_shared<Query>();
  // The callback holds the query and not the page, so a reply that arrives after the page is gone
  // still has somewhere to write. The caller polls done, and posts without a value marks a
  // failure.
  PlayerHost::Get().QuerySocialGraph(text, [query, countsAsFetch](const std::string& body) {
    // An empty body does not count as a fetch, so the next visit is still free to ask again.
    if (!body.empty() && countsAsFetch) lastFetch = DateTime::Now();
    query->posts = ReadSocialPosts(body);
    query->done = true;
  });
  return query;
}

// The news of the player and their friends posted before `before`, within the last three days.
std::shared_ptr<NewsFeedMenu::Query> NewsFeedMenu::FetchAsync(const Ref<UserInfo>& player, DateTime before) {
  return Ask(SocialQueries::NewsQuery(MasterTable::Const()->NewsFeedGraphQL, fetchCount,
                                      Util::GetServerTime().AddDays(-3), before, friendIds, player->objectId),
             true);
}

// The friends' and the player's own requests for stamina.
std::shared_ptr<NewsFeedMenu::Query> NewsFeedMenu::AsyncFetchStaminaReq(const Ref<UserInfo>& player) {
  return Ask(SocialQueries::StaminaQuery(MasterTable::Const()->StaminaReqNewsFeedGQL, friendIds, player->objectId),
             true);
}

// A visit to the feed once in a while earns friend points, which the server counts and the toast tells.
void NewsFeedMenu::RewardTheVisit(const Ref<UserInfo>& player) {
  player->CallCloudFunction(
      "OnNewsFeedOpen", {}, BindWeak([this](const CloudResult& result) {
        // A reply without points means that this visit earned none, and it passes without a toast.
        if (!result.Succeeded() || !result.reply.Contains("FriendPoint")) return;
        Send(RequireToastMsg,
             {Format(GetLocalStr("FRIEND_POINT_EARNED_SOCIAL"), result.reply["FriendPoint"].ToString()), 110, 2.5});
        Send(NewUserInfoReceived);
      }));
}

// The player's own request for stamina stands among the requests even when the friends' query left it out.
Routine NewsFeedMenu::FetchMyStamina(std::string ownId) {
  const auto holdsOwn = [&] {
    return staminaReqs->Any([&](const Ref<SocialPostWrapper>& entry) { return entry->node->objectId == ownId; });
  };
  // Needs staminaReqs to be set, which ReqFetch sees to before it waits on this routine. A player
  // without a request has an empty id and costs no query.
  if (ownId.empty() || holdsOwn()) co_return;
  // Passes false because an answer about a single post says nothing about how fresh the feed is,
  // so it must not move lastFetch.
  const auto asked = Ask(SocialQueries::OwnPostQuery(ownId), false);
  co_await Until([asked] { return asked->done; });
  if (asked->posts && !asked->posts->Empty()) staminaReqs->Add(asked->posts->First());
}

Routine NewsFeedMenu::ReqFetch(Ref<UserInfo> player, DateTime before, bool force, float wait) {
  if (loadingIndicator) loadingIndicator->SetActive(true);
  // A pull waits a second here. Letting go within that second stops the routine before a query is
  // sent.
  if (wait > 0) co_await Seconds(wait);
  // Worked out once, before the first query, because the answer to the news sets lastFetch to now.
  // Computed again further down, it would be false and the stamina requests would be skipped.
  const bool overdue = (DateTime::Now() - lastFetch).TotalMinutes() > kRefetchMinutes;
  if (overdue) RewardTheVisit(player);
  if (force || overdue || !news) {
    const auto asked = FetchAsync(player, before);
    co_await Until([asked] { return asked->done; });
    // The cache stays as it was, so the posts already on the list remain when the server cannot be
    // reached.
    if (!asked->posts) {
      if (loadingIndicator) loadingIndicator->SetActive(false);
      if (loadingTip) loadingTip->SetActive(false);
      co_return;
    }
    Merge(news, *asked->posts);
  }
  NewestFirst(*news);
  socialActionList->Renew(Posts(news), user);
  if (socialScrollView) socialScrollView->OnDragEnd();
  // Counts the rows on the list, so it has to follow the renewal above.
  ShowCongratAll();

  if (force || overdue || !staminaReqs) {
    const auto asked = AsyncFetchStaminaReq(player);
    co_await Until([asked] { return asked->done; });
    if (!asked->posts) {
      if (loadingIndicator) loadingIndicator->SetActive(false);
      co_return;
    }
    Merge(staminaReqs, *asked->posts);
  }
  // Comes before the sorting, so that an added post of the player's own is put in its place with
  // the others.
  co_await FetchMyStamina(player->StaminaPostId);
  NewestFirst(*staminaReqs);
  // Lifts the player's own request above the others, however old it is.
  staminaReqs->Sort([&](const Ref<SocialPostWrapper>& a, const Ref<SocialPostWrapper>& b) {
    return IsOwnRequest(*a->node, *player) && !IsOwnRequest(*b->node, *player);
  });
  staminaRequestWriter->Apply(player);
  reqStaminaList->Renew(Posts(staminaReqs), user);
  if (reqStaminaView) reqStaminaView->OnDragEnd();
  UpdateNoti();
}

void NewsFeedMenu::ShowCongratAll() {
  if (!congratAllBtn) return;
  const int congratulable = socialActionList->GetAllItems().Count([](const Handle<UIListItemBase>& row) {
    return row.Is<SocialActionBase>() && row.As<SocialActionBase>()->CanCongrat();
  });
  // The master data can keep the button hidden even when there are posts to congratulate.
  const bool shown = congratulable >= 1 && MasterTable::Const()->ShowSocialCongratAllBtn;
  congratAllBtn->SetActive(shown);
  congratAllBtn->SetInteractable(shown);
}

DateTime NewsFeedMenu::OlderPostsBound() const {
  const std::string ownId = user->StaminaPostId;
  if (!news) return Util::GetServerTime();
  // The own request may be much older than the rest. With posts at 10:00 and 9:00 and the own
  // request at 3:00 the bound is 9:00; taking 3:00 would skip what friends posted in between.
  const auto others = news->Where([&](const Ref<SocialPostWrapper>& entry) { return entry->node->objectId != ownId; });
  if (others.Empty()) return Util::GetServerTime();
  DateTime oldest = others[0]->node->createdAt;
  for (const Ref<SocialPostWrapper>& entry : others) oldest = std::min<DateTime>(oldest, entry->node->createdAt);
  return oldest;
}

void NewsFeedMenu::StopPull() {
  // Only a load begun by a pull is kept in fetchRoutine. The fetch that OnOpen starts is not, and
  // goes on when this is called.
  if (fetchRoutine.IsRunning()) fetchRoutine.Stop();
  fetchRoutine = {};
  pullHeld = false;
  if (loadingIndicator) loadingIndicator->SetActive(false);
  if (loadingTip) loadingTip->SetActive(false);
}

void NewsFeedMenu::OnDragFinished() { StopPull(); }

void NewsFeedMenu::OnFrame() {
  const bool newsDragged = socialScrollView && socialScrollView->IsDragging();
  const bool staminaDragged = reqStaminaView && reqStaminaView->IsDragging();
  // Runs on each frame without a drag, so letting go of the list ends a pulled load and allows the
  // next pull.
  if (!newsDragged && !staminaDragged) return StopPull();
  const Handle<ScrollView> view = newsDragged ? socialScrollView : reqStaminaView;
  const float o = view->Overscroll().y;
  if (loadingTip) PullToFetch::ShowTip(*loadingTip, o, minArea.Get());
  // A pull loads once while it is held: a refresh that ended, or failed, waits for the finger to let go.
  if (o < -kPullToLoad || o > kPullToLoad) {
    if (pullHeld) return;
    // A negative overscroll is a pull past the end and asks for older posts, a positive one asks
    // for the newest. At -120 the load is for older posts, at 120 for new ones, and at 80 nothing
    // starts.
    const bool older = o < -kPullToLoad;
    if (loadingIndicator)
      loadingIndicator->SetLocalPosition({0, PullToFetch::SpinnerPlace(older ? -260.0f : 240.0f), 0});
    fetchRoutine = StartRoutine(ReqFetch(user, older ? OlderPostsBound() : Util::GetServerTime(), true, 1));
    pullHeld = true;
  } else {
    // Going back inside the limit while still dragging cancels the load and arms the pull again:
    // 120 starts one, 80 stops it, and 110 starts another.
    if (fetchRoutine.IsRunning()) fetchRoutine.Stop();
    fetchRoutine = {};
    pullHeld = false;
    if (loadingIndicator) loadingIndicator->SetActive(false);
  }
}

int NewsFeedMenu::GetReqStaminaNotiCnt(const UserInfo& player) const {
  int count = 0;
  if (staminaReqs) {
    for (const Ref<SocialPost>& post : Posts(staminaReqs)) {
      // Counts requests the player can still answer: by someone else, not expired, not yet
      // answered by the player, and with room for another sender. A request with 6 senders counts,
      // one with 7 does not.
      const bool others = post->Author && !post->Author->objectId.empty() && post->Author->objectId != player.objectId;
      if (others && !post->Expired && !post->IsLikedBy(player.objectId) &&
          post->GetLikeUsers().Count() < kMostSenders) {
        ++count;
      }
    }
    if (Posts(staminaReqs).Any([&](const Ref<SocialPost>& post) {
          return post->objectId == player.StaminaPostId && post->GetLikeUsers().Count() > kMostSenders - 1;
        })) {
      ++count;
    }
  }
  if (player.StaminaPostId.empty()) {
    // Without an open request the badge invites the player to post one, once the waiting time is
    // over and there is a friend to answer it.
    if (player.NextStaminaAvailable < Util::GetServerTime() && !player.FriendInfos.Empty()) ++count;
  } else if (staminaPostIsFull && player.CurStamina() < player.CurMaxStamina()) {
    ++count;
  }
  return count;
}

void NewsFeedMenu::UpdateNoti() {
  const int count = GetReqStaminaNotiCnt(*user);
  if (staminaNewNoti) staminaNewNoti->SetActive(count > 0);
  // 99 is still shown as a number, and 100 becomes "99+".
  if (staminaNumNoti) staminaNumNoti->SetText(count <= 99 ? Format("{0}", count) : "99+");
}

void NewsFeedMenu::AddPost(const Ref<SocialPost>& post) {
  const bool stamina = post->Type == "StaminaReq";
  auto& cache = stamina ? staminaReqs : news;
  // A post made before the first answer opens the cache itself. ReqFetch then sees a cache that is
  // set, and asks only when forced or overdue.
  if (!cache) cache.emplace();
  const auto entry = New<SocialPostWrapper>();
  entry->node = post;
  cache->Insert(0, entry);
  (stamina ? reqStaminaList : socialActionList)->Insert(Value(post), 0, user);
  Send(NewPostingPosted, {Value(post)});
  UpdateNoti();
}

void NewsFeedMenu::RemovePost(const Ref<SocialPost>& post) {
  const bool stamina = post->Type == "StaminaReq";
  auto& cache = stamina ? staminaReqs : news;
  (stamina ? reqStaminaList : socialActionList)->Remove(Value(post));
  if (cache) cache->RemoveAll([&](const Ref<SocialPostWrapper>& entry) { return entry->node == post; });
  UpdateNoti();
}

void NewsFeedMenu::FriendDeleted(const std::string& playerId) {
  if (!news) return;
  // Posts returns a list of its own, so RemovePost can take entries out of the cache while this
  // loop runs.
  for (const Ref<SocialPost>& post : Posts(news)) {
    if (post->Author && post->Author->objectId == playerId) RemovePost(post);
  }
  friendIds.RemoveAll([&](const std::string& id) { return id == playerId; });
}

void NewsFeedMenu::NewFriendAdded(const std::string& playerId) { friendIds.Add(playerId); }

void NewsFeedMenu::UpdateAddFriendBtn() {
  for (const Handle<UIList>& list : {socialActionList, reqStaminaList}) {
    for (const Handle<UIListItemBase>& row : list->GetAllItems()) {
      if (row.Is<SocialActionBase>()) row.As<SocialActionBase>()->UpdateAddFriendBtn();
    }
  }
}

void NewsFeedMenu::CongratAll() {
  List<Value> ids;
  for (const Handle<UIListItemBase>& row : socialActionList->GetAllItems()) {
    if (row.Is<SocialActionBase>() && row.As<SocialActionBase>()->CanCongrat()) {
      ids.Add(Value(row.As<SocialActionBase>()->data->objectId));
    }
  }
  // The rows may have been congratulated one by one since the button was shown, so an empty list
  // just hides it and sends nothing.
  if (ids.Empty()) {
    congratAllBtn->SetInteractable(false);
    congratAllBtn->SetActive(false);
    return;
  }
  congratAllBtn->SetInteractable(false);
  Send(WaitBoxOn);
  user->CallCloudFunction("SocialAction_CongratAll", {{"ObjectIds", ids}}, BindWeak([this](const CloudResult& result) {
                            Send(WaitBoxOff);
                            if (!result.Succeeded()) {
                              Toast(RefusalText(result));
                              congratAllBtn->SetInteractable(true);
                              return;
                            }
                            const int points = result.reply.GetOr("FriendPoint", 0).To<int>();
                            // The reply names the posts it changed, and only those are marked as
                            // liked. If 5 ids were sent and 3 come back, the other 2 rows can
                            // still be congratulated.
                            if (const Value changed = result.reply.GetOr("ChangedPostIDs"); changed.IsList()) {
                              const auto ids = changed.To<List<std::string>>();
                              for (const Ref<SocialPost>& post : Posts(news)) {
                                if (ids.Contains(post->objectId)) post->AddLike(user);
                              }
                              socialActionList->Renew(Posts(news), user);
                            }
                            Send(NewUserInfoReceived);
                            if (points > 0) Toast(Format(GetLocalStr("FRIEND_POINT_EARNED_SIMPLE"), points));
                            congratAllBtn->SetActive(false);
                          }));
}

#include "app/hub/hub_fixture.h"
#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/npcs/world_map_npc_ui.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "base/json.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_token.h"
#include "features/modes/arena/enter_arena_popup.h"
#include "features/modes/invasion/invasion_menu.h"
#include "features/modes/rank/rank_reward_popup.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

// A token's picture, which says what it leads to.
bool IsPicture(const Handle<Node>& node) { return node->Name() == "contentIcons" || node->Name() == "guildMark"; }

// Where the world's camera draws a figure: its parts are sprites of the world, not widgets that the front end lists.
std::optional<Rect> FigurePlace(const SpriteAnimation& figure) {
  const Handle<Camera> camera = Camera::ForLayer(figure.GetNode()->Layer());
  if (!camera || !figure.GetNode()->IsActiveInScene()) return std::nullopt;
  std::optional<Rect> place;
  for (const Handle<SpriteRenderer>& part : figure.parts) {
    if (!part || !part->sprite || !part->GetNode()->IsActiveInScene()) continue;
    const Rect rect = part->LocalRect();
    for (const float x : {rect.Left(), rect.Right()}) {
      for (const float y : {rect.Bottom(), rect.Top()}) {
        const Vec2 at = camera->WorldToScreen(part->GetNode()->ToWorld({x, y, 0})).XY();
        const Rect point = Rect::FromEdges(at.x, at.y, at.x, at.y);
        place = place ? place->Union(point) : point;
      }
    }
  }
  return place;
}

// The widest time of day left that a count-down shows in this label: each of its digits the widest that its place can
// hold (hours to 23, minutes and seconds to 59).
std::string WidestTimeLeft(Label& label) {
  const std::string before = label.GetText();
  const auto widest = [&](char last) {
    char best = '0';
    float most = 0;
    for (char digit = '0'; digit <= last; ++digit) {
      label.SetText(std::string(1, digit));
      if (const float width = label.PrintedSize().x; width > most) most = width, best = digit;
    }
    return std::string(1, best);
  };
  const std::string tens = widest('2');
  const std::string hours = tens + widest(tens == "2" ? '3' : '9');
  const std::string sixty = widest('5') + widest('9');
  label.SetText(before);
  return ClientUtil::GetLocalStr("REMAINING_TIME_HOUR", false, std::stoi(hours), std::stoi(sixty), std::stoi(sixty));
}

// Every token of the overview shows every mark that a veteran may have lit, every time and every word at its longest.
void ShowEveryWordAndMark() {
  for (const Handle<GameContentToken>& shown : Scenes::FindAll<GameContentToken>()) {
    if (IsChapterToken(*shown->GetNode())) continue;
    shown->UpdateEvent();
    LightTokenMarks(*shown->GetNode());
    // The longest words that its name, its time and its notice take: the arena's is the legend arena's while the
    // player holds a ticket.
    if (const Handle<Node> title = shown->GetNode()->Find("title"); title && shown.As<ArenaToken>()) {
      title->Get<Label>()->SetText(ClientUtil::GetLocalStr("TITLE_LEGEND_ARENA"));
    }
    // The lab's time while it rebuilds, the expedition's while it runs: each shows at some hour. The invasion counts
    // down by the second on its last day, at its widest late in the day.
    if (const Handle<Node> timer = shown->GetNode()->FindDeep("timer")) {
      timer->SetActive(true);
      if (shown.As<InvasionToken>()) {
        shown->StopRoutine("UpdateTimer");
        timer->Get<Label>()->SetText(WidestTimeLeft(*timer->Get<Label>()));
      } else {
        timer->Get<Label>()->SetText("12d 23h");
      }
    }
    const Handle<Node> notice = shown->GetNode()->FindDeep("notiLabel");
    const bool seasonal = shown->GetNode()->Name() == "PvP" || shown->GetNode()->Name() == "TrialTower";
    if (notice && notice->IsActiveInScene() && seasonal) {
      notice->Get<Label>()->SetText(ClientUtil::GetLocalStr("PVP_PORTAL_NOTI_DESC") + "\n12d 23h");
    }
  }
}

}  // namespace

// No token's red mark, quest giver's disc, picture or figure lies on another token's words: its name, its time or its
// notice, with every mark a veteran may have lit, every time shown and every word at its longest, at each size, for a
// player without a guild (the hall says its name) and for a member (the guild's own token stands beside the hall,
// which is nameless then). The chapters' event runs, so its disc stands lifted over the event's mark.
TEST_F(HubTest, NoMarkOrPictureOfAMapTokenLiesOnAnotherTokensWords) {
  // The week's invasion runs from Monday to Sunday evening, and its invader stands on the map only then: the server's
  // clock stands on this week's Wednesday at noon, whatever the day the test runs.
  const DateTime monday = Util::GetStartOfWeek(Util::GetServerTime()).Date();
  Util::SetServerTime(monday.AddDays(2.5));
  WorldMap::Instance->Apply(user, MasterTable::Instance());
  WorldMap::Instance->UpdateGameModTokens();
  engine->StepFor(5);  // the map's camera glides in on entry: it is read at rest
  AddEvent({{"Atb", "Outpost"}}, 5);
  const auto expectNoMarkOnOthersWords = [&](const std::string& shot) {
    ShowEveryWordAndMark();
    engine->StepFrames(3);
    Shot(shot);
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
      Screen::SetSize(width, height);
      engine->StepFrames(3);
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      Map<Handle<Node>, List<std::pair<std::string, Rect>>> words, marks;  // by token; marks with the pictures
      int lit = 0;
      for (const SeenWidget& seen : frontEnd->VisibleWidgets()) {
        Handle<Node> token;
        Handle<Node> mark;
        for (Handle<Node> at = seen.node; at && !token; at = at->Parent()) {
          if (IsTokenMark(*at) || IsPicture(at)) mark = at;
          if (at->Get<GameContentToken>()) token = at;
        }
        if (!token) continue;
        const auto add = [&](auto& to, const std::string& what) {
          auto those = to.Contains(token) ? to[token] : List<std::pair<std::string, Rect>>();
          those.Add({what, seen.place});
          to.Set(token, those);
        };
        if (mark && (seen.node == mark || IsPicture(mark))) add(marks, mark->Name());
        if (mark && seen.node == mark && IsTokenMark(*mark)) ++lit;
        if (!mark && seen.node->Get<Label>() && !Text::Trim(seen.text).empty()) add(words, seen.text);
      }
      // The invader stands on the map as a figure.
      int figures = 0;
      for (const Handle<SpriteAnimation>& figure : Scenes::FindAll<SpriteAnimation>()) {
        const Handle<GameContentToken> token = figure->GetNode()->GetInParents<GameContentToken>();
        const std::optional<Rect> place = FigurePlace(*figure);
        if (!token || !place) continue;
        auto those = marks.Contains(token->GetNode()) ? marks[token->GetNode()] : List<std::pair<std::string, Rect>>();
        those.Add({"figure", *place});
        marks.Set(token->GetNode(), those);
        ++figures;
      }
      ASSERT_GE(lit, 5) << size;
      ASSERT_GE(figures, 1) << size;
      // A quest giver's disc reads as its own token's: beside its picture (within ten units), never on its name nor
      // on another's picture.
      int discs = 0;
      for (const auto& [owner, itsMarks] : marks) {
        for (const auto& [mark, place] : itsMarks) {
          if (mark != "questIcon") continue;
          ++discs;
          bool beside = false;
          for (const auto& [other, picture] : itsMarks) {
            const bool itsPicture = other == "contentIcons" || other == "guildMark" || other == "figure";
            if (itsPicture && place.Overlaps(picture.Grown(10 * Screen::Scale(), 10 * Screen::Scale()))) beside = true;
          }
          EXPECT_TRUE(beside) << owner->Name() << "'s quest disc stands apart from its picture at " << size;
          for (const auto& [other, theirs] : marks) {
            if (other == owner) continue;
            for (const auto& [what, at] : theirs) {
              const bool picture = what == "contentIcons" || what == "guildMark" || what == "figure";
              EXPECT_FALSE(picture && place.Overlaps(at))
                  << owner->Name() << "'s quest disc lies on " << other->Name() << "'s " << what << " at " << size;
            }
          }
          const auto own = words.Contains(owner) ? words[owner] : List<std::pair<std::string, Rect>>();
          for (const auto& [text, at] : own) {
            EXPECT_FALSE(place.Overlaps(at))
                << owner->Name() << "'s quest disc lies on its \"" << text << "\" at " << size;
          }
        }
      }
      EXPECT_GE(discs, 12) << size;
      for (const auto& [owner, itsMarks] : marks) {
        for (const auto& [other, itsWords] : words) {
          if (other == owner) continue;
          for (const auto& [mark, place] : itsMarks) {
            for (const auto& [text, at] : itsWords) {
              EXPECT_FALSE(place.Overlaps(at)) << owner->Name() << "'s " << mark << " lies on " << other->Name()
                                               << "'s \"" << text << "\" at " << size;
            }
          }
        }
      }
    }
  };
  for (const bool member : {false, true}) {
    if (member) {
      const std::string guild =
          R"({"objectId": "g1", "Name": "WWWWWWWWWWWWWW", "Mark": 100010001, "Level": 1, "Members": [
          {"objectId": "m1", "Role": "Master", "Owner": {"objectId": "ME", "Nickname": "Rowan#0001"}}]})";
      user->GuildInfo = Util::RecordFrom<GuildInfo>(ParseJson(Text::Replace(guild, "ME", user->objectId)));
      hub->Send(EPopupMsg::NewUserInfoReceived);
      engine->StepFor(3);  // the guild's token flies in
    }
    const Handle<GuildMenuToken> hall = Scenes::Find<GuildMenuToken>();
    ASSERT_TRUE(hall && hall->IsActiveInScene()) << "the hall stands for everyone";
    EXPECT_EQ(hall->titleRoot->IsActiveInScene(), !member) << "its name is for who has no guild";
    expectNoMarkOnOthersWords(member ? "map-marks" : "map-marks-guildless");
  }
}

// The folk standing about the map keep clear of the tokens: their words (their name and their time) lie on no token's
// words (a name's pill, wider than its words, its time, its notice), mark or picture, and their figures on no token's
// words or mark, with every mark lit and every word at its longest, at each size, for a player without a guild (the
// hall says its name) and for a member (the guild's own token stands with its name, and the hall is nameless).
TEST_F(HubTest, TheMapsFolkStandClearOfTheTokensWordsAndMarks) {
  engine->StepFor(5);  // the map's camera glides in on entry: it is read at rest
  const auto expectFolkApart = [&](const std::string& who) {
    // Every token shows, also those of events that are not running; the challenges' two share one place, and one of
    // them shows at a time.
    for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>(Search::WithInactive)) {
      if (!IsChapterToken(*token->GetNode()) && !(token.As<RankToken>() && !token->GetNode()->IsActive())) {
        token->GetNode()->SetActive(true);
      }
    }
    ShowEveryWordAndMark();
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
      Screen::SetSize(width, height);
      engine->StepFrames(3);
      const std::string size = Format("{0}x{1} ({2})", width, height, who);
      List<std::pair<std::string, Rect>> words, marks, folksWords;  // marks with the pictures
      for (const SeenWidget& seen : frontEnd->VisibleWidgets()) {
        const Handle<Node> parent = seen.node->Parent();
        if (seen.node->Get<Label>() && !Text::Trim(seen.text).empty() && parent && parent->Get<WorldMapNpcUI>()) {
          folksWords.Add({seen.text, seen.place});
        }
        const Handle<GameContentToken> token = seen.node->GetInParents<GameContentToken>();
        if (!token || IsChapterToken(*token->GetNode())) continue;
        const std::string whose = token->GetNode()->Name();
        if (seen.node->Get<Label>() && !Text::Trim(seen.text).empty())
          words.Add({whose + " \"" + seen.text + '"', seen.place});
        if (seen.node->Get<Plate>() && parent && parent->Get<Label>()) words.Add({whose + "'s name", seen.place});
        if (IsPicture(seen.node)) marks.Add({whose + "'s picture", InkOf(seen)});
        if (IsTokenMark(*seen.node)) marks.Add({whose + "'s " + seen.node->Name(), seen.place});
      }
      ASSERT_GE(folksWords.Count(), 1) << "the daily gift's keeper at " << size;
      for (const auto& [text, at] : folksWords) {
        for (const auto& [what, place] : words) {
          EXPECT_FALSE(at.Overlaps(place)) << '"' << text << "\" on " << what << " at " << size;
        }
        for (const auto& [what, place] : marks) {
          EXPECT_FALSE(at.Overlaps(place)) << '"' << text << "\" on " << what << " at " << size;
        }
      }
      for (const Handle<WorldMapNPC>& one : Scenes::FindAll<WorldMapNPC>()) {
        const std::optional<Rect> figure = one->spriteAni ? FigurePlace(*one->spriteAni) : std::nullopt;
        if (!figure) continue;
        for (const auto& [what, place] : words) {
          EXPECT_FALSE(figure->Overlaps(place)) << one->GetNode()->Name() << " on " << what << " at " << size;
        }
        for (const auto& [what, place] : marks) {
          if (what.ends_with("'s picture")) continue;
          EXPECT_FALSE(figure->Overlaps(place)) << one->GetNode()->Name() << " on " << what << " at " << size;
        }
      }
    }
  };
  expectFolkApart("no guild");
  const std::string guild = R"({"objectId": "g1", "Name": "WWWWWWWWWWWWWW", "Mark": 100010001, "Level": 1, "Members": [
      {"objectId": "m1", "Role": "Master", "Owner": {"objectId": "ME", "Nickname": "Rowan#0001"}}]})";
  user->GuildInfo = Util::RecordFrom<GuildInfo>(ParseJson(Text::Replace(guild, "ME", user->objectId)));
  hub->Send(EPopupMsg::NewUserInfoReceived);
  engine->StepFor(3);  // the guild's token flies in
  expectFolkApart("a member");
}

// A press on the middle of a token's touch area opens that token and no neighbour's: the invader's area ends above
// the chapters' token below it, whose name stands in the row of the corridor's and the expedition's.
TEST_F(HubTest, EachTokenOfTheMapTakesAPressOnItsMiddle) {
  engine->StepFor(5);  // the map's camera glides in on entry: it is read at rest
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const Rect screen{0, 0, Screen::Size().x, Screen::Size().y};
    int pressed = 0;
    for (const SeenWidget& seen : frontEnd->VisibleWidgets()) {
      const Handle<GameContentToken> token = seen.node->Get<GameContentToken>();
      if (!token || IsChapterToken(*seen.node) || !screen.Contains(seen.place.Center())) continue;
      const Handle<Node> hit = frontEnd->HitTest(seen.place.Center());
      EXPECT_TRUE(hit && (hit == seen.node || hit->IsInside(seen.node)))
          << seen.node->Name() << " is pressed through " << (hit ? hit->Path() : "nothing") << " at " << size;
      ++pressed;
    }
    EXPECT_GE(pressed, 15) << size;
  }
}

// Every word of the map, a token's name, time or notice and a stall's name, prints at 14 design units or more at each
// size, as the screens' words do: the map's labels stand in the world, under the tokens' scale and the camera's
// distance, so their height is measured as the camera draws it. Each at its longest, so that one that shrinks to fit
// is read at the size it shrank to.
TEST_F(HubTest, EveryWordOfTheMapPrintsAtFourteenOrMore) {
  engine->StepFor(5);  // the map's camera glides in on entry: it is read at rest
  for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>()) {
    if (IsChapterToken(*token->GetNode())) continue;
    LightTokenMarks(*token->GetNode());
    if (const Handle<Node> title = token->GetNode()->Find("title"); title && token.As<ArenaToken>()) {
      title->Get<Label>()->SetText(ClientUtil::GetLocalStr("TITLE_LEGEND_ARENA"));
    }
    if (const Handle<Node> timer = token->GetNode()->FindDeep("timer")) {
      timer->SetActive(true);
      timer->Get<Label>()->SetText("12d 23h");
    }
    if (const Handle<Node> notice = token->GetNode()->FindDeep("notiLabel"); notice && notice->IsActiveInScene()) {
      notice->Get<Label>()->SetText(ClientUtil::GetLocalStr("PVP_PORTAL_NOTI_DESC") + "\n12d 23h");
    }
  }
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    int read = 0;
    for (const SeenWidget& seen : frontEnd->VisibleWidgets()) {
      const Handle<Label> label = seen.node->Get<Label>();
      if (!label || Text::Trim(seen.text).empty() || !seen.node->IsInside(WorldMap::Instance->GetNode())) continue;
      const Handle<Camera> camera = Camera::ForLayer(seen.node->Layer());
      ASSERT_TRUE(camera);
      const Vec3 foot = camera->WorldToScreen(seen.node->ToWorld({0, 0, 0}));
      const Vec3 head = camera->WorldToScreen(seen.node->ToWorld({0, label->PrintedFontSize(), 0}));
      const float printed = Distance(foot.XY(), head.XY()) / Screen::Scale();
      EXPECT_GE(printed, 14) << "\"" << seen.text << "\" of " << seen.node->Parent()->Name() << " at " << size;
      ++read;
    }
    EXPECT_GE(read, 20) << size;
  }
}

// Before the third chapter a pointer leads the newcomer to the chapters' token: it stands right beside the beacon,
// level with it, and over the whole of its sway it covers no token's words, the invasion's name and time above it
// included.
TEST_F(HubTest, TheNewcomersPointerStandsBesideTheChaptersBeaconClearOfTheMapsWords) {
  engine->StepFor(5);  // the map's camera glides in on entry: it is read at rest
  const Handle<Node> pointer = WorldMap::Instance->outpostGuide;
  ASSERT_TRUE(pointer && pointer->IsActiveInScene()) << "a newcomer is shown the way";
  for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>()) {
    if (const Handle<Node> timer = token->GetNode()->FindDeep("timer")) {
      timer->SetActive(true);
      timer->Get<Label>()->SetText("12d 23h");
    }
  }
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::optional<Rect> swept, beacon;
    List<std::pair<std::string, Rect>> words;
    for (int step = 0; step < 6; ++step) {
      engine->StepFor(0.1f);
      for (const SeenWidget& seen : frontEnd->VisibleWidgets()) {
        if (seen.node->IsInside(pointer)) swept = swept ? swept->Union(seen.place) : seen.place;
        const Handle<GameContentToken> token = seen.node->GetInParents<GameContentToken>();
        if (!token || step > 0) continue;
        if (token->GetNode()->Name() == "OutpostList" && seen.node->Name() == "contentIcons") beacon = seen.place;
        if (seen.node->Get<Label>() && !Text::Trim(seen.text).empty()) words.Add({seen.text, seen.place});
      }
    }
    ASSERT_TRUE(swept && beacon) << size;
    EXPECT_GE(swept->Left(), beacon->Right()) << "right of the beacon at " << size;
    EXPECT_LE(swept->Left(), beacon->Right() + 12) << "beside the beacon at " << size;
    EXPECT_TRUE(swept->Bottom() < beacon->Center().y && beacon->Center().y < swept->Top())
        << "level with it at " << size;
    for (const auto& [text, at] : words) EXPECT_FALSE(swept->Overlaps(at)) << "on \"" << text << "\" at " << size;
  }
}

// A member's guild, during a guild battle, shows its balloon over its mark: the balloon lies on no other token's
// words, marks or pictures and on none of the map's folk, with every token of the map shown (events that are not
// running too), every mark lit and every word at its longest, for the longest text of either phase, at each size.
TEST_F(HubTest, TheGuildBattlesBalloonStandsClearOfTheOtherTokensAndTheFolk) {
  engine->StepFor(5);  // the map's camera glides in on entry: it is read at rest
  const std::string guild = R"({"objectId": "g1", "Name": "WWWWWWWWWWWWWW", "Mark": 100010001, "Level": 1, "Members": [
      {"objectId": "m1", "Role": "Master", "Owner": {"objectId": "ME", "Nickname": "Rowan#0001"}}]})";
  user->GuildInfo = Util::RecordFrom<GuildInfo>(ParseJson(Text::Replace(guild, "ME", user->objectId)));
  hub->Send(EPopupMsg::NewUserInfoReceived);
  engine->StepFor(3);  // the guild's token flies in
  const Handle<GuildToken> own = Scenes::Find<GuildToken>();
  ASSERT_TRUE(own && own->IsActiveInScene());
  for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>(Search::WithInactive)) {
    if (!IsChapterToken(*token->GetNode()) && !(token.As<RankToken>() && !token->GetNode()->IsActive())) {
      token->GetNode()->SetActive(true);
    }
  }
  ShowEveryWordAndMark();
  const Handle<Label> balloon = own->guildBattleInfoLabel;
  balloon->GetNode()->SetActive(true);
  const Handle<Node> plate = own->guildBattleInfoBackground->GetNode();
  const List<std::string> texts = {
      ClientUtil::GetLocalStr("Label_GuildBattle_Playing", false, WidestTimeLeft(*balloon)),
      ClientUtil::GetLocalStr("Label_GuildBattle_Start_RemainTime", false, "13d 23h")};
  for (const std::string& text : texts) {
    balloon->SetText(text);
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
      Screen::SetSize(width, height);
      engine->StepFrames(3);
      const std::string where = Format("\"{0}\" at {1}x{2}", text, width, height);
      const List<SeenWidget> seen = frontEnd->VisibleWidgets();
      std::optional<Rect> shown;
      for (const SeenWidget& one : seen.Items()) {
        if (one.node == plate) shown = one.place;
      }
      ASSERT_TRUE(shown) << where;
      const Rect at = *shown;
      EXPECT_FALSE(balloon->IsTruncated()) << where;
      int others = 0;
      for (const SeenWidget& one : seen.Items()) {
        const Handle<GameContentToken> token = one.node->GetInParents<GameContentToken>();
        if (!token || token->GetNode() == own->GetNode() || IsChapterToken(*token->GetNode())) continue;
        const Handle<Node> parent = one.node->Parent();
        std::string what;
        if (one.node->Get<Label>() && !Text::Trim(one.text).empty()) what = '"' + one.text + '"';
        if (one.node->Get<Plate>() && parent && parent->Get<Label>()) what = "name";
        if (IsTokenMark(*one.node)) what = one.node->Name();
        if (what.empty() && !IsPicture(one.node)) continue;
        ++others;
        const Rect place = IsPicture(one.node) ? InkOf(one) : one.place;
        EXPECT_FALSE(at.Overlaps(place)) << "the balloon " << where << " lies on " << token->GetNode()->Name() << "'s "
                                         << (what.empty() ? "picture" : what);
      }
      EXPECT_GE(others, 40) << where;
      for (const Handle<WorldMapNPC>& one : Scenes::FindAll<WorldMapNPC>()) {
        const std::optional<Rect> figure = one->spriteAni ? FigurePlace(*one->spriteAni) : std::nullopt;
        EXPECT_FALSE(figure && figure->Overlaps(at))
            << "the balloon " << where << " lies on " << one->GetNode()->Name();
      }
      for (const SeenWidget& one : seen.Items()) {
        const Handle<Node> parent = one.node->Parent();
        if (!one.node->Get<Label>() || Text::Trim(one.text).empty() || !parent || !parent->Get<WorldMapNpcUI>())
          continue;
        EXPECT_FALSE(one.place.Overlaps(at)) << "the balloon " << where << " lies on \"" << one.text << '"';
      }
    }
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(3);
  balloon->SetText(texts[0]);
  Shot("map-guild-battle-balloon");
}

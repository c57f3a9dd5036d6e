/*
 * Asks once for the player's refused battle ends and shows them as rows that can be played back.
 * OnCreate hides the template and starts Fetch, which waits for the answer, clones the template
 * for each entry and hands the entry to Apply. Apply fills the labels and rebuilds the stored
 * battle in sendedParam, which OnClick later passes to the replay.
 */
#include "features/meta/social/profile/validate_failer_list.h"

#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/social_queries.h"
#include "data/player/player_host.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/app_services.h"
#include "ui/framework/screen.h"

void ValidateFailerView::Apply(const Dict& failure) {
  if (const Value message = failure.GetOr("message"); !message.IsNone()) head->SetText(message.ToString());
  if (const Value about = failure.GetOr("detailMsg"); !about.IsNone()) detail->SetText(about.ToString());
  // As stored: the server's universal time.
  const Value created = failure.GetOr("createdAt");
  date->SetText(created.IsNone() ? "" : DateTime::ParseUtc(created.ToString()).ToString("MM/dd/yyyy HH:mm:ss"));
  data = failure;
  const Value sent = failure.GetOr("SendedParam");
  Log::Info("A refused battle as the game sent it: {0}", ToJson(sent));
  // An entry without a battle record gets an empty SendedParam; its originStatus is null, so
  // OnClick does nothing for that row.
  sendedParam = sent.IsMap() ? Util::RecordFrom<SendedParam>(sent) : New<SendedParam>();
}

void ValidateFailerView::OnClick() {
  if (!sendedParam || !sendedParam->originStatus) return;
  AppServices::Get().OpenReplay(sendedParam->userActions, sendedParam->originStatus, {});
}

void ValidateFailerList::OnCreate() {
  viewTemplate->SetActive(false);
  StartRoutine(Fetch());
}

Routine ValidateFailerList::Fetch() {
  AppServices::Get().WaitBoxOn();
  // The routine and the callback share this holder. The optional tells "no answer yet" from an
  // answer with an empty body, which must end the wait too.
  auto answer = std::make_shared<std::optional<std::string>>();
  PlayerHost::Get().QuerySocialGraph(std::string(SocialQueries::kValidateLogQuery),
                                     [answer](const std::string& body) { *answer = body; });
  co_await Until([answer] { return answer->has_value(); });
  Value edges;
  try {
    // An empty or unreadable answer leaves edges without a list, so the loop is skipped and the
    // wait box still comes down.
    if (!(*answer)->empty()) edges = ParseJson(**answer).Get("data").Get("gameValidateLogs").Get("edges");
  } catch (const Error& error) {
    Log::Exception(error);
  }
  if (edges.IsList()) {
    for (const Value& edge : edges.AsList().Take(kRows)) {
      const Handle<ValidateFailerView> row = Instantiate(viewTemplate, grid);
      try {
        // The row already stands in the grid, so an entry that throws here keeps its row, with
        // whatever Apply had set, and the next entries still follow.
        row->Apply(edge.Get("node").AsMap());
      } catch (const Error& error) {
        Log::Warning("A refused battle cannot be shown: {0}", error.what());
      }
      row->SetActive(true);
      row->GetNode()->ResetLocalPose();
    }
  }
  grid->Reposition();
  AppServices::Get().WaitBoxOff();
}

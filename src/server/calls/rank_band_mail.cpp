/*
 * Pays the caller for one settled ranking at most once: it notes the ranking as paid, looks up the
 * rank, picks the first band that pays it and delivers that band's rewards by mail.
 */
#include "server/calls/rank_band_mail.h"

#include "data/master/rank_reward_data.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mail_box.h"
#include "server/calls/rankings.h"

void MailRankBandOnce(CloudCall& call, const std::string& paidNote, int rankingID, const std::string& board,
                      List<Ref<MasterRankRewardData>> bands, const std::string& mailTitle,
                      const std::string& mailMessage) {
  Dict& notes = call.notes();
  if (!notes.GetOr(paidNote).IsList()) notes.Set(paidNote, List<Value>());
  List<Value>& paid = notes[paidNote].AsList();
  if (paid.Contains(Value(rankingID))) return;
  // Noted before the rank is known, so a player without a rank, a band or rewards is also done
  // with. A call made before the ranking settles would use up the one payment.
  paid.Add(rankingID);

  const Ranking ranking(call, board);
  const int rank = ranking.RankOf(call.user()->objectId);
  if (rank <= 0) return;
  const int total = ranking.Count();
  // The bands came by value, so sorting leaves the caller's list as it was.
  SortBands(bands);
  const Ref<MasterRankRewardData> band =
      bands.Find([&](const Ref<MasterRankRewardData>& row) { return row && row->PaysRank(rank, total); });
  const List<Ref<GeneralReward>> rewards = band ? band->PaidRewards() : List<Ref<GeneralReward>>();
  if (rewards.Empty()) return;
  const auto mail = New<UserMail>();
  mail->Title = mailTitle;
  mail->Msg = mailMessage;
  // Cloned so that the mail does not share reward objects with the band.
  mail->Rewards = rewards.Select([](const Ref<GeneralReward>& reward) { return reward->Clone(); });
  MailBox(call.service, call.user()->objectId).Deliver(*mail);
}

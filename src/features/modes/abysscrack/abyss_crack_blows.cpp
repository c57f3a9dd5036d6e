/*
 * Works out what a number of blows would do to the boss, with no battle fought, and lets the
 * player pick that number. AbyssBossBlows holds the arithmetic; AbyssBossBlowCount keeps the count
 * and redraws after each change; the panel and the pop-up differ in their text and in how they
 * end. Fill must come before the buttons are used, since it sets the steps by which Plus and Minus
 * move.
 */
#include "features/modes/abysscrack/abyss_crack_ready.h"

#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"

// ---- The blows without a battle ----

AbyssBossBlows::Outcome AbyssBossBlows::Simulate(int64_t curHP, int64_t maxHP, int64_t damage, int count) {
  Outcome outcome;
  int64_t hp = curHP;
  int hits = 0;
  // With 250 health left of 1000 and 400 damage, three blows go: the first fells the boss, the
  // next two take the new one to 600 and 200. That gives one kill, 200 left and 800 dealt.
  for (int i = 0; i < count; ++i) {
    hp -= damage;
    // Exactly zero counts as a fall.
    if (hp > 0) {
      ++hits;
    } else {
      ++outcome.kills;
      hits = 0;
      hp = maxHP;  // the next boss stands whole; what a blow deals beyond a fall is lost
    }
  }
  outcome.left = std::max<int64_t>(hp, 0);
  // Covers just the boss now standing: right after a fall it is 0 and left is the full health.
  outcome.dealt = hits * damage;
  return outcome;
}

// Rounds up: 1000 health at 400 damage takes 3 blows. Health at or below the damage gives 1, even
// for zero health. The damage must be above zero, which Fill sees to.
int AbyssBossBlows::ToFell(int64_t health, int64_t damage) {
  return health > damage ? static_cast<int>(std::ceil(static_cast<double>(health) / static_cast<double>(damage))) : 1;
}

// Single steps lead to the first kill, then each step adds one whole boss. With a first kill at 2,
// three blows for a whole boss and 7 entries, the count goes 1, 2, 5, 7.
int AbyssBossBlows::More(int count, int firstKill, int oneKill, int entries) {
  const int step = count < firstKill ? 1 : oneKill;
  return std::min(count + step, entries);
}

// The way back from More: with the same 2 and 3, a count of 8 goes to 5, 2 and 1, and stays at 1.
int AbyssBossBlows::Fewer(int count, int firstKill, int oneKill) {
  if (count > firstKill) {
    const int fresh = (count - firstKill) / oneKill;
    return std::max(firstKill + oneKill * std::max(0, fresh - 1), 1);
  }
  return std::max(count - 1, 1);
}

std::string AbyssBossBlows::ShareText(int64_t value, int64_t of) {
  // A total of zero reads as 0% instead of dividing by it.
  return Format("{0}({1:0.##%})", value, of > 0 ? static_cast<double>(value) / static_cast<double>(of) : 0.0);
}

namespace {

int EntriesOf(const Ref<UserInfo>& user) {
  return user && user->CurAbyssCrack ? user->CurAbyssCrack->GetRemainAbyssEnterCnt() : 0;
}

void SetOkInteractable(const Handle<Node>& okBtn, bool on) {
  if (const Handle<Button> button = okBtn->Get<Button>()) button->SetInteractable(on);
}

}  // namespace

void AbyssBossBlowCount::Fill(const Ref<UserInfo>& user, const std::string& name, int64_t damage, int64_t maxHP,
                              int64_t curHP, double buff, std::function<void(int)> ok, Callback cancel) {
  userInfo = user;
  bossName = name;
  // ToFell divides by this value, so it is kept at 1 or more.
  maxDamage = std::max<int64_t>(damage, 1);
  bossMaxHP = maxHP;
  bossCurHP = curHP;
  buffValue = buff;
  onOK = std::move(ok);
  onCancel = std::move(cancel);
  // The boss at hand may be wounded and those after it are whole, hence two separate step sizes.
  firstKillCnt = AbyssBossBlows::ToFell(bossCurHP, maxDamage);
  oneKillCnt = AbyssBossBlows::ToFell(bossMaxHP, maxDamage);
  Redraw();
}

int AbyssBossBlowCount::Entries() const { return EntriesOf(userInfo); }

void AbyssBossBlowCount::Redraw() {
  using AbyssBossBlows::ShareText;
  const AbyssBossBlows::Outcome outcome = AbyssBossBlows::Simulate(bossCurHP, bossMaxHP, maxDamage, useCount);
  desc->SetText(FormatLocal(DescKey(outcome), ShareText(outcome.dealt, bossMaxHP), bossName, buffValue,
                            ShareText(outcome.left, bossMaxHP), outcome.kills));
  // Without entries left, Max and Plus bring the count to 0, and the button must then not confirm.
  SetOkInteractable(okBtn, useCount > 0);
  LBCount->SetText(Format("{0}", useCount));
}

void AbyssBossBlowCount::Plus() {
  useCount = AbyssBossBlows::More(useCount, firstKillCnt, oneKillCnt, Entries());
  Redraw();
}

void AbyssBossBlowCount::Minus() {
  useCount = AbyssBossBlows::Fewer(useCount, firstKillCnt, oneKillCnt);
  Redraw();
}

void AbyssBossBlowCount::Max() {
  useCount = Entries();
  Redraw();
}

void AbyssBossBlowCount::Min() {
  useCount = 1;
  Redraw();
}

// ---- The panel of blows ----

void AbyssCrackBossJudge::Apply(const Ref<UserInfo>& user, const std::string& name, int64_t damage, int64_t maxHP,
                                int64_t curHP, double buff, std::function<void(int)> ok, Callback cancel) {
  // Set before Fill, which ends in Redraw; a panel used again starts over at one blow.
  useCount = 1;
  Fill(user, name, damage, maxHP, curHP, buff, std::move(ok), std::move(cancel));
}

void AbyssCrackBossJudge::BuffValueChanged(double buff) {
  // Only the text takes the new buff. The damage and both step sizes stay as Fill got them.
  buffValue = buff;
  Redraw();
}

void AbyssCrackBossJudge::Redraw() {
  AbyssBossBlowCount::Redraw();
  if (LBBtnCount) LBBtnCount->SetText(Format("{0}", useCount));
}

const char* AbyssCrackBossJudge::DescKey(const AbyssBossBlows::Outcome&) const {
  return "CODE_ASK_DAMAGE_TO_ABYSSBOSS_2";
}

void AbyssCrackBossJudge::Yes() {
  // The panel stays up after confirming, while the pop-up closes itself.
  if (onOK && useCount > 0) onOK(useCount);
}

void AbyssCrackBossJudge::Cancle() {
  if (onCancel) onCancel();
  SetActive(false);
}

// ---- The pop-up of blows ----

void DamageAbyssCrackBossPopup::Apply(const Ref<UserInfo>& user, const std::string& name, int64_t damage, int64_t maxHP,
                                      int64_t curHP, double buff, std::function<void(int)> ok, Callback cancel) {
  Fill(user, name, damage, maxHP, curHP, buff, std::move(ok), std::move(cancel));
}

const char* DamageAbyssCrackBossPopup::DescKey(const AbyssBossBlows::Outcome& outcome) const {
  // A count that fells no boss gets the plain damage question; from one kill on, the text speaks
  // of kills as well.
  return outcome.kills < 1 ? "CODE_ASK_DAMAGE_TO_ABYSSBOSS" : "CODE_ASK_KILLBOSS_AND_DAMAGE_ABYSSBOSS";
}

void DamageAbyssCrackBossPopup::Yes() {
  if (useCount < 1) return;
  if (onOK) onOK(useCount);
  Close();
}

void DamageAbyssCrackBossPopup::No() {
  if (onCancel) onCancel();
  Close();
}

/*
 * Plays soak battles for consecutive seeds and turns the outcome into an exit code. RunCommand
 * gives the watchdog each seed before playing it. The watchdog prepares a line with that seed,
 * which its signal handler prints if the process crashes or the battle outlasts the alarm.
 */
#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "battle/model/skill_index.h"
#include "dev/soak/soak.h"

namespace Soak {
namespace {

// Names the battle that was being played when the process crashes or stands still, and then lets it die.
class Watchdog {
 public:
  Watchdog() {
    static std::array<char, 1 << 16> spareStack;  // the crash may be a full stack
    const stack_t stack{.ss_sp = spareStack.data(), .ss_size = spareStack.size()};
    sigaltstack(&stack, &formerStack_);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_ONSTACK;
    for (const int signal : kSignals) sigaction(signal, &action, &formerActions_[signal]);
  }

  ~Watchdog() {
    // Comes first, since a pending alarm could otherwise reach the restored action, which by
    // default kills the process.
    alarm(0);
    for (const int signal : kSignals) sigaction(signal, &formerActions_[signal], nullptr);
    sigaltstack(&formerStack_, nullptr);
  }

  void Watch(uint64_t seed) {
    constexpr int kSecondsForBattle = 120;
    // Built ahead, because formatting may allocate, which a signal handler must not do.
    lastWords_ = Format("seed {0} ({1}): crashed or hung\n", seed, Run::ModeOf(seed));
    alarm(kSecondsForBattle);
  }

 private:
  static constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM};

  static void OnSignal(int signal) {
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, lastWords_.data(), lastWords_.size());
    // With the former action back, the raised signal takes its usual course once this handler
    // returns.
    sigaction(signal, &formerActions_[signal], nullptr);
    raise(signal);
  }

  static inline std::string lastWords_;
  static inline struct sigaction formerActions_[NSIG];
  stack_t formerStack_{};
};

}  // namespace

int RunCommand(int battles, uint64_t firstSeed) {
  SkillIndex::CheckAgainstWalk(true);
  Run run;
  Watchdog watchdog;
  for (uint64_t seed = firstSeed; seed < firstSeed + battles; ++seed) {
    watchdog.Watch(seed);
    // Flushed for each battle, since the handler's write bypasses cout and a crash would lose what
    // is still buffered.
    std::cout << run.Play(seed) << std::flush;
  }
  std::cout << run.coverage.Report();
  std::cout << "battles stopped for rules that never end: " << run.runaways << "\n";
  if (Run::serverCheck) {
    std::cout << Format("the server's check took {0} honest logs and refused {1} with forged verbs\n", run.serverTook,
                        run.serverRefused);
  }
  std::cout << run.Summary() << std::endl;
  return run.Passed() ? 0 : 1;
}

}  // namespace Soak

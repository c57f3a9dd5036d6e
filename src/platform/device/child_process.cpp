/*
 * Spawns a program with pipes as its standard input and output and exchanges lines with it. id_ is
 * both the process id and the state: it is positive until the child has been waited for, then -1.
 * HasEnded keeps that up to date, and Kill asks it first. Destruction closes the input, grants a
 * grace period, then kills.
 */
#include "platform/device/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr double kGraceSeconds = 3;

// Close-on-exec, or a second child would inherit the first one's pipe and keep it open.
std::array<int, 2> MakePipe() {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) throw IoError(Format("cannot make a pipe: {0}", std::strerror(errno)));
  return ends;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const List<std::string>& arguments,
                           const std::string& errorFile) {
  List<std::string> words{program};
  words.AddRange(arguments);
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, which must stay unchanged until the spawn is
  // done.
  for (std::string& word : words.Items()) argv.push_back(word.data());
  argv.push_back(nullptr);

  // A pipe gives its reading end first, so the child's end comes first here and second in the next
  // line.
  const auto [childInput, input] = MakePipe();
  const auto [output, childOutput] = MakePipe();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A duplicate made by dup2 is not close-on-exec, so the child keeps these two ends and loses the
  // originals.
  posix_spawn_file_actions_adddup2(&actions, childInput, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, childOutput, STDOUT_FILENO);
  if (!errorFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  // Returns the error number itself rather than setting errno. The PATH is not searched.
  const int failure = posix_spawn(&id_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(childInput);
  // If this program kept the child's writing end open, ReadLine would not see the output end when
  // the child exits.
  close(childOutput);
  if (failure) {
    close(input);
    close(output);
    throw IoError(Format("cannot start {0}: {1}", program, std::strerror(failure)));
  }
  input_ = input;
  output_ = output;
}

ChildProcess::~ChildProcess() {
  // The end of its input is the child's cue to finish.
  close(input_);
  const double deadline = Clock::MonotonicSeconds() + kGraceSeconds;
  while (!HasEnded() && Clock::MonotonicSeconds() < deadline) usleep(1000);
  Kill();
  close(output_);
}

std::optional<std::string> ChildProcess::ReadLine(double timeoutSeconds) {
  // One deadline for the whole line, so a child that trickles out letters cannot stretch the wait.
  const double deadline = Clock::MonotonicSeconds() + timeoutSeconds;
  std::string line;
  while (true) {
    pollfd readable{.fd = output_, .events = POLLIN};
    // A negative timeout would make poll wait forever, hence the 0.
    const int ready = poll(&readable, 1, std::max(0, CeilToInt((deadline - Clock::MonotonicSeconds()) * 1000)));
    if (ready < 0 && errno == EINTR) continue;
    char letter = 0;
    // Reads single bytes, so nothing after the line end is taken and the next call needs no
    // buffer.
    if (ready <= 0 || read(output_, &letter, 1) != 1) return std::nullopt;
    if (letter == '\n') return line;
    line += letter;
  }
}

bool ChildProcess::WriteLine(std::string_view text) {
  const std::string line = std::string(text) + "\n";
  // A child that has ended would send this program a SIGPIPE, which ends it: the signal waits, blocked, and is taken.
  sigset_t pipeSignal, before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t count = write(input_, line.data() + written, line.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<size_t>(count);
  }
  if (written < line.size()) {
    // Zero time: take the pending SIGPIPE without waiting. Left pending, it would strike when the
    // mask is restored.
    const timespec now{};
    while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) continue;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return written == line.size();
}

void ChildProcess::Kill() {
  if (HasEnded()) return;
  // The child has not been waited for yet, so the system cannot have given its id to another
  // process.
  kill(id_, SIGKILL);
  while (waitpid(id_, nullptr, 0) < 0 && errno == EINTR) continue;
  id_ = -1;
}

bool ChildProcess::HasEnded() {
  // 0 means that it still runs. Its id means that it ended and has now been reaped; an error
  // counts as ended too.
  if (id_ > 0 && waitpid(id_, nullptr, WNOHANG) != 0) id_ = -1;
  return id_ < 0;
}

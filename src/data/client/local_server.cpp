/*
 * Builds the server's command line from the options, starts the process and takes its address from
 * the first line that it prints. Waiting for the bots reads on in that same output, so each line
 * is consumed once and the greeting must be read first.
 */
#include "data/client/local_server.h"

#include "core/backend_protocol.h"

namespace {

constexpr double kStartSeconds = 20;

List<std::string> ServerArguments(const LocalServer::Options& options) {
  List<std::string> arguments{"--child", "--data-dir", options.dataFolder, "--port", ToText(options.port)};
  // An option left empty or at zero adds no argument here, while the port is passed even as 0.
  if (!options.contentFolder.empty()) arguments.AddRange({"--content-dir", options.contentFolder});
  if (options.bots > 0) arguments.AddRange({"--bots", ToText(options.bots)});
  if (options.pvpBotAfterMs > 0) arguments.AddRange({"--pvp-bot-after", ToText(options.pvpBotAfterMs)});
  if (options.pvpAcceptMs > 0) arguments.AddRange({"--pvp-accept", ToText(options.pvpAcceptMs)});
  if (!options.clock.empty()) arguments.AddRange({"--clock", options.clock});
  return arguments;
}

}  // namespace

LocalServer::LocalServer(const Options& options)
    : process_(Paths::BuildDir() + "/vorendal-server", ServerArguments(options), options.errorLog) {
  // Its first line ends with its address, and comes before it loads anything.
  const auto greeting = process_.ReadLine(kStartSeconds);
  if (!greeting) throw IoError("the local server did not start");
  address_ = Text::Split(*greeting, ' ').Last();
}

bool LocalServer::WaitForTheBotsDay(double seconds) {
  // The end is fixed once, so other lines use up the wait: of 10 seconds, a line after 4 leaves 6
  // for the next read.
  const double end = Clock::MonotonicSeconds() + seconds;
  while (const auto line = process_.ReadLine(std::max(0.0, end - Clock::MonotonicSeconds()))) {
    if (*line == BackendProtocol::kBotsPlayedLine) return true;
  }
  return false;
}

int LocalServer::Port() const { return Text::ParseInt(Text::Split(address_, ':').Last()); }

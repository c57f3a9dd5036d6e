#include "data/client/local_server.h"

namespace {

constexpr double kStartSeconds = 20;

List<std::string> ServerArguments(const LocalServer::Options& options) {
  List<std::string> arguments{"--child", "--data-dir", options.dataFolder, "--port", ToText(options.port)};
  if (!options.contentFolder.empty()) arguments.AddRange({"--content-dir", options.contentFolder});
  if (options.bots > 0) arguments.AddRange({"--bots", ToText(options.bots)});
  if (options.pvpBotAfterMs > 0) arguments.AddRange({"--pvp-bot-after", ToText(options.pvpBotAfterMs)});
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

int LocalServer::Port() const { return Text::ParseInt(Text::Split(address_, ':').Last()); }

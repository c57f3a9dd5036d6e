/*
 * Judges what the random player sees, hears and measures: texts shown as bare keys, exceptions in
 * a server's log, live counts that climb from visit to visit, and lessons that lost their mark.
 * TextsOfTables gives IsRawTextKey the texts it must let pass, and CountLive takes the counts that
 * GrowthAcrossVisits compares.
 */
#include "dev/monkey.h"

#include <regex>

#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"

namespace MonkeyWatch {

bool IsRawTextKey(std::string_view shown, const std::unordered_set<std::string>& texts) {
  const std::string text = Text::Trim(shown);
  if (text.empty() || texts.contains(text)) return false;
  // A key the tables know is raw whatever its spelling, unless its text is the key itself.
  if (Localization::Exists(text) && Localization::Get(text) != text) return true;
  // Spelt like a key: a capital first, then capitals, digits and underscores, with at least one underscore.
  if (text.size() < 3 || text.front() < 'A' || text.front() > 'Z' || !Text::Contains(text, "_")) return false;
  // So "SHOP_2" counts as a key, while "OK" and "Shop_2" do not.
  return std::ranges::all_of(text, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::unordered_set<std::string> TextsOfTables(const std::string& folder) {
  std::unordered_set<std::string> texts;
  for (const std::string& name : File::ListFilesRecursive(folder)) {
    if (!name.ends_with(".csv")) continue;
    const List<List<std::string>> rows = ParseCsv(File::Read(folder + "/" + name));
    // The first row and first column are left out, as they hold no texts to compare with.
    for (int row = 1; row < rows.Count(); ++row) {
      for (int column = 1; column < rows[row].Count(); ++column) {
        // Trimmed like the shown text in IsRawTextKey, or the two would not match.
        texts.insert(Text::Trim(Text::Replace(rows[row][column], "\\n", "\n")));
      }
    }
  }
  return texts;
}

// A line such as "12:00:01 critical: boom" opens an entry; the lines after it become its stack,
// until another line with a time closes it.
List<LogEntry> ExceptionsInLog(std::string_view text) {
  static const std::regex start(R"(^\d\d:\d\d:\d\d (\w+): (.*)$)");
  List<LogEntry> found;
  bool inException = false;
  for (const std::string& line : Text::Split(text, '\n')) {
    std::smatch parts;
    if (std::regex_match(line, parts, start)) {
      inException = parts[1] == "critical";
      if (inException) found.Add({LogLevel::Exception, parts[2].str(), ""});
    } else if (inException && !Text::Trim(line).empty()) {
      std::string& stack = found.Last().stackTrace;
      stack += (stack.empty() ? "" : "\n") + line;
    }
  }
  return found;
}

namespace {

void CountBelow(const Node& node, LiveCount& count) {
  ++count.nodes;
  count.components += static_cast<int64_t>(node.ComponentView().size());
  for (const Ref<Node>& child : node.ChildView()) CountBelow(*child, count);
}

}  // namespace

LiveCount CountLive() {
  LiveCount count;
  for (const Handle<Node>& root : Scenes::Roots(Search::WithInactive)) CountBelow(*root, count);
  count.objects = Object::LiveCount();
  return count;
}

// Each visit is held against the highest of the earlier ones. Node counts of 100, 120, 110 and 121
// make two rises, at visits 2 and 4, which three lasting pieces still excuse; a fourth rise would
// return the whole list.
List<std::string> GrowthAcrossVisits(const List<LiveCount>& visits, int lastingPieces) {
  List<std::string> rises;
  for (int visit = 1; visit < visits.Count(); ++visit) {
    const auto most = [&](int64_t LiveCount::* field) {
      int64_t found = 0;
      for (int earlier = 0; earlier < visit; ++earlier) found = std::max(found, visits[earlier].*field);
      return found;
    };
    const LiveCount& now = visits[visit];
    const int64_t nodes = most(&LiveCount::nodes), components = most(&LiveCount::components);
    if (now.nodes > nodes || now.components > components) {
      rises.Add(Format("visit {0} holds {1} nodes and {2} components, before at most {3} and {4}", visit + 1, now.nodes,
                       now.components, nodes, components));
    }
  }
  return rises.Count() > lastingPieces ? rises : List<std::string>();
}

// With no grown player, or another one now, there is no verdict and the list is empty.
List<std::string> ForgottenLessons(std::string_view grownPlayer, std::string_view playerNow,
                                   const List<std::string>& marked,
                                   const std::function<bool(const std::string&)>& played) {
  if (grownPlayer.empty() || playerNow != grownPlayer) return {};
  return marked.Where([&](const std::string& lesson) { return !played(lesson); });
}

}  // namespace MonkeyWatch

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/startup/application.h"
#include "base/localization.h"
#include "base/paths.h"
#include "testing.h"

namespace {

// The keys of the game's own texts that the code below `folder` names whole, as the first group of `named`, in a call
// that shows the key itself when it has no text, with the file that names each. A call that asks only for a text that
// exists (a third group that matched) is left out.
List<std::string> KeysWithoutText(const std::string& folder, const std::regex& named) {
  const std::filesystem::path source = Paths::SourceDir() + "/" + folder;
  List<std::string> missing;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    const std::string code = text.str();
    for (auto match = std::sregex_iterator(code.begin(), code.end(), named); match != std::sregex_iterator(); ++match) {
      if (match->size() > 3 && (*match)[3].matched) continue;
      const std::string key = (*match)[1];
      if (!Localization::Exists(key)) {
        missing.Add(std::filesystem::relative(entry.path(), source).string() + ": " + key);
      }
    }
  }
  std::sort(missing.Items().begin(), missing.Items().end());
  return missing;
}

// A key without its text reaches the player as the key itself, in a box, a row or a tooltip.
TEST(GameTexts, EveryKeyThatTheCodeNamesHasItsEnglishText) {
  LoadBuiltInTexts();
  const List<std::string> missing = KeysWithoutText(
      "src", std::regex(R"re((?:GetLocalStr|FormatLocal)\(\s*"([A-Za-z0-9_]+)"\s*(\)|,\s*(true\b)?))re"));
  Localization::Clear();
  EXPECT_EQ(missing, List<std::string>{});
}

// The server's refusals are shown by the screen that asked, through the text of their key: one without its text
// reached the player as "SKIP_PENDING" in a box.
TEST(GameTexts, EveryRefusalThatTheServerSendsHasItsEnglishText) {
  LoadBuiltInTexts();
  const List<std::string> missing =
      KeysWithoutText("src/server", std::regex(R"re((?:Require\([^;]*?,\s*|\bRefuse\(\s*)"([A-Z][A-Z0-9_]+)"\s*\))re"));
  Localization::Clear();
  EXPECT_EQ(missing, List<std::string>{});
}

}  // namespace

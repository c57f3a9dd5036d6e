/*
 * Finds or masks listed words in what players type. The lists sit in one shared Filter, keyed by
 * resource name. The overloads without a language first load the lists they need, then call the
 * overloads with a language once per list; those never load anything themselves. Both kinds of
 * check walk the text unit by unit and ask WordList for a match at each position.
 */
#include "core/forbidden_words.h"

namespace {

using ClientUtil::ForbiddenWordType;

// The words of one use and language. Masks count UTF-16 units, so the words are kept that way.
class WordList {
 public:
  WordList() = default;
  explicit WordList(std::string_view lines) {
    List<std::u16string> words = Text::Tokens(lines, "\n").Select(Text::ToUtf16);
    // Sorting before grouping keeps each group longest first, so the first hit in MatchAtStart is
    // the longest: with "bad" and "badly" listed, "badly" is masked whole.
    words.SortByDescending([](const std::u16string& word) { return word.size(); });
    for (const std::u16string& word : words) byFirstUnit_.GetOrAdd(word[0]).Add(word);
  }

  // The length of the longest word that the text begins with; 0 when there is none.
  size_t MatchAtStart(std::u16string_view text) const {
    // The text must not be empty; both callers ask only while units are left.
    if (const List<std::u16string>* candidates = byFirstUnit_.Find(text[0])) {
      for (const std::u16string& word : candidates->Items()) {
        if (text.starts_with(word)) return word.size();
      }
    }
    return 0;
  }

 private:
  Map<int, List<std::u16string>> byFirstUnit_;
};

std::optional<std::string> ReadBuiltInList(const std::string& name) {
  return File::TryRead(File::JoinInside(Paths::SourceDir() + "/content", name + ".txt"));
}

struct Filter {
  ClientUtil::WordListSource source;
  Map<std::string, WordList> forbiddenWords;  // by resource name, which names the kind and the language
};

Filter& TheFilter() {
  static Filter filter;
  return filter;
}

std::string ResourceName(const std::string& language, ForbiddenWordType type) {
  return Format("ForbiddenWord/{0}/{1}", EnumName(type), language);
}

List<std::string> LoadLanguagesInUse(ForbiddenWordType type) {
  // Distinct keeps English from being searched twice when it is also the current language.
  const List<std::string> languages = List<std::string>{"English", Localization::Language()}.Distinct();
  for (const std::string& language : languages) {
    // This tests for an entry, not for words. LoadForbiddenWords stores an entry even when the
    // source gives nothing, so a missing resource is asked for only once.
    if (!TheFilter().forbiddenWords.Contains(ResourceName(language, type)))
      ClientUtil::LoadForbiddenWords(language, type);
  }
  return languages;
}

}  // namespace

namespace ClientUtil {

// Source and lists are replaced together, so no list from the old source lives on.
void SetForbiddenWordSource(WordListSource source) { TheFilter() = {std::move(source), {}}; }

void LoadForbiddenWords(const std::string& language, ForbiddenWordType type) {
  Filter& filter = TheFilter();
  const std::string name = ResourceName(language, type);
  const std::optional<std::string> lines = filter.source ? filter.source(name) : ReadBuiltInList(name);
  filter.forbiddenWords.Set(name, WordList(lines.value_or("")));
}

std::string ConvertForbiddenWord(std::string_view ori, ForbiddenWordType type) {
  std::string masked(ori);
  // Each list works on the result of the one before, so a word that overlaps an earlier mask no
  // longer matches.
  for (const std::string& language : LoadLanguagesInUse(type)) masked = ConvertForbiddenWord(masked, language, type);
  return masked;
}

bool ContainsForbiddenWord(std::string_view ori, ForbiddenWordType type) {
  return LoadLanguagesInUse(type).Any(
      [&](const std::string& language) { return ContainsForbiddenWord(ori, language, type); });
}

std::string ConvertForbiddenWord(std::string_view ori, const std::string& language, ForbiddenWordType type) {
  const WordList* words = TheFilter().forbiddenWords.Find(ResourceName(language, type));
  if (!words) return std::string(ori);
  std::u16string units = Text::ToUtf16(ori);
  for (size_t at = 0; at < units.size();) {
    const size_t length = words->MatchAtStart(std::u16string_view(units).substr(at));
    // As many asterisks go in as units come out, so the length holds and "xbady" becomes "x***y"
    // for the word "bad". Without a match the length is 0 and nothing is replaced.
    units.replace(at, length, length, u'*');
    // At least one unit forward, or a position without a match would loop forever.
    at += std::max<size_t>(length, 1);
  }
  return Text::FromUtf16(units);
}

bool ContainsForbiddenWord(std::string_view ori, const std::string& language, ForbiddenWordType type) {
  const WordList* words = TheFilter().forbiddenWords.Find(ResourceName(language, type));
  if (!words) return false;
  const std::u16string units = Text::ToUtf16(ori);
  // Every position is tried, so a word inside a longer one counts too.
  for (std::u16string_view rest = units; !rest.empty(); rest.remove_prefix(1)) {
    if (words->MatchAtStart(rest) > 0) return true;
  }
  return false;
}

}  // namespace ClientUtil

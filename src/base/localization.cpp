/*
 * Reads text tables from CSV into a map from language to key to text, and answers lookups from it.
 * LoadCsv takes its rows from ParseCsv and makes one language of each column after the first.
 * Lookups go through Find, which tries the current language and then the fallback. Changes to the
 * texts or the language raise the shared revision.
 */
#include "base/localization.h"

#include "base/base.h"

List<List<std::string>> ParseCsv(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  List<List<std::string>> rows;
  // A row has at least one cell from the start, so Last and row[0] are valid even on empty input.
  List<std::string> row{""};
  const auto endRow = [&] {
    // A single empty cell is a blank line and is dropped; a line holding just a comma has two
    // cells and stays.
    if (row.Count() > 1 || !row[0].empty()) rows.Add(row);
    row = {""};
  };
  for (size_t at = 0; at < text.size(); ++at) {
    // A quote opens a quoted part only while the cell is empty; in a"b it is an ordinary
    // character.
    if (text[at] == '"' && row.Last().empty()) {
      const size_t opened = at;
      do {
        const size_t end = text.find('"', at + 1);
        if (end == text.npos) {
          throw FormatError(Format("unclosed quote in line {0}", 1 + std::ranges::count(text.substr(0, opened), '\n')));
        }
        // For "a""b" the first turn adds a; the second starts on the second inner quote and adds
        // it together with b, giving a"b.
        row.Last() += text.substr(at + (at == opened), end - at - (at == opened));  // a doubled quote keeps one
        at = end + 1;
      } while (at < text.size() && text[at] == '"');
      // Steps back onto the closing quote, since the for loop moves on by one.
      --at;
    } else if (text[at] == ',') {
      row.Add("");
    } else if (text[at] == '\n') {
      endRow();
    } else if (text[at] != '\r') {
      row.Last() += text[at];
    }
  }
  // Ends a last line that has no line break; after one that has, the row is blank and is dropped.
  endRow();
  return rows;
}

namespace Localization {
namespace {

constexpr std::string_view kFallback = "English";

Map<std::string, Map<std::string, std::string>> textsByLanguage;
std::string currentLanguage(kFallback);
int revision = 0;

// The pointer leads into the table and holds only until the table changes.
const std::string* Find(std::string_view key) {
  for (std::string_view language : {std::string_view(currentLanguage), kFallback}) {
    const auto* texts = textsByLanguage.Find(language);
    if (const std::string* text = texts ? texts->Find(key) : nullptr) return text;
  }
  return nullptr;
}

}  // namespace

void LoadCsv(std::string_view csv, Load mode) {
  if (!Text::IsValid(csv)) throw FormatError("a text table must be UTF-8");
  List<List<std::string>> rows = ParseCsv(csv);
  if (rows.Empty() || rows[0].Count() < 2 || !Text::EqualsIgnoreCase(rows[0][0], "KEY")) {
    throw FormatError("a text table must begin with KEY and its languages");
  }
  // Nothing is cleared until the encoding, the quotes and the header have passed, so a rejected
  // table leaves the old texts in place.
  if (mode == Load::Replace) textsByLanguage.Clear();
  const List<std::string> header = rows.RemoveAt(0);
  for (int column = 1; column < header.Count(); ++column) {
    auto& texts = textsByLanguage.GetOrAdd(header[column]);
    for (const auto& row : rows.Items()) {
      // A row too short for this column leaves the language's text as it was. Of two rows with the
      // same key, the later wins.
      if (row.HasIndex(column)) texts.Set(row[0], Text::Replace(row[column], "\\n", "\n"));
    }
  }
  ++revision;
}

void LoadFolder(const std::string& folder) {
  for (const std::string& name : File::ListFilesRecursive(folder)) {
    try {
      if (name.ends_with(".csv")) LoadCsv(File::Read(folder + "/" + name), Load::Merge);
    } catch (const FormatError& error) {
      throw FormatError(Format("{0}/{1}: {2}", folder, name, error.what()));
    }
  }
}

void Set(std::string_view key, std::string_view text) {
  textsByLanguage.GetOrAdd(currentLanguage).Set(key, std::string(text));
  ++revision;
}

void Clear() {
  textsByLanguage.Clear();
  SetLanguage(std::string(kFallback));
}

std::string Get(std::string_view key) {
  const std::string* text = Find(key);
  return text ? *text : std::string(key);
}

bool Exists(std::string_view key) { return Find(key) != nullptr; }
const std::string& Language() { return currentLanguage; }

void SetLanguage(const std::string& language) {
  currentLanguage = language;
  ++revision;
}

List<std::string> KnownLanguages() { return textsByLanguage.Keys(); }
int Revision() { return revision; }

}  // namespace Localization

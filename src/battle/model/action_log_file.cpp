/*
 * Encode turns a list of actions into one byte string, in the record layout of .NET's binary
 * serialization, and Decode reads it back. The fixed parts come from UpToCount, AfterCount and
 * ActionHead, which both sides call, so Decode demands byte for byte what Encode writes. Between
 * them stand the count and the field values, which Decode takes through Reader. Anything that
 * differs, is cut short or runs on past the end throws a FormatError. Changing a shared piece
 * therefore makes lists saved earlier unreadable.
 */
#include "battle/model/action_log_file.h"

#include "battle/model/user_action.h"

namespace {

// These values are the very bytes in the saved data, as are those of the two enums below, so they
// must not be renumbered.
enum class Record : char {
  Header = 0,
  ClassWithId = 1,
  SystemClass = 4,
  Class = 5,
  String = 6,
  Array = 7,
  Reference = 9,
  Null = 10,
  End = 11,
  Library = 12,
};
enum class MemberKind : char { Primitive = 0, String = 1, Class = 4 };
enum class Primitive : char { Boolean = 1, Int32 = 8 };

// Object ids. The actions follow on from the first, and the texts from the last action.
constexpr int kListId = 1;
constexpr int kLibraryId = 2;
constexpr int kArrayId = 3;
constexpr int kFirstActionId = 4;

constexpr std::string_view kActionClass = "UserAction";
// The smallest action after the first: 9 bytes of head, two empty texts of 1 byte each, 4 for the
// turn and 17 for the remaining fields. Decode divides by it, so a value too high would refuse
// good files.
constexpr int kLeastActionBytes = 32;
constexpr size_t kLongestText = 1024;  // Keeps a small file of back references from swelling in memory.

void Put(std::string& out, int number) {
  // Lowest byte first, always four bytes: 258 becomes 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(number >> shift);
}

// The length comes first, seven bits to a byte.
void Put(std::string& out, std::string_view text) {
  size_t length = text.size();
  // The high bit says that another length byte follows: a length of 300 is written as AC 02.
  for (; length >= 0x80; length >>= 7) out += static_cast<char>(length | 0x80);
  out += static_cast<char>(length);
  out += text;
}

// Enums and bools take one byte. Without this overload a bool would turn into an int and fill
// four.
template <class Tag>
  requires std::is_enum_v<Tag> || std::is_same_v<Tag, bool>
void Put(std::string& out, Tag tag) {
  out += static_cast<char>(tag);
}

template <class... Parts>
std::string Bytes(const Parts&... parts) {
  std::string out;
  (Put(out, parts), ...);
  return out;
}

// Writer and reader share the three pieces that hold nothing of the player's.

std::string UpToCount() {
  using enum Primitive;
  return Bytes(Record::Header, kListId, -1, 1, 0, Record::Library, kLibraryId, "Vorendal") +
         Bytes(Record::SystemClass, kListId, "ActionList", 3, "items", "count", "changes") +
         Bytes(MemberKind::Class, MemberKind::Primitive, MemberKind::Primitive, "UserAction[]", kLibraryId, Int32,
               Int32) +
         Bytes(Record::Reference, kArrayId);
}

std::string AfterCount(int count) {
  constexpr bool kSingleDimension = false;
  // The count appears here a second time, as the array's length. Decode builds this piece from the
  // count it has read, so two that disagree are refused.
  std::string out =
      Bytes(0, Record::Array, kArrayId, kSingleDimension, 1, count, MemberKind::Class, kActionClass, kLibraryId);
  for (int index = 0; index < count; ++index) out += Bytes(Record::Reference, kFirstActionId + index);
  return out;
}

std::string ActionHead(int index) {
  // Only the first action spells out the class. Each later one names its own id and points back to
  // the first.
  if (index > 0) return Bytes(Record::ClassWithId, kFirstActionId + index, kFirstActionId);
  constexpr MemberKind kText = MemberKind::String, kPlain = MemberKind::Primitive;
  using enum Primitive;
  // The order of the names is the order in which Encode writes the values and Decode reads them.
  // The last line lists types for the six plain fields only, as texts need none.
  return Bytes(Record::Class, kFirstActionId, kActionClass, 8) +
         Bytes("UserId", "turn", "Action", "Param1", "Param2", "Index", "ExtraBool", "Param3") +
         Bytes(kText, kPlain, kText, kPlain, kPlain, kPlain, kPlain, kPlain) +
         Bytes(Int32, Int32, Int32, Int32, Boolean, Int32, kLibraryId);
}

[[noreturn]] void Refuse() { throw FormatError("This is not a saved list of actions"); }

// Takes bytes off the front of a view it does not own, so the bytes must outlive the reader. Every
// read goes through Take, which refuses to run past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  size_t Left() const { return rest_.size(); }
  uint8_t ReadByte() { return static_cast<uint8_t>(Take(1)[0]); }

  void Expect(std::string_view bytes) {
    if (Take(bytes.size()) != bytes) Refuse();
  }

  int ReadInt() {
    uint32_t number = 0;
    for (int shift = 0; shift < 32; shift += 8) number |= uint32_t{ReadByte()} << shift;
    return static_cast<int>(number);
  }

  // A text is either empty, new under an id not seen before, or a reference to one already read. A
  // reused id and a reference to an unknown one are both refused.
  std::string ReadText() {
    const auto record = static_cast<Record>(ReadByte());
    if (record == Record::Null) return {};
    const int id = ReadInt();
    if (record == Record::String && !texts_.Contains(id)) {
      texts_.Set(id, std::string(Take(ReadLength())));
      if (!Text::IsValid(texts_[id])) Refuse();
    } else if (record != Record::Reference || !texts_.Contains(id)) {
      Refuse();
    }
    return texts_[id];
  }

 private:
  std::string_view Take(size_t count) {
    if (count > rest_.size()) Refuse();
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return taken;
  }

  size_t ReadLength() {
    size_t length = ReadByte();
    // Two length bytes are enough for kLongestText: AC 02 gives 44 + 256 = 300. If the second byte
    // asks for a third, its high bit alone makes the length at least 16384, which is refused.
    if (length >= 0x80) length = (length & 0x7F) | size_t{ReadByte()} << 7;
    if (length > kLongestText) Refuse();
    return length;
  }

  std::string_view rest_;
  Map<int, std::string> texts_;
};

}  // namespace

std::string ActionLogFile::Encode(const List<Ref<UserAction>>& actions) {
  const int count = actions.Count();
  Map<std::string, int> textIds;
  const auto textRecord = [&](const std::string& text) {
    // A text that occurs again is written as a reference of five bytes, so a user id repeated in
    // every action is stored once.
    if (textIds.Contains(text)) return Bytes(Record::Reference, textIds[text]);
    // With 3 actions, they hold ids 4 to 6, the first text gets 7 and the next new one 8.
    const int id = kFirstActionId + count + textIds.Count();
    textIds.Set(text, id);
    return Bytes(Record::String, id, text);
  };

  std::string out = UpToCount() + Bytes(count) + AfterCount(count);
  for (int index = 0; index < count; ++index) {
    const UserAction& action = *actions[index];
    out += ActionHead(index) + textRecord(action.UserId) + Bytes(action.GetTurn());
    out +=
        textRecord(action.Action) + Bytes(action.Param1, action.Param2, action.Index, action.ExtraBool, action.Param3);
  }
  return out + Bytes(Record::End);
}

List<Ref<UserAction>> ActionLogFile::Decode(std::string_view bytes) {
  Reader reader(bytes);
  reader.Expect(UpToCount());
  const int count = reader.ReadInt();
  // Checked before AfterCount builds its bytes, which grow with the count. Otherwise a few bytes
  // claiming a huge count could use up the memory.
  if (count < 0 || static_cast<size_t>(count) > reader.Left() / kLeastActionBytes) Refuse();
  reader.Expect(AfterCount(count));

  List<Ref<UserAction>> actions;
  for (int index = 0; index < count; ++index) {
    reader.Expect(ActionHead(index));
    const auto action = New<UserAction>();
    action->UserId = reader.ReadText();
    action->SetTurn(reader.ReadInt());
    action->Action = reader.ReadText();
    action->Param1 = reader.ReadInt();
    action->Param2 = reader.ReadInt();
    action->Index = reader.ReadInt();
    action->ExtraBool = reader.ReadByte() != 0;
    action->Param3 = reader.ReadInt();
    actions.Add(action);
  }
  reader.Expect(Bytes(Record::End));
  if (reader.Left() > 0) Refuse();
  return actions;
}

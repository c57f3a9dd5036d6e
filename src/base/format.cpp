/*
 * Turns values into text under standard or custom numeric formats and fills composite texts.
 * FormatList cuts out the braced items; FormatItem splits one into index, width and format, calls
 * FormatValue and pads the result. A finite number becomes a Decimal, which Standard (apart from
 * 'X') or Custom rounds and prints digit by digit. Rounding has to come before printing, because
 * it can add a whole digit or leave zero, which has no sign. Nothing is kept between calls.
 */
#include "base/format.h"

#include <fmt/format.h>

#include <charconv>

#include "base/base.h"

namespace {

constexpr int kWidestField = 10'000;

// A number as decimal digits: 0.digits x 10^point. Working on digits makes 1.005 round the way it reads.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros; empty for zero
  // Negative for small numbers and past the digits for round ones: 0.05 is "5" with -1, 1200 is
  // "12" with 4.
  int point = 0;

  bool IsZero() const { return digits.empty(); }
  // Positions outside the digits read as '0', so the loops below may run past either end.
  char DigitAt(int index) const { return index >= 0 && index < std::ssize(digits) ? digits[index] : '0'; }

  // Zero is reset as a whole, sign and point included, so -0.001 at two decimals prints "0.00" and
  // not "-0.00".
  void Normalise() {
    digits.erase(digits.find_last_not_of('0') + 1);
    if (IsZero()) *this = {};
  }
  // Zero keeps point 0; with the point moved to 2, Whole would print it as "00".
  void Scale(int powerOfTen) { point += IsZero() ? 0 : powerOfTen; }

  // A count of zero or less is valid. For 0.006 at two decimals, "6" with point -2 gives count 0:
  // the '6' rounds up, nothing is left to raise, and "1" with point -1 makes 0.01. A negative
  // count reads '0' and leaves zero.
  void KeepDigits(int count) {  // halves round away from zero
    if (count >= std::ssize(digits)) return;
    const bool up = DigitAt(count) >= '5';
    digits.resize(std::max(count, 0));
    if (up) {
      // Nines carry: 1.96 cut to "19" becomes "2", while 9.96 cut to "99" loses both digits and
      // becomes "1" with the point one higher, which is 10.
      digits.erase(digits.find_last_not_of('9') + 1);
      if (digits.empty()) {
        digits = "1";
        ++point;
      } else {
        ++digits.back();
      }
    }
    Normalise();
  }
  void KeepDecimals(int count) { KeepDigits(point + count); }

  // Pads with zeros on the left: 7 with three digits reads positions -2 to 0 and gives "007". With
  // leastDigits 0, a number below one gives an empty text.
  std::string Whole(int leastDigits) const {
    std::string text;
    for (int index = std::min(0, point - leastDigits); index < point; ++index) text += DigitAt(index);
    return text;
  }
  // Cuts without rounding, so the number must already be rounded to `count` decimals.
  std::string Fraction(int count) const {
    std::string text;
    for (int index = point; index < point + count; ++index) text += DigitAt(index);
    return text;
  }
};

// Needs a finite number with an exponent. One is added to it because 1.5e+02 is 0.15 x 10^3 here.
Decimal FromScientific(std::string_view text) {
  Decimal number;
  number.negative = text.starts_with('-');
  const size_t exponent = text.find('e');
  for (char symbol : text.substr(0, exponent)) {
    if (symbol >= '0' && symbol <= '9') number.digits += symbol;
  }
  number.point = Text::ParseInt(text.substr(exponent + 1)) + 1;
  number.Normalise();
  return number;
}

// Floats carry 7 significant digits and doubles 15, so that 0.1 + 0.2 reads "0.3".
int PrecisionOf(const Value& value) { return value.Kind() == ValueKind::Float ? 7 : value.IsReal() ? 15 : 19; }

Decimal ToDecimal(const Value& value, bool roundTrip = false) {
  if (!value.IsReal()) {
    // The sign is cut from the text, since negating the smallest int64_t would overflow.
    std::string digits = std::to_string(value.As<int64_t>());
    const bool negative = digits.starts_with('-');
    digits.erase(0, negative);
    Decimal number{negative, digits, static_cast<int>(digits.size())};
    number.Normalise();
    return number;
  }
  if (!roundTrip) return FromScientific(fmt::format("{:.{}e}", value.As<double>(), PrecisionOf(value) - 1));
  char text[32];
  const auto style = std::chars_format::scientific;
  // The shortest digits that read back as the same value. A float must stay a float here, or 0.1f
  // would show the extra digits of its double.
  const auto written = value.Kind() == ValueKind::Float
                           ? std::to_chars(text, std::end(text), value.As<float>(), style)
                           : std::to_chars(text, std::end(text), value.As<double>(), style);
  return FromScientific({text, written.ptr});
}

std::string Sign(const Decimal& number) { return number.negative ? "-" : ""; }

// Takes digits without a sign. Going from the right leaves the later positions valid: "1234567"
// gets a comma at 4, then at 1.
std::string Grouped(std::string whole) {
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, ",");
  return whole;
}

std::string Fixed(Decimal number, int decimals, bool grouped = false) {
  number.KeepDecimals(decimals);
  const std::string whole = number.Whole(1);
  return Sign(number) + (grouped ? Grouped(whole) : whole) + (decimals > 0 ? "." + number.Fraction(decimals) : "");
}

// The exponent is read after rounding, which can raise it: 9.96 with one decimal becomes 10, hence
// "1.0E+001" with three exponent digits. The extra one in the field width is for the exponent's
// sign.
std::string Scientific(Decimal number, int decimals, char letter, int exponentDigits) {
  number.KeepDigits(decimals + 1);
  const int exponent = number.IsZero() ? 0 : number.point - 1;
  number.Scale(-exponent);
  return fmt::format("{}{}{:+0{}}", Fixed(number, decimals), letter, exponent, exponentDigits + 1);
}

// Needs a precision of at least 1. 0.00012 has point -3 and stays plain, 0.000012 has -4 and
// becomes "1.2E-05"; 1234567 at precision 3 becomes "1.23E+06".
std::string General(Decimal number, int precision) {
  number.KeepDigits(precision);
  const int count = static_cast<int>(number.digits.size());
  if (number.point > precision || number.point < -3) return Scientific(number, count - 1, 'E', 2);
  return Fixed(number, std::max(0, count - number.point));
}

std::string Standard(const Value& value, char letter, std::optional<int> precision) {
  Decimal number = ToDecimal(value);
  switch (std::toupper(letter)) {
    case 'F': return Fixed(number, precision.value_or(2));
    case 'N': return Fixed(number, precision.value_or(2), true);
    // Scaled before rounding, so 0.125 without decimals is 12.5 and prints "13 %".
    case 'P': number.Scale(2); return Fixed(number, precision.value_or(2), true) + " %";
    case 'E': return Scientific(number, precision.value_or(6), letter, 3);
    case 'G': return General(number, precision.value_or(0) > 0 ? *precision : PrecisionOf(value));
    case 'R': return General(ToDecimal(value, true), value.IsReal() ? 17 : 19);
    case 'D':
      if (value.IsReal()) break;
      return Sign(number) + number.Whole(std::max(1, precision.value_or(1)));
    case 'X': {
      if (value.IsReal()) break;
      // Kinds other than Int64 are cut to 32 bits, so an Int32 of -1 gives eight f's, not sixteen.
      const auto bits = static_cast<uint64_t>(value.As<int64_t>()) & (value.Kind() == ValueKind::Int64 ? ~0ull : ~0u);
      const std::string text = fmt::format("{:0{}x}", bits, std::max(1, precision.value_or(1)));
      return letter == 'X' ? Text::ToUpper(text) : text;
    }
  }
  throw FormatError(fmt::format("\"{}\" is not a format for {}", letter, value.ToString()));
}

// One of the ";"-separated sections of a custom format.
struct Section {
  struct Token {
    char symbol;
    bool literal;
  };
  std::vector<Token> tokens;  // digit places, the first ".", and literal text
  int wholePlaces = 0;
  // Counts from the first '0' on, later '#' places included: "0##" prints at least three digits.
  int leastWhole = 0;
  int fractionPlaces = 0;
  int leastFraction = 0;
  int powerOfTen = 0;
  bool grouped = false;

  Decimal Fit(Decimal number) const {
    number.Scale(powerOfTen);
    number.KeepDecimals(fractionPlaces);
    return number;
  }

  // Leaves the sign to Custom. The number must have gone through Fit of a section, or the fraction
  // would be cut unrounded.
  std::string Print(const Decimal& number) const {
    const std::string whole = number.Whole(leastWhole);
    std::string fraction = number.Fraction(fractionPlaces);
    // Drops trailing zeros, but not those that a '0' place demands.
    fraction.resize(std::max<size_t>(leastFraction, fraction.find_last_not_of('0') + 1));

    std::string text;
    int unprinted = static_cast<int>(whole.size());
    // Prints whole digits until `remaining` are left, so the first place also takes the digits
    // that have no place of their own: 1234 in "0-00" gives "12", "-", "3", "4". A comma follows
    // when the digits still to come are a multiple of three.
    const auto printWholeDownTo = [&](int remaining) {
      while (unprinted > remaining) {
        text += whole[whole.size() - unprinted--];
        if (grouped && unprinted > 0 && unprinted % 3 == 0) text += ',';
      }
    };
    int placesLeft = wholePlaces;
    size_t fractionAt = 0;
    for (const auto [symbol, literal] : tokens) {
      if (literal) {
        text += symbol;
      } else if (symbol == '.') {
        // Without whole places the digits are still due here: 12.5 in ".00" prints "12.50".
        printWholeDownTo(0);
        if (!fraction.empty()) text += '.';
      } else if (placesLeft > 0) {
        printWholeDownTo(--placesLeft);
      } else if (fractionAt < fraction.size()) {
        text += fraction[fractionAt++];
      }
    }
    return text;
  }
};

std::vector<Section> ParseSections(std::string_view format) {
  std::vector<Section> sections(1);
  bool inFraction = false;
  int commas = 0;  // since the last whole place: they group if another follows, else each divides by 1000
  // For "0,," this takes 6 from the power, so 5000000 prints "5".
  const auto endWholePart = [&] { sections.back().powerOfTen -= 3 * std::exchange(commas, 0); };
  for (size_t at = 0; at < format.size(); ++at) {
    // Fetched anew for each symbol, because emplace_back may move the sections.
    Section& section = sections.back();
    const char symbol = format[at];
    if (symbol == '0' || symbol == '#') {
      if (inFraction) {
        ++section.fractionPlaces;
        if (symbol == '0') section.leastFraction = section.fractionPlaces;
      } else {
        ++section.wholePlaces;
        if (symbol == '0' || section.leastWhole > 0) ++section.leastWhole;
        section.grouped |= std::exchange(commas, 0) > 0;
      }
      section.tokens.push_back({symbol, false});
    } else if (symbol == '.') {
      endWholePart();
      if (!std::exchange(inFraction, true)) section.tokens.push_back({symbol, false});
    } else if (symbol == ',') {
      commas += !inFraction && section.wholePlaces > 0;
    } else if (symbol == ';') {
      endWholePart();
      inFraction = false;
      sections.emplace_back();
    } else if (symbol == '\\') {
      if (++at < format.size()) section.tokens.push_back({format[at], true});
    } else if (symbol == '\'' || symbol == '"') {
      while (++at < format.size() && format[at] != symbol) section.tokens.push_back({format[at], true});
    } else {
      if (symbol == '%') section.powerOfTen += 2;
      section.tokens.push_back({symbol, true});
    }
  }
  endWholePart();
  return sections;
}

// The sections are for positive, negative and zero. A missing or empty one falls back to the first, and a number
// that rounds to zero counts as zero.
std::string Custom(const Decimal& number, std::string_view format) {
  const std::vector<Section> sections = ParseSections(format);
  const auto pick = [&](size_t index) {
    return index < sections.size() && !sections[index].tokens.empty() ? index : 0;
  };
  // The section is chosen by the sign before rounding, then again if rounding gives zero: -0.4 in
  // "+#;-#;0" is fitted by the second and printed by the third as "0".
  const size_t index = pick(number.negative ? 1 : 0);
  const Decimal fitted = sections[index].Fit(number);
  if (fitted.IsZero()) return sections[pick(2)].Print(fitted);
  // A negative section supplies its own sign; only the fallback to the first gets a "-" in front.
  return (index == 0 ? Sign(fitted) : "") + sections[index].Print(fitted);
}

std::string FormatNumber(const Value& value, std::string_view format) {
  if (const double real = value.As<double>(); !std::isfinite(real)) {
    return std::isnan(real) ? "NaN" : real > 0 ? "Infinity" : "-Infinity";
  }
  // One letter and at most two digits; longer or mixed texts are custom. The format must not be
  // empty, which FormatValue ensures.
  const bool standard = format.size() <= 3 && std::isalpha(static_cast<unsigned char>(format[0])) &&
                        format.find_first_not_of("0123456789", 1) == format.npos;
  return standard ? Standard(value, format[0], Text::TryParseInt(format.substr(1))) : Custom(ToDecimal(value), format);
}

std::string FormatItem(std::string_view item, std::span<const Value> arguments) {
  const size_t colon = std::min(item.find(':'), item.size());
  // Limited to the colon, so the comma in "{0:#,##0}" belongs to the format and not to a width.
  const size_t comma = std::min(item.find(','), colon);
  const int index = Text::ParseInt(item.substr(0, comma));
  const int width = comma < colon ? Text::ParseInt(item.substr(comma + 1, colon - comma - 1)) : 0;
  if (index < 0 || index >= std::ssize(arguments)) throw FormatError(fmt::format("there is no argument {}", index));
  if (width < -kWidestField || width > kWidestField) throw FormatError("the field is too wide");

  std::string text = FormatValue(arguments[index], item.substr(std::min(colon + 1, item.size())));
  if (width == 0) return text;
  // A positive width pads on the left, a negative one on the right; longer text is not cut.
  return text.insert(width > 0 ? 0 : text.size(), std::max(0, std::abs(width) - Text::Utf16Length(text)), ' ');
}

}  // namespace

std::string FormatValue(const Value& value, std::string_view format) {
  if (format.empty()) return value.ToString();
  if (value.IsDate()) return value.As<DateTime>().ToString(format);
  if (value.IsEnum() && Text::EqualsIgnoreCase(format, "D")) return std::to_string(value.As<int64_t>());
  return value.IsNumber() ? FormatNumber(value, format) : value.ToString();
}

std::string FormatList(std::string_view format, std::span<const Value> arguments) {
  std::string text;
  // Declared outside the try so that the handler can report it; during an item it still points at
  // the opening brace.
  size_t at = 0;
  try {
    for (; at < format.size(); ++at) {
      const char symbol = format[at];
      if (symbol != '{' && symbol != '}') {
        text += symbol;
      } else if (at + 1 < format.size() && format[at + 1] == symbol) {
        text += format[at++];
      } else {
        const size_t end = format.find_first_of("{}", at + 1);
        if (symbol == '}' || end == format.npos || format[end] == '{') throw FormatError("unmatched brace");
        text += FormatItem(format.substr(at + 1, end - at - 1), arguments);
        at = end;
      }
    }
  } catch (const FormatError& error) {
    throw FormatError(fmt::format("{} at byte {} of the format \"{}\"", error.what(), at, format));
  }
  return text;
}

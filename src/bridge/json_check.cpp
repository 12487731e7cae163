/*
 * Walks a JSON text once by recursive descent and answers true only when grammar, nesting and
 * number size all pass. value() picks a rule by the first byte, and object() and array() call it
 * back for what they hold. The rules share a cursor that only moves forward and a count of open
 * containers. A false from one rule ends the whole check and leaves both where they stood, so a
 * Checker serves for a single whole_text() call.
 */
#include "bridge/json_check.h"

#include <cstddef>

#include "bridge/json_text.h"

namespace veltrane {

namespace {

// A number below 10^308 is finite as a double, so the reader never finds it overflowing.
constexpr long kLargestSafeDecimalExponent = 308;

// The reader's grammar, byte for byte: its whitespace, literals, numbers, strings (escapes,
// surrogate pairs, UTF-8 as RFC 3629 bounds it, no control characters) and nothing after the
// value. Anything it is unsure of answers false.
class Checker {
 public:
  // Bytes are read as unsigned so that range tests such as `c < 0x20` and `lead >= 0xC2` hold for
  // bytes of 0x80 and above, even where plain char is signed.
  explicit Checker(std::string_view text)
      : m_at(reinterpret_cast<const unsigned char*>(text.data())), m_end(m_at + text.size()) {}

  bool whole_text() {
    if (m_at != m_end && *m_at == 0xEF) return false;  // a byte-order mark, which the reader skips
    if (!value()) return false;
    // value() stops right after the value, so trailing space has to go before the end test: "1 "
    // passes, "1 2" does not.
    skip_space();
    return m_at == m_end;
  }

 private:
  bool at(unsigned char c) const { return m_at != m_end && *m_at == c; }

  void skip_space() {
    while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r')) ++m_at;
  }

  bool value() {
    skip_space();
    if (m_at == m_end) return false;
    switch (*m_at) {
      case '{':
        return object();
      case '[':
        return array();
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  bool literal(std::string_view word) {
    // The length is tested first because the comparison below reads word.size() bytes. What
    // follows the word is left to the caller: in "truex" the x fails there, being no comma, closer
    // or end.
    if (static_cast<std::size_t>(m_end - m_at) < word.size()) return false;
    if (std::string_view(reinterpret_cast<const char*>(m_at), word.size()) != word) return false;
    m_at += word.size();
    return true;
  }

  bool object() {
    // Counted before anything inside is read, which also bounds the recursion through value(): the
    // container at level 128 is entered, the one at 129 gives false.
    if (++m_depth > kMaxJsonDepth) return false;
    ++m_at;
    skip_space();
    if (at('}')) return close();
    for (;;) {
      skip_space();
      if (!at('"') || !string()) return false;
      skip_space();
      if (!at(':')) return false;
      ++m_at;
      if (!value()) return false;
      skip_space();
      if (at('}')) return close();
      if (!at(',')) return false;
      // The next round demands a quote, so a trailing comma as in `{"a":1,}` fails.
      ++m_at;
    }
  }

  bool array() {
    if (++m_depth > kMaxJsonDepth) return false;
    ++m_at;
    skip_space();
    if (at(']')) return close();
    for (;;) {
      // After a comma a value is required: in `[1,]` number() meets the bracket, finds no digit
      // and fails.
      if (!value()) return false;
      skip_space();
      if (at(']')) return close();
      if (!at(',')) return false;
      ++m_at;
    }
  }

  bool close() {
    ++m_at;
    --m_depth;
    return true;
  }

  bool digits(long& count) {
    const unsigned char* start = m_at;
    while (m_at != m_end && *m_at >= '0' && *m_at <= '9') ++m_at;
    count = m_at - start;
    return count > 0;
  }

  bool number() {
    if (at('-')) ++m_at;
    long integer_digits = 0;
    if (at('0')) {
      ++m_at;
      // A leading zero stands alone. In "01" the number ends after the 0, and the caller refuses
      // the 1 left over.
      integer_digits = 1;
    } else if (!digits(integer_digits)) {
      return false;
    }
    if (at('.')) {
      ++m_at;
      long fraction_digits = 0;
      if (!digits(fraction_digits)) return false;
    }
    long exponent = 0;
    if (at('e') || at('E')) {
      ++m_at;
      bool negative = at('-');
      if (negative || at('+')) ++m_at;
      if (m_at == m_end || *m_at < '0' || *m_at > '9') return false;
      // Every digit is consumed, but the exponent stops growing once it passes 308, so it never
      // exceeds 3089 and a long run of digits cannot overflow it.
      for (; m_at != m_end && *m_at >= '0' && *m_at <= '9'; ++m_at)
        if (exponent <= kLargestSafeDecimalExponent) exponent = exponent * 10 + (*m_at - '0');
      if (negative) exponent = -exponent;
    }
    // With d integer digits and exponent e the number is below 10^(d+e). 1e307 gives 1 + 307 = 308
    // and passes; 1e308 gives 309 and is left to the reader, though a double can hold it.
    return integer_digits + exponent <= kLargestSafeDecimalExponent;
  }

  // At the opening quote; leaves m_at after the closing one.
  bool string() {
    ++m_at;
    while (m_at != m_end) {
      unsigned char c = *m_at;
      if (c == '"') {
        ++m_at;
        return true;
      }
      if (c == '\\') {
        // escape() also consumes the escaped character, so the quote in `\"` does not end the
        // string.
        if (!escape()) return false;
      } else if (c < 0x20) {
        return false;
      } else if (c < 0x80) {
        ++m_at;
      } else if (!utf8_sequence()) {
        return false;
      }
    }
    return false;
  }

  bool hex4(unsigned& code) {
    if (m_end - m_at < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i, ++m_at) {
      unsigned char c = *m_at;
      unsigned digit = c >= '0' && c <= '9'   ? c - '0'
                       : c >= 'a' && c <= 'f' ? c - 'a' + 10
                       : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : 16;
      if (digit == 16) return false;
      code = code * 16 + digit;
    }
    return true;
  }

  // At a backslash.
  bool escape() {
    ++m_at;
    if (m_at == m_end) return false;
    unsigned char c = *m_at++;
    if (c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't')
      return true;
    if (c != 'u') return false;
    unsigned code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return false;
    if (code < 0xD800 || code > 0xDBFF) return true;
    // A high surrogate must be followed by the escape of a low one.
    if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') return false;
    m_at += 2;
    return hex4(code) && code >= 0xDC00 && code <= 0xDFFF;
  }

  // At a byte of 0x80 or above: one well-formed sequence of two to four bytes.
  bool utf8_sequence() {
    unsigned char lead = *m_at;
    // Bounds for the second byte only. They narrow after four leads: E0 and F0 to shut out
    // overlong forms, ED to shut out surrogates, F4 to stay within U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    std::size_t tail = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      tail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      tail = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      tail = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The remaining length includes the lead byte, so it must exceed `tail` before the bytes after
    // it are read.
    if (static_cast<std::size_t>(m_end - m_at) <= tail) return false;
    if (m_at[1] < low || m_at[1] > high) return false;
    for (std::size_t i = 2; i <= tail; ++i)
      if (m_at[i] < 0x80 || m_at[i] > 0xBF) return false;
    m_at += tail + 1;
    return true;
  }

  const unsigned char* m_at;
  const unsigned char* m_end;
  std::size_t m_depth = 0;
};

}  // namespace

bool surely_valid_json(std::string_view text) {
  return Checker(text).whole_text();
}

}  // namespace veltrane

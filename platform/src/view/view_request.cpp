// Request decoding and JSON text helpers of the web server (see view_request.hpp).
#include "view/view_request.hpp"
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include "zr/sim/view.h"

namespace zr::view {
namespace {

// Breaks a raw request into registry, method and arguments, and converts text for the answers.
// decodeRequest checks verb, lengths and path first, then decodes the names, and lets parsePairs
// add the query's and the body's pairs to one list. formOfJsonBody reads a flat JSON object and
// writes it as form text that parsePairs can read back. The helpers share no state and report bad
// input by their return value; the JSON readers move the caller's index forward as they consume
// text. argumentValue picks a type only when a value is asked for.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// URL decoding of [b, e); '+' is a space only in query and body (`plus`). False on a bad escape.
bool decode(const char* b, const char* e, bool plus, std::string& out) {
  out.clear();
  for (const char* p = b; p < e; ++p) {
    if (*p == '%') {
      // The count includes the '%' itself, so a cut escape such as "%4" at the end is refused and
      // nothing behind e is read.
      if (e - p < 3) return false;
      int h = hexDigit(p[1]), l = hexDigit(p[2]);
      if (h < 0 || l < 0) return false;
      // "%2F" gives 2 * 16 + 15 = 47, which is '/'. The loop's own ++p takes the third character
      // of the escape.
      out += static_cast<char>(h * 16 + l);
      p += 2;
    } else if (*p == '+' && plus) {
      out += ' ';
    } else {
      out += *p;
    }
  }
  return true;
}

// Appends without clearing, so it can run for the query and then the body. Empty pieces and pieces
// with an empty name are dropped, and a piece without '=' gets an empty value: "a=1&&b&=2" yields
// a="1" and b="". After a false return the pairs read so far stay in args.
bool parsePairs(const char* b, const char* e, std::vector<Argument>& args) {
  while (b < e) {
    const char* amp = static_cast<const char*>(std::memchr(b, '&', static_cast<size_t>(e - b)));
    const char* end = amp != nullptr ? amp : e;
    if (end > b) {
      const char* eq = static_cast<const char*>(std::memchr(b, '=', static_cast<size_t>(end - b)));
      Argument a;
      if (!decode(b, eq != nullptr ? eq : end, true, a.name)) return false;
      if (eq != nullptr && !decode(eq + 1, end, true, a.value)) return false;
      if (!a.name.empty()) args.push_back(std::move(a));
    }
    // Steps over the '&' only where there was one; otherwise b lands on e and the loop ends.
    b = end + (amp != nullptr ? 1 : 0);
  }
  return true;
}

bool allDigits(const std::string& s, size_t from) {
  // Nothing behind `from` is not a number, so an empty value and a lone sign both stay text.
  if (s.size() <= from) return false;
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Length of the valid UTF-8 sequence at p (0 when invalid).
size_t utf8Length(const unsigned char* p, size_t left) {
  unsigned char c = p[0];
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only start an overlong form of an ASCII
  // character.
  if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
  else return 0;
  // Has to come before the loop, or a sequence cut off at the end of the text would be read past
  // it.
  if (left < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // Refuses overlong forms, surrogates and values above U+10FFFF. E0 80 AF, for example, decodes
  // to 0x2F, which is below 0x800 and belongs in one byte.
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return n;
}

}  // namespace

// Runs from the cheap checks to the decoding and stops at the first problem. With a status other
// than 200, `out` may be partly filled and must not be used.
uint32_t decodeRequest(const char* verb, const char* target, const char* body, Request& out, const char*& problem) {
  problem = "";
  if (verb == nullptr || target == nullptr) {
    problem = "malformed request";
    return 400;
  }
  if (std::strcmp(verb, "GET") == 0) out.post = false;
  else if (std::strcmp(verb, "POST") == 0) out.post = true;
  else {
    problem = "verb not allowed";
    return 405;
  }
  size_t targetLength = std::strlen(target);
  size_t bodyLength = body != nullptr ? std::strlen(body) : 0;
  if (targetLength > ZR_VIEW_MAX_REQUEST || bodyLength > ZR_VIEW_MAX_REQUEST) {
    problem = "request too long";
    return 400;
  }
  const char* end = target + targetLength;
  const char* query = static_cast<const char*>(std::memchr(target, '?', targetLength));
  const char* pathEnd = query != nullptr ? query : end;
  static const char kPrefix[] = "/view/";
  const size_t prefixLength = sizeof kPrefix - 1;
  // The path must be longer than the prefix, not counting the query: "/view/?a=1" has a path of
  // exactly 6 characters and gets 404.
  if (static_cast<size_t>(pathEnd - target) <= prefixLength || std::strncmp(target, kPrefix, prefixLength) != 0) {
    problem = "no such path";
    return 404;
  }
  const char* reg = target + prefixLength;
  const char* slash = static_cast<const char*>(std::memchr(reg, '/', static_cast<size_t>(pathEnd - reg)));
  // Demands exactly two non-empty segments: "/view/Line1/GetAlarmList" passes, while "/view//x",
  // "/view/x/" and "/view/a/b/c" do not.
  if (slash == nullptr || slash == reg || slash + 1 == pathEnd ||
      std::memchr(slash + 1, '/', static_cast<size_t>(pathEnd - slash - 1)) != nullptr) {
    problem = "no such path";
    return 404;
  }
  // The path is split before it is decoded, so an escaped "%2F" becomes part of a name and never a
  // separator.
  if (!decode(reg, slash, false, out.registry) || !decode(slash + 1, pathEnd, false, out.method)) {
    problem = "malformed request";
    return 400;
  }
  if (out.registry.find('\0') != std::string::npos || out.method.find('\0') != std::string::npos) {
    problem = "no such path";
    return 404;
  }
  // parsePairs only appends, so a reused Request would otherwise keep its old arguments.
  out.args.clear();
  if ((query != nullptr && !parsePairs(query + 1, end, out.args)) ||
      (body != nullptr && !parsePairs(body, body + bodyLength, out.args))) {
    problem = "malformed request";
    return 400;
  }
  return 200;
}

namespace {

void skipBlanks(const std::string& s, size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
}

// The caller must pass a code point that is no surrogate and at most 0x10FFFF; jsonString sees to
// that. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads without moving the caller's position. v may hold a partial number after a false return.
bool hex4(const std::string& s, size_t at, uint32_t& v) {
  if (at + 4 > s.size()) return false;
  v = 0;
  for (size_t k = 0; k < 4; ++k) {
    const int d = hexDigit(s[at + k]);
    if (d < 0) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

// A JSON string at s[i] (the opening quote), decoded; i behind the closing quote.
bool jsonString(const std::string& s, size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  for (++i; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"') {
      ++i;
      return true;
    }
    if (c < 0x20) return false;
    if (c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        uint32_t cp = 0;
        if (!hex4(s, i + 1, cp)) return false;
        // Leaves i on the last hex digit; the loop's ++i then moves behind it.
        i += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          uint32_t low = 0;
          if (i + 2 >= s.size() || s[i + 1] != '\\' || s[i + 2] != 'u' || !hex4(s, i + 3, low) || low < 0xDC00 ||
              low > 0xDFFF)
            return false;
          // Joins a surrogate pair: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          // The 6 added below covers the second escape's backslash, 'u' and four digits.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          i += 6;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          return false;
        }
        appendUtf8(out, cp);
        break;
      }
      default: return false;
    }
  }
  return false;
}

// A JSON number at s[i] as its text; i behind it.
bool jsonNumber(const std::string& s, size_t& i, std::string& out) {
  const size_t from = i;
  if (i < s.size() && s[i] == '-') ++i;
  const size_t digits = i;
  // s[i - 1] is in range because the object's '{' stands before any value. The text is kept
  // unconverted, so "1e3" later counts as text in argumentValue.
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == 'e' || s[i] == 'E' ||
                          ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
    ++i;
  if (i == digits || s[digits] < '0' || s[digits] > '9') return false;
  out.assign(s, from, i - from);
  return true;
}

// Escapes everything but the unreserved characters, so a '&', '=', '+' or '%' inside a name or
// value survives parsePairs. A space becomes "%20".
void appendEncoded(std::string& out, const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

}  // namespace

// {"ins": 5, "t": "a b"} becomes "ins=5&t=a%20b". Nested objects, arrays, true, false and null are
// refused. `form` may hold the members read so far after a false return.
bool formOfJsonBody(const std::string& json, std::string& form) {
  form.clear();
  size_t i = 0;
  skipBlanks(json, i);
  if (i >= json.size() || json[i] != '{') return false;
  ++i;
  skipBlanks(json, i);
  bool first = true;
  if (i < json.size() && json[i] == '}') {
    ++i;
  } else {
    for (;;) {
      std::string name, value;
      skipBlanks(json, i);
      if (!jsonString(json, i, name)) return false;
      skipBlanks(json, i);
      if (i >= json.size() || json[i] != ':') return false;
      ++i;
      skipBlanks(json, i);
      if (i < json.size() && json[i] == '"') {
        if (!jsonString(json, i, value)) return false;
      } else if (!jsonNumber(json, i, value)) {
        return false;
      }
      if (!first) form += '&';
      first = false;
      appendEncoded(form, name);
      form += '=';
      appendEncoded(form, value);
      skipBlanks(json, i);
      if (i < json.size() && json[i] == ',') {
        ++i;
        // After a comma another member must follow, so a trailing comma fails at the next
        // jsonString.
        continue;
      }
      if (i < json.size() && json[i] == '}') {
        ++i;
        break;
      }
      return false;
    }
  }
  skipBlanks(json, i);
  return i == json.size();
}

kest::View::Value argumentValue(const Argument& a) {
  const std::string& s = a.value;
  // Ten digits always fit the 64-bit conversion. "4294967295" becomes unsigned; "4294967296"
  // passes the length test, fails the range test and ends as text.
  if (allDigits(s, 0) && s.size() <= 10) {
    unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (v <= 0xFFFFFFFFull) return kest::View::Value::fromUnsigned(static_cast<uint32_t>(v));
  } else if ((s[0] == '+' || s[0] == '-') && allDigits(s, 1) && s.size() <= 11) {
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v >= -2147483648LL && v <= 2147483647LL) return kest::View::Value::fromSigned(static_cast<int32_t>(v));
  }
  return kest::View::Value::fromText(s.data(), static_cast<uint32_t>(s.size()));
}

void appendJsonString(std::string& out, const char* text, uint32_t length) {
  out += '"';
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (text != nullptr && i < length) {
    unsigned char c = p[i];
    char esc[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else if (c >= 0x80) {
      size_t n = utf8Length(p + i, length - i);
      if (n == 0) {
        out += "\\ufffd";
        ++i;
        continue;
      }
      out.append(text + i, n);
      i += n;
      continue;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

std::string isoTime(uint32_t seconds, uint32_t nanoseconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  char buf[80];
  // Milliseconds are cut, not rounded, and whole seconds in `nanoseconds` are dropped without a
  // carry: 1500000000 prints .500 and leaves the seconds as they are.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03uZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, (nanoseconds % 1000000000u) / 1000000u);
  return buf;
}

}  // namespace zr::view

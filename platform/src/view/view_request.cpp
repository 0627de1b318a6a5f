// Request decoding and JSON text helpers of the web server (see view_request.hpp).
#include "view/view_request.hpp"
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include "zr/sim/view.h"

namespace zr::view {
namespace {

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
      if (e - p < 3) return false;
      int h = hexDigit(p[1]), l = hexDigit(p[2]);
      if (h < 0 || l < 0) return false;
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
    b = end + (amp != nullptr ? 1 : 0);
  }
  return true;
}

bool allDigits(const std::string& s, size_t from) {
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
  if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
  else return 0;
  if (left < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return n;
}

}  // namespace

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
  if (static_cast<size_t>(pathEnd - target) <= prefixLength || std::strncmp(target, kPrefix, prefixLength) != 0) {
    problem = "no such path";
    return 404;
  }
  const char* reg = target + prefixLength;
  const char* slash = static_cast<const char*>(std::memchr(reg, '/', static_cast<size_t>(pathEnd - reg)));
  if (slash == nullptr || slash == reg || slash + 1 == pathEnd ||
      std::memchr(slash + 1, '/', static_cast<size_t>(pathEnd - slash - 1)) != nullptr) {
    problem = "no such path";
    return 404;
  }
  if (!decode(reg, slash, false, out.registry) || !decode(slash + 1, pathEnd, false, out.method)) {
    problem = "malformed request";
    return 400;
  }
  if (out.registry.find('\0') != std::string::npos || out.method.find('\0') != std::string::npos) {
    problem = "no such path";
    return 404;
  }
  out.args.clear();
  if ((query != nullptr && !parsePairs(query + 1, end, out.args)) ||
      (body != nullptr && !parsePairs(body, body + bodyLength, out.args))) {
    problem = "malformed request";
    return 400;
  }
  return 200;
}

kest::View::Value argumentValue(const Argument& a) {
  const std::string& s = a.value;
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
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03uZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, (nanoseconds % 1000000000u) / 1000000u);
  return buf;
}

}  // namespace zr::view

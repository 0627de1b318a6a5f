// Decoding of one web-server request (verb, target, form body) into registry, method
// and arguments, the type rule of an argument's value, and the JSON text helpers the
// answers are written with. The wire format is described in zr/sim/view.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "kest/platform/IViewService.hpp"

namespace zr::view {

struct Argument {
  std::string name;
  std::string value;
};

struct Request {
  bool post = false;
  std::string registry;
  std::string method;
  std::vector<Argument> args;  // query's first, then the body's
};

// 200 and `out` filled, or the HTTP status (400, 404, 405) with `problem` its reason.
uint32_t decodeRequest(const char* verb, const char* target, const char* body, Request& out, const char*& problem);

// The form text ("name=value&...", URL-encoded) of a JSON body that is one object whose
// members are strings or numbers; false when it is not such an object. The loopback
// listener takes set requests as JSON and hands them on in the form the decoding reads.
bool formOfJsonBody(const std::string& json, std::string& form);

// Decimal digits: type 3; a sign and digits: type 2; anything else or out of range: type 6
// (pointing into `a.value`).
kest::View::Value argumentValue(const Argument& a);

// Appends the text as a JSON string: quotes, backslash and control characters escaped,
// '<', '>' and '&' as \u escapes so an answer never reads as markup, bytes that are not
// UTF-8 as U+FFFD.
void appendJsonString(std::string& out, const char* text, uint32_t length);

// "YYYY-MM-DDThh:mm:ss.mmmZ" of seconds since 1970 (UTC) and nanoseconds.
std::string isoTime(uint32_t seconds, uint32_t nanoseconds);

// Runs one request and writes its whole answer into `out` (the method runs once, so an
// answer is never cut nor a set method repeated); returns the HTTP status. answerOnce
// answers the host running out of memory with 500 and an error answer.
uint32_t answer(const char* verb, const char* target, const char* body, std::string& out);
uint32_t answerOnce(const char* verb, const char* target, const char* body, std::string& out);

}  // namespace zr::view

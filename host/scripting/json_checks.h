// Checks of JSON text that a user hands the command (action files, models),
// made before or while it is parsed: how deep its lists and objects nest,
// and whether an object names a key twice. A deep text would otherwise
// cost memory and time with every level (and a stack overflow where it is
// walked recursively), and a key given twice would silently lose a value.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Far deeper than any action file (objects nest at most 32 deep, two levels
// each) or model, far below what a recursive walk of the value can take.
constexpr int kMaxJsonNesting = 256;

// The offset of the first '[' or '{' that opens a level deeper than
// `maxDepth` (outside strings), or npos when there is none. Reads the text
// once, holding no more than a counter.
inline size_t FirstTooDeepBracket(const char* text, size_t size, int maxDepth = kMaxJsonNesting) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string::npos;
}

// Thrown by the parser callback of KeysOnce, carrying the key.
struct DuplicateJsonKey {
  std::string key;
};

// A parser callback that throws DuplicateJsonKey for the second use of a
// key in one object: json::parse(text, KeysOnce<json>()).
template <typename Json>
typename Json::parser_callback_t KeysOnce() {
  auto open = std::make_shared<std::vector<std::set<std::string>>>();
  return [open](int, typename Json::parse_event_t event, Json& parsed) {
    using Event = typename Json::parse_event_t;
    if (event == Event::object_start) {
      open->emplace_back();
    } else if (event == Event::object_end) {
      if (!open->empty()) open->pop_back();
    } else if (event == Event::key && !open->empty()) {
      const std::string& key = parsed.template get_ref<const std::string&>();
      if (!open->back().insert(key).second) throw DuplicateJsonKey{key};
    }
    return true;
  };
}

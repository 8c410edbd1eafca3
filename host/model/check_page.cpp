/*
 * Builds a self-contained HTML page that shows a binary glTF model, and reads from such a model
 * the facts the page states. ReadModelFacts checks the file's header and first chunk before it
 * parses the JSON text there. BuildCheckPage joins the facts, the model as base64 and the viewer
 * script into one string, escaping text by the place it takes in the page. ReadModelFacts does not
 * set modelName; that is left to the caller, before the page is built.
 */
#include "host/model/check_page.h"

#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "host/scripting/json_checks.h"

namespace {

// The caller must make sure that at + 3 lies inside `bytes`. The cast to uint8_t comes first
// because a signed char of 0xFF would widen to 0xFFFFFFFF and overwrite the higher bytes.
uint32_t ReadLittle32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4 + bytes.size() / 57 + 1);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                       uint8_t(bytes[i + 2]);
    text += kDigits[n >> 18];
    text += kDigits[(n >> 12) & 63];
    text += kDigits[(n >> 6) & 63];
    text += kDigits[n & 63];
    // 19 groups of 3 bytes are 57 bytes and give 19 * 4 = 76 characters, which is why the reserve
    // above adds one line break per 57 bytes.
    if ((i / 3 + 1) % 19 == 0) text += '\n';  // lines of 76 characters
  }
  if (i < bytes.size()) {
    // One or two bytes are left here. A single 0x4D gives n = 0x4D0000, digits 19 and 16, and so
    // "TQ=="; with two bytes the third place holds a digit as well.
    uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    text += kDigits[n >> 18];
    text += kDigits[(n >> 12) & 63];
    text += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Text inside a <script> element must not close it early.
std::string ForScriptElement(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // In JSON and in a script's string literals "\/" means the same as "/", so such a string keeps
    // its value. The extra step of `i` passes the slash, which has been written already.
    if (text[i] == '<' && text.compare(i + 1, 7, "/script") == 0) {
      out += "<\\/";
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace

bool ReadModelFacts(const std::string& glb, CheckPageFacts* facts, std::string* error) {
  // Header: magic, version, length; then the JSON chunk: length, type, text.
  if (glb.size() < 20 || glb.compare(0, 4, "glTF") != 0 || ReadLittle32(glb, 4) != 2) {
    *error = "not a binary glTF 2.0 model (.glb)";
    return false;
  }
  const uint32_t total = ReadLittle32(glb, 8);
  const uint32_t jsonLength = ReadLittle32(glb, 12);
  if (total > glb.size() || ReadLittle32(glb, 16) != 0x4E4F534Au || jsonLength > total - 20) {
    *error = "the model is damaged: its first chunk is not its JSON text";
    return false;
  }
  if (FirstTooDeepBracket(glb.data() + 20, jsonLength) != std::string::npos) {
    *error = "the model is damaged: its JSON text nests deeper than " + std::to_string(kMaxJsonNesting) +
             " levels";
    return false;
  }
  // With exceptions turned off, broken text comes back as a discarded value. The object test below
  // matters too, since value() throws on anything but an object.
  const nlohmann::json json = nlohmann::json::parse(glb.begin() + 20, glb.begin() + 20 + jsonLength,
                                                    nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    *error = "the model is damaged: its JSON text does not parse";
    return false;
  }
  // A missing record yields an empty object, which sets the facts below to empty, 0 and false; a
  // record of another type leaves them as the caller had them.
  const nlohmann::json about = json.value("/asset/extras/orbisfold"_json_pointer, nlohmann::json::object());
  if (about.is_object()) {
    facts->textureName = about.value("texture", "");
    facts->width = about.value("width", 0);
    facts->height = about.value("height", 0);
    facts->bakeType = about.value("bakeType", "");
    facts->taperRatio = about.value("taperRatio", 0);
    facts->wholeSphere = about.value("wholeSphere", false);
  }
  if (facts->textureName.empty() && json.contains("images") && json["images"].is_array() &&
      !json["images"].empty() && json["images"][0].is_object())
    facts->textureName = json["images"][0].value("name", "");
  return true;
}

std::string BuildCheckPage(const std::string& glb, const CheckPageFacts& facts, const char* script) {
  nlohmann::json info = {{"model", facts.modelName}, {"texture", facts.textureName},
                         {"width", facts.width}, {"height", facts.height}, {"bakeType", facts.bakeType},
                         {"taperRatio", facts.taperRatio}, {"wholeSphere", facts.wholeSphere}};
  std::string label = facts.textureName.empty() ? facts.modelName : facts.textureName;
  // A globe texture map.png of 800 by 400 is labelled "map.png — 800 × 400 px, globe". The escapes
  // are the UTF-8 bytes of the dash and the cross, matching the page's charset.
  if (facts.width > 0 && facts.height > 0)
    label += " \xE2\x80\x94 " + std::to_string(facts.width) + " \xC3\x97 " + std::to_string(facts.height) + " px";
  if (!facts.bakeType.empty()) label += ", " + facts.bakeType;

  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>" + EscapeHtml(label) + "</title>\n";
  page +=
      "<style>\n"
      "html, body { margin: 0; height: 100%; overflow: hidden; background: #303030; }\n"
      "#orbisfold-canvas { display: block; width: 100vw; height: 100vh; }\n"
      "#orbisfold-bar { position: absolute; top: 8px; left: 8px; display: flex; gap: 6px;\n"
      "  align-items: center; font: 13px sans-serif; color: #eee; }\n"
      "#orbisfold-bar button { font: inherit; padding: 3px 10px; border: 1px solid #777;\n"
      "  border-radius: 3px; background: #444; color: #eee; cursor: pointer; }\n"
      "#orbisfold-bar button.active { background: #6a8caf; border-color: #9bc; }\n"
      "#orbisfold-label { margin-left: 8px; }\n"
      "</style>\n</head>\n<body>\n";
  page += "<canvas id=\"orbisfold-canvas\"></canvas>\n";
  page +=
      "<div id=\"orbisfold-bar\"><button data-view=\"front\" class=\"active\">Front</button>"
      "<button data-view=\"side\">Side</button><button data-view=\"top\">Top</button>"
      "<button data-view=\"angle\">3/4</button>"
      "<span id=\"orbisfold-label\">" + EscapeHtml(label) + "</span></div>\n";
  page += "<script type=\"application/json\" id=\"orbisfold-info\">" +
          ForScriptElement(info.dump(-1, ' ', true)) + "</script>\n";
  page += "<script type=\"text/plain\" id=\"orbisfold-model\">\n" + Base64(glb) + "\n</script>\n";
  // An inline script runs as soon as it is parsed, so it stands after the canvas, the bar and both
  // data elements, which exist by then.
  page += "<script>\n" + ForScriptElement(script ? script : "") + "\n</script>\n";
  page += "</body>\n</html>\n";
  return page;
}

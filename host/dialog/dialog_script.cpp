/*
 * Parses dialog scripts line by line into steps; it runs none of them. ParseDialogScript drops
 * blank lines and comments and hands each other line to ParseLine, which picks the command by its
 * first word and passes `expect` lines on to ParseExpect and ParseParam. The small Take helpers
 * eat words from the front of the line, so the order in which they are called is the grammar. A
 * helper that fails puts a reason in `reason`, and ParseDialogScript adds the script's name and
 * line number and stops there.
 */
#include "host/dialog/dialog_script.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "host/scripting/small_text_file.h"
#include "plugin/host_api.h"

namespace {

// The enumerators of the module's terminology for bake types and
// resampling modes.
constexpr long long kCylinder = FourCharCode("moD0");
constexpr long long kSphere = FourCharCode("moD1");
constexpr long long kGlobe = FourCharCode("moD2");
constexpr long long kNone = FourCharCode("moI0");
constexpr long long kBilinear = FourCharCode("moI1");
constexpr long long kBicubic = FourCharCode("moI2");

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, hence the unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Splits off the first word of `rest` (blanks around it dropped).
std::string TakeWord(std::string* rest) {
  size_t start = rest->find_first_not_of(" \t");
  if (start == std::string::npos) {
    rest->clear();
    return "";
  }
  size_t end = rest->find_first_of(" \t", start);
  // What remains keeps its leading blanks: "key  TAB" gives "key" and leaves "  TAB". The next
  // TakeWord skips them, and TakeText trims them.
  std::string word = rest->substr(start, end == std::string::npos ? std::string::npos : end - start);
  *rest = end == std::string::npos ? "" : rest->substr(end);
  return word;
}

std::string Trim(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// The rest of a line as a text: as it stands, or between double quotes.
bool TakeText(const std::string& rest, std::string* text, std::string* reason) {
  std::string trimmed = Trim(rest);
  if (!trimmed.empty() && trimmed.front() == '"') {
    // The size test catches a lone quote, which is both the first and the last character.
    if (trimmed.size() < 2 || trimmed.back() != '"') {
      *reason = "a quoted text must end with a double quote";
      return false;
    }
    // Only the outer quotes go, so blanks inside them survive and "" becomes an empty text. Quotes
    // further in are kept as they stand; there is no escaping.
    trimmed = trimmed.substr(1, trimmed.size() - 2);
  }
  *text = trimmed;
  return true;
}

// Takes the item number off the front of `rest` and leaves what follows for the caller. `item` is
// set only on success.
bool TakeItem(std::string* rest, int* item, std::string* reason) {
  const std::string word = TakeWord(rest);
  if (word.empty()) {
    *reason = "an item number is missing";
    return false;
  }
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(word.c_str(), &end, 10);
  // "12x" stops before the end of the word, a huge number sets errno, and the range keeps items to
  // 16 signed bits. The word is not empty here, so a word without digits also stops at its first
  // character and cannot pass as 0.
  if (*end != '\0' || errno != 0 || value < -32768 || value > 32767) {
    *reason = "\"" + MessageExcerpt(word) + "\" is not an item number";
    return false;
  }
  *item = static_cast<int>(value);
  return true;
}

// Ends the commands that take no free text, so that a stray word is an error instead of being
// silently dropped.
bool NothingMore(const std::string& rest, std::string* reason) {
  if (Trim(rest).empty()) return true;
  *reason = "unexpected \"" + MessageExcerpt(Trim(rest)) + "\" at the end of the line";
  return false;
}

// Reads NAME VALUE for `expect param`. Both are lowered, so case does not matter, and the value
// ends up in `number` whatever the parameter's kind: a plain number, a four-character code, or 1
// and 0 for on and off.
bool ParseParam(std::string rest, DialogStep* step, std::string* reason) {
  const std::string name = Lower(TakeWord(&rest));
  const std::string value = Lower(TakeWord(&rest));
  if (!NothingMore(rest, reason)) return false;
  struct Named {
    const char* name;
    DialogParam param;
  };
  const Named names[] = {{"subdivide", DialogParam::Subdivide},
                         {"taperratio", DialogParam::TaperRatio},
                         {"primtype", DialogParam::PrimType},
                         {"interpolation", DialogParam::Interpolation},
                         {"wraparound", DialogParam::Wraparound},
                         {"template", DialogParam::Template},
                         {"entireimage", DialogParam::EntireImage}};
  bool known = false;
  for (const Named& n : names) {
    if (name == n.name) {
      step->param = n.param;
      known = true;
    }
  }
  if (!known) {
    *reason = "unknown parameter \"" + MessageExcerpt(name) +
              "\" (subdivide, taperratio, primtype, interpolation, wraparound, template, "
              "entireimage)";
    return false;
  }
  if (value.empty()) {
    *reason = "the expected value is missing";
    return false;
  }
  // The lowered word is kept beside the number derived from it below.
  step->text = value;
  switch (step->param) {
    case DialogParam::Subdivide:
    case DialogParam::TaperRatio: {
      char* end = nullptr;
      errno = 0;
      step->number = std::strtoll(value.c_str(), &end, 10);
      // The value is one non-empty word, so this refuses anything but a whole decimal number that
      // fits a long long.
      if (*end != '\0' || errno != 0) {
        *reason = "\"" + MessageExcerpt(value) + "\" is not a number";
        return false;
      }
      return true;
    }
    case DialogParam::PrimType:
      // "globe" becomes the code moD2, the form the terminology uses, not a position in the list.
      if (value == "cylinder") step->number = kCylinder;
      else if (value == "sphere") step->number = kSphere;
      else if (value == "globe") step->number = kGlobe;
      else {
        *reason = "\"" + MessageExcerpt(value) + "\" is not a bake type (cylinder, sphere, globe)";
        return false;
      }
      return true;
    case DialogParam::Interpolation:
      if (value == "none") step->number = kNone;
      else if (value == "bilinear") step->number = kBilinear;
      else if (value == "bicubic") step->number = kBicubic;
      else {
        *reason = "\"" + MessageExcerpt(value) + "\" is not a resampling mode (none, bilinear, bicubic)";
        return false;
      }
      return true;
    // The remaining parameters, wraparound, template and entireimage, are switches.
    default:
      if (value == "on" || value == "1") step->number = 1;
      else if (value == "off" || value == "0") step->number = 0;
      else {
        *reason = "\"" + MessageExcerpt(value) + "\" is not on or off";
        return false;
      }
      return true;
  }
}

// The word after `expect` decides what the rest of the line must hold. `rest` is a copy, so the
// caller's line is not consumed.
bool ParseExpect(std::string rest, DialogStep* step, std::string* reason) {
  const std::string what = Lower(TakeWord(&rest));
  step->kind = DialogStep::Kind::Expect;
  if (what == "text") {
    step->expectation = DialogExpectation::Text;
    // TakeItem must run first: it removes the number, and TakeText then takes all that is left.
    // The text may be empty, which expects an empty item.
    return TakeItem(&rest, &step->item, reason) && TakeText(rest, &step->text, reason);
  }
  struct ItemCheck {
    const char* word;
    DialogExpectation expectation;
  };
  const ItemCheck checks[] = {{"checked", DialogExpectation::Checked},
                              {"unchecked", DialogExpectation::Unchecked},
                              {"focus", DialogExpectation::Focus},
                              {"visible", DialogExpectation::Visible},
                              {"hidden", DialogExpectation::Hidden}};
  for (const ItemCheck& check : checks) {
    if (what == check.word) {
      step->expectation = check.expectation;
      return TakeItem(&rest, &step->item, reason) && NothingMore(rest, reason);
    }
  }
  if (what == "alert") {
    // Compared before the quotes are removed: none means no message box, while "none" in quotes
    // expects a box with that text.
    if (Lower(Trim(rest)) == "none") {
      step->expectation = DialogExpectation::NoAlert;
      return true;
    }
    step->expectation = DialogExpectation::Alert;
    if (!TakeText(rest, &step->text, reason)) return false;
    // An alert needs a text, so "" is refused here too, unlike in `expect text`.
    if (step->text.empty()) {
      *reason = "the expected alert text is missing (or \"none\")";
      return false;
    }
    return true;
  }
  if (what == "param") {
    step->expectation = DialogExpectation::Param;
    return ParseParam(rest, step, reason);
  }
  *reason = what.empty() ? "expect what? (text, checked, unchecked, focus, visible, hidden, alert, param)"
                         : "unknown expectation \"" + MessageExcerpt(what) +
                               "\" (text, checked, unchecked, focus, visible, hidden, alert, param)";
  return false;
}

// Parses one trimmed, non-empty line. Only the command and key words are lowered here; typed texts
// and file names keep their case.
bool ParseLine(std::string line, DialogStep* step, std::string* reason) {
  const std::string command = Lower(TakeWord(&line));
  if (command == "type") {
    step->kind = DialogStep::Kind::Type;
    // `type 5` with nothing after it leaves the text empty, the same as `type 5 ""`.
    return TakeItem(&line, &step->item, reason) && TakeText(line, &step->text, reason);
  }
  if (command == "key") {
    step->kind = DialogStep::Kind::Key;
    const std::string key = Lower(TakeWord(&line));
    if (key == "tab") step->key = DialogKey::Tab;
    else if (key == "enter" || key == "return") step->key = DialogKey::Enter;
    else if (key == "escape" || key == "esc") step->key = DialogKey::Escape;
    else if (key == "backspace") step->key = DialogKey::Backspace;
    else if (key == "delete") step->key = DialogKey::Delete;
    else {
      *reason = key.empty() ? "which key? (TAB, ENTER, ESCAPE, BACKSPACE, DELETE)"
                            : "unknown key \"" + MessageExcerpt(key) + "\" (TAB, ENTER, ESCAPE, BACKSPACE, DELETE)";
      return false;
    }
    return NothingMore(line, reason);
  }
  if (command == "click") {
    step->kind = DialogStep::Kind::Click;
    return TakeItem(&line, &step->item, reason) && NothingMore(line, reason);
  }
  if (command == "expect") return ParseExpect(line, step, reason);
  if (command == "snapshot") {
    step->kind = DialogStep::Kind::Snapshot;
    // The whole rest of the line is the file name, so blanks inside it need no quotes.
    if (!TakeText(line, &step->text, reason)) return false;
    if (step->text.empty()) {
      *reason = "the picture's file name is missing";
      return false;
    }
    return true;
  }
  *reason = "unknown command \"" + MessageExcerpt(command) + "\" (type, key, click, expect, snapshot)";
  return false;
}

}  // namespace

// Steps go straight into `script`, so after a failure it holds those before the bad line; use it
// only when the result is true. A text without any steps is accepted and gives an empty script.
bool ParseDialogScript(const std::string& text, const std::string& name, DialogScript* script,
                       std::string* error) {
  script->name = name;
  script->steps.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counted before anything is skipped, so messages give the line as an editor shows it.
    ++number;
    // getline removes only the line feed; a file with Windows line ends would leave a carriage
    // return on the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    // A # starts a comment only at the front of a line: `type 5 #1` types "#1".
    if (trimmed.empty() || trimmed.front() == '#') continue;
    // `kind` has no initializer of its own; the braces keep it from being indeterminate.
    DialogStep step{};
    step.line = number;
    std::string reason;
    if (!ParseLine(trimmed, &step, &reason)) {
      *error = name + ":" + std::to_string(number) + ": " + reason;
      return false;
    }
    script->steps.push_back(std::move(step));
  }
  return true;
}

// The path doubles as the script's name, so a parse error reads "PATH:LINE: reason".
bool LoadDialogScript(const std::string& path, DialogScript* script, std::string* error) {
  std::string text;
  if (!ReadSmallTextFile(path, "the dialog script " + path, "a dialog script", &text, error)) return false;
  return ParseDialogScript(text, path, script, error);
}

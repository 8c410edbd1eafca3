/*
 * Turns a leading help word into a flag and builds the error texts for mistyped commands and
 * options. Both messages take their suggestion from the same nearest-word search, which ranks
 * candidates by edit distance and hands back an empty string when none is close. The functions
 * keep no state between calls.
 */
#include "host/app/command_words.h"

#include <algorithm>

namespace {

// Edits (insert, delete, replace, swap of neighbours) between two words.
size_t EditDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i letters of a and the first j of b; row and column
  // 0 stand for the empty prefix.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Swapped neighbours cost one edit, not two: "bkae" is 1 from "bake".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::vector<std::string> ExpandHelpWord(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0] != "help") return arguments;
  std::vector<std::string> expanded(arguments.begin() + 1, arguments.end());
  expanded.push_back("--help");
  return expanded;
}

std::string NearestWord(const std::string& word, const std::vector<std::string>& candidates) {
  std::string best;
  // One above the largest accepted distance; the strict comparison below also keeps the earliest
  // of equally near candidates.
  size_t bestDistance = 3;
  for (const std::string& candidate : candidates) {
    // A prefix counts as one edit however much is missing: "--comp" would otherwise be 7 from
    // "--compression". An empty word is a prefix of everything, so UnknownCommandMessage returns
    // before searching with one.
    const size_t distance = candidate.rfind(word, 0) == 0 ? 1 : EditDistance(word, candidate);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

std::string UnknownOptionMessage(const std::string& option, const std::vector<std::string>& options) {
  // A letter option is one edit from every other: only long ones are
  // suggested.
  std::vector<std::string> longOptions;
  for (const std::string& name : options)
    if (name.rfind("--", 0) == 0) longOptions.push_back(name);
  const std::string best = option.rfind("--", 0) == 0 ? NearestWord(option, longOptions) : std::string();
  return "unknown option '" + option + "'" + (best.empty() ? "" : "; did you mean '" + best + "'?");
}

std::string UnknownCommandMessage(const std::string& word, const std::vector<std::string>& commands) {
  if (word.empty() || word[0] == '-') return {};
  if (std::find(commands.begin(), commands.end(), word) != commands.end()) return {};
  const std::string best = NearestWord(word, commands);
  if (!best.empty()) return "unknown command '" + word + "'; did you mean '" + best + "'?";
  std::string list;
  for (const std::string& command : commands) list += (list.empty() ? "" : ", ") + command;
  return "unknown command '" + word + "'; the commands are " + list + " (orbisfold --help)";
}

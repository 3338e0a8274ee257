/*
 * Turns the body of a claim into a Claim, or throws BadClaim at the first thing found wrong.
 * readClaim parses the JSON, refuses unknown members, then checks name, score, keys and hiscore in
 * that order, with helpers for the last two. Whichever place the high-score bytes come from, they
 * end up in the claim's script.
 */
#include "server/claim.hpp"

#include <nlohmann/json.hpp>

#include <sstream>

namespace varlok {
namespace {

using Json = nlohmann::json;

// A member's name as a reason may show it: printable and short, or not at all.
std::string shown(const std::string& member) {
  if (member.size() > 32 || !isPlainName(member)) return "";
  return " '" + member + "'";
}

KeyScript readKeys(const std::string& text) {
  std::istringstream in(text);
  try {
    KeyScript script = readKeyScript(in, "keys");
    if (!script.seconds)
      throw BadClaim("keys: the key script has no 'seconds' line, so its replay would follow the clock");
    return script;
  } catch (const KeyScriptError& error) {
    // Rethrown as BadClaim, the type addGame catches, so that a faulty script is answered as the
    // sender's mistake and not as a failure of the server.
    throw BadClaim(error.what());
  }
}

std::vector<std::uint8_t> readHiscore(const std::string& text) {
  auto bytes = fromBase64(text);
  if (!bytes) throw BadClaim("hiscore is not BASE64");
  if (bytes->size() > largestHiscoreInScript) throw BadClaim("hiscore holds more than 4,096 bytes");
  return std::move(*bytes);
}

}  // namespace

bool isPlainName(std::string_view name) {
  if (name.empty() || name.size() > longestName) return false;
  for (const char c : name) {
    // Refuses UTF-8 bytes too: from 128 up they are negative where char is signed, and above 126
    // where it is not.
    if (c < 32 || c > 126) return false;
  }
  return true;
}

Claim readClaim(std::string_view body) {
  // Only the members' own values are kept: anything nested deeper is dropped
  // as it is read, so no depth of nesting is ever built.
  const Json::parser_callback_t flat = [](int depth, Json::parse_event_t, Json&) { return depth <= 1; };
  Json json;
  try {
    // A member given as an array is kept but emptied by the callback: {"name": ["a"]} leaves name
    // an empty array, which then fails is_string.
    json = Json::parse(body, flat);
  } catch (const Json::parse_error& error) {
    throw BadClaim("the body is not JSON (at byte " + std::to_string(error.byte) + ")");
  }
  if (!json.is_object()) throw BadClaim("the body is not a JSON object");
  for (const auto& [member, value] : json.items()) {
    if (member != "name" && member != "score" && member != "keys" && member != "hiscore") {
      throw BadClaim("unknown member" + shown(member) + ": a claim has name, score, keys and hiscore");
    }
  }

  Claim claim;
  const auto name = json.find("name");
  if (name == json.end() || !name->is_string() || !isPlainName(name->get_ref<const std::string&>())) {
    throw BadClaim("name must be 1 to 24 characters of printable ASCII (32-126)");
  }
  claim.name = name->get<std::string>();

  // JSON reads a number past 64 bits, or with a fraction or an exponent, as
  // a floating-point one.
  const auto score = json.find("score");
  // A number without a minus sign is held as unsigned, so it is compared before it is narrowed:
  // 9223372036854775808 fits 64 unsigned bits but would turn negative as an int64_t.
  const bool whole =
      score != json.end() && score->is_number_integer() &&
      (score->is_number_unsigned() ? score->get<std::uint64_t>() <= INT64_MAX : score->get<std::int64_t>() >= 0);
  if (!whole) throw BadClaim("score must be a whole number, 0 or more");
  claim.score = score->get<std::int64_t>();

  const auto keys = json.find("keys");
  if (keys == json.end() || !keys->is_string()) throw BadClaim("keys must be the text of a key script");
  claim.script = readKeys(keys->get<std::string>());

  const auto hiscore = json.find("hiscore");
  if (hiscore != json.end()) {
    if (!hiscore->is_string()) throw BadClaim("hiscore must be BASE64 text");
    std::vector<std::uint8_t> bytes = readHiscore(hiscore->get<std::string>());
    // With both given they must agree byte for byte, since only one start can be replayed.
    if (!claim.script.hiscore.empty() && bytes != claim.script.hiscore) {
      throw BadClaim("the key script's hiscore line and the hiscore member differ");
    }
    claim.script.hiscore = std::move(bytes);
  }
  return claim;
}

}  // namespace varlok

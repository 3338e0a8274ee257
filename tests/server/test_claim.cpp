// What a claim's body may hold, and the one line that refuses anything else.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "server/claim.hpp"

namespace varlok {
namespace {

using Json = nlohmann::json;

std::string errorOf(const std::string& body) {
  try {
    readClaim(body);
  } catch (const BadClaim& bad) {
    return bad.what();
  }
  return "no error";
}

std::string claimWith(const std::string& member, const Json& value) {
  Json body = {{"name", "Ann"}, {"score", 120}, {"keys", "seconds 30\n1 y\n"}};
  if (value.is_discarded()) {
    body.erase(member);
  } else {
    body[member] = value;
  }
  return body.dump();
}

TEST(Claim, ReadsNameScoreKeysAndTheStartingBytes) {
  const Claim claim = readClaim(R"({"name": " <b>&amp;</b> ~", "score": 15850,
      "keys": "# comment\nseconds 57\n37 Y\n", "hiscore": "AFBDkA=="})");
  EXPECT_EQ(claim.name, " <b>&amp;</b> ~");
  EXPECT_EQ(claim.score, 15850);
  EXPECT_EQ(claim.script.seconds, 57);
  EXPECT_EQ(claim.script.keys, (KeyList{{37, "Y"}}));
  EXPECT_EQ(claim.script.hiscore, (std::vector<std::uint8_t>{0x00, 0x50, 0x43, 0x90}));

  // The bytes may come on the script's hiscore line instead, or on both
  // when they agree.
  EXPECT_EQ(readClaim(claimWith("keys", "seconds 1\nhiscore AFBDkA==\n")).script.hiscore.size(), 4u);
  EXPECT_EQ(readClaim(R"({"name":"a","score":0,"keys":"seconds 1\nhiscore AA==","hiscore":"AA=="})").script.hiscore,
            std::vector<std::uint8_t>{0});
  EXPECT_EQ(readClaim(claimWith("score", 9223372036854775807u)).score, INT64_MAX);
}

TEST(Claim, AnythingElseIsRefusedInOneLine) {
  const Json missing = Json(Json::value_t::discarded);
  const std::string name = "name must be 1 to 24 characters of printable ASCII (32-126)";
  const std::string score = "score must be a whole number, 0 or more";
  const std::pair<std::string, std::string> cases[] = {
      {"", "the body is not JSON (at byte 1)"},
      {"{\"name\": \"a\",\n\"score\": 1", "the body is not JSON (at byte 25)"},
      {"[1, 2]", "the body is not a JSON object"},
      {"{\"name\": \"a\"} {}", "the body is not JSON (at byte 15)"},
      {std::string(100'000, '[') + "1" + std::string(100'000, ']'), "the body is not a JSON object"},
      {claimWith("extra", 1), "unknown member 'extra': a claim has name, score, keys and hiscore"},
      {R"({"\u0007": 1})", "unknown member: a claim has name, score, keys and hiscore"},
      {claimWith("name", missing), name},
      {claimWith("name", ""), name},
      {claimWith("name", std::string(25, 'a')), name},
      {claimWith("name", "tab\there"), name},
      {claimWith("name", "bell\a"), name},
      {claimWith("name", "del\x7F"), name},
      {claimWith("name", "caf\xC3\xA9"), name},
      {claimWith("name", 12), name},
      {claimWith("name", Json::array({"a"})), name},
      {claimWith("score", missing), score},
      {claimWith("score", -1), score},
      {claimWith("score", 1.5), score},
      {claimWith("score", 100.0), score},
      {claimWith("score", "100"), score},
      {claimWith("score", 9223372036854775808u), score},
      {R"({"name":"a","score":1e3,"keys":"seconds 1"})", score},
      {R"({"name":"a","score":123456789012345678901234567890,"keys":"seconds 1"})", score},
      {claimWith("keys", missing), "keys must be the text of a key script"},
      {claimWith("keys", 5), "keys must be the text of a key script"},
      {claimWith("keys", "1 y\n"), "keys: the key script has no 'seconds' line, so its replay would follow the clock"},
      {claimWith("keys", "seconds 30\n1 nope\n"), "keys:2: unknown key 'nope'"},
      {claimWith("keys", "seconds 30\n" + std::string(2000, '#')), "keys:2: a line longer than 1,000 bytes"},
      {claimWith("hiscore", 5), "hiscore must be BASE64 text"},
      {claimWith("hiscore", "AA="), "hiscore is not BASE64"},
      {claimWith("hiscore", std::string(5468, 'A')), "hiscore holds more than 4,096 bytes"},
      {R"({"name":"a","score":0,"keys":"seconds 1\nhiscore AA==","hiscore":"AQ=="})",
       "the key script's hiscore line and the hiscore member differ"},
  };
  for (const auto& [body, reason] : cases) EXPECT_EQ(errorOf(body), reason) << body.substr(0, 80);
}

}  // namespace
}  // namespace varlok

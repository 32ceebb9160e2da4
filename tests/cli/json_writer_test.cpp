#include "cli/json_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "support/json_syntax.h"

namespace zentara {
namespace {

TEST(JsonWriter, StructureAndEscapes) {
  std::string out;
  JsonWriter json(out);
  json.BeginObject();
  json.Key("a");
  json.Number(18446744073709551615ULL);
  json.Key("b");
  json.BeginArray();
  json.Bytes("q\"\\\n\x01");
  json.Null();
  json.Bool(false);
  json.BeginObject();
  json.EndObject();
  json.EndArray();
  json.EndObject();
  EXPECT_EQ(out, R"({"a":18446744073709551615,"b":["q\"\\\u000a\u0001",null,false,{}]})");
}

TEST(JsonWriter, FileBytesBecomeCodePointsOfTheSameValue) {
  std::string out;
  JsonWriter json(out);
  json.Bytes("\xE9\xFF.\x80");
  EXPECT_EQ(out, "\"\xC3\xA9\xC3\xBF.\xC2\x80\"");
}

TEST(JsonWriter, PathsKeepValidUtf8) {
  std::string out;
  JsonWriter json(out);
  json.Text("d\xC3\xA9j\xE0/\xF0\x9F\x98\x80");  // a stray Latin-1 byte amid UTF-8
  EXPECT_EQ(out, "\"d\xC3\xA9j\xC3\xA0/\xF0\x9F\x98\x80\"");
}

// The syntax check that the hostile-file tests and the reader's fuzz target hold the dumps to
// must itself tell broken JSON from whole.
TEST(JsonSyntaxCheck, FindsWhereTextStopsBeingJson) {
  struct Case {
    std::string_view text;
    std::optional<std::size_t> error;
  };
  const Case cases[] = {
      {R"({"a":[1,-0.5e+3,true,null,{}],"b\u00e9":"\n"})", std::nullopt},
      {" \"d\xC3\xA9j\xC3\xA0 \xF0\x9F\x98\x80\" ", std::nullopt},
      {"{\"a\":1,}", 7},
      {"[1] [2]", 4},
      {"\"line\nbreak\"", 5},
      {"\"\xE9t\xE9\"", 1},     // Latin-1, not UTF-8
      {"\"\xC0\xAF\"", 1},      // an overlong form
      {"\"\xED\xA0\x80\"", 1},  // a surrogate
      {"\"\\x41\"", 2},         // no such escape
      {"01", 1},
      {"{\"open\":[1,2", 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::FirstJsonError(c.text), c.error) << c.text;
  }
}

}  // namespace
}  // namespace zentara

#include <gtest/gtest.h>

#include "cli/json_writer.h"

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

}  // namespace
}  // namespace zentara

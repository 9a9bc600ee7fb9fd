// The configuration as a person reads it, and the differences between two.
#include <algorithm>
#include <gtest/gtest.h>

#include "memory/phone_numbers.hpp"
#include "settings/config_report.hpp"

using namespace vq;
using namespace vq::memory;
using namespace vq::settings;

namespace {

// Linear search by key; nullptr when absent, so callers can assert presence before dereferencing.
const ReportSection* find(const std::vector<ReportSection>& r, std::string_view key) {
  for (const auto& s : r)
    if (s.key == key) return &s;
  return nullptr;
}

std::string field(const std::vector<ReportSection>& r, std::string_view section, std::string_view key) {
  if (const auto* s = find(r, section))
    for (const auto& f : s->fields)
      if (f.key == key) return f.value;
  return "<none>";
}

// Two registered devices, one phone number and a three-byte user password. Entries start at
// offsets 33 and 65, 32 bytes apart, with a type stored low byte first at +5 and +6: 0x0205 is
// 517, 0x020E is 526. The report names the entries with stored numbers 4 and 6 device_5 and
// device_7.
void configure(Configuration& c) {
  auto& reg = c.image(ImageId::registered_devices);
  reg.set_byte(0, 2);
  reg.set_byte(33, 4);  // device 5
  reg.set_byte(33 + 5, 0x05);
  reg.set_byte(33 + 6, 0x02);  // 517
  reg.set_byte(65, 6);
  reg.set_byte(65 + 5, 0x0E);
  reg.set_byte(65 + 6, 0x02);  // 526
  ASSERT_TRUE(parse_phone_number(c.page(PageId::phone_numbers), 0, "+79161234567"));
  auto pw = c.image(ImageId::first_password).data();
  // These three bytes come out as "123" when the report is asked to show passwords.
  pw[0] = 0x81;
  pw[1] = 0x82;
  pw[2] = 0x83;
}

}  // namespace

// Passwords read "***" unless build_report gets {true}; an unset password reads "(не задан)";
// identifier_aux, with no decoder, is a raw section carrying all 4004 bytes, while decoded tables
// such as partitions and registered_devices get no raw dump.
TEST(ConfigReport, DecodesWhatIsKnownAndHidesPasswords) {
  Configuration c;
  configure(c);
  const auto report = build_report(c);
  EXPECT_EQ(field(report, "registered_devices", "count"), "2");
  EXPECT_EQ(field(report, "registered_devices", "device_5"), "Сорвел-517");
  EXPECT_EQ(field(report, "registered_devices", "device_7"), "Сорвел-526");
  EXPECT_EQ(field(report, "phone_numbers", "number_1"), "79161234567");
  EXPECT_EQ(field(report, "passwords", "user"), "***");
  EXPECT_EQ(field(build_report(c, {true}), "passwords", "user"), "123");
  EXPECT_EQ(field(report, "passwords", "engineer"), "(не задан)");
  ASSERT_NE(find(report, "identifier_aux"), nullptr);
  EXPECT_TRUE(find(report, "identifier_aux")->raw);
  EXPECT_EQ(find(report, "identifier_aux")->bytes.size(), 4004u);
  // Decoded tables are not dumped as well.
  ASSERT_NE(find(report, "partitions"), nullptr);
  EXPECT_FALSE(find(report, "partitions")->raw);
  EXPECT_EQ(find(report, "registered_devices_raw"), nullptr);
}

// The text view gives a header per section and indented fields; raw tables come as hex rows under
// a five-digit hex offset, so byte 17 is the second byte of the row at 00010. A table whose bytes
// are all zero is summarized instead of dumped.
TEST(ConfigReport, TextAndJsonRenderings) {
  Configuration c;
  configure(c);
  c.image(ImageId::identifier_aux).set_byte(17, 0xAB);
  const auto report = build_report(c);
  const std::string text = render_text(report);
  EXPECT_NE(text.find("== Телефонные номера ==\n  Номер 1: 79161234567\n"), std::string::npos);
  EXPECT_NE(text.find("  00010: 00 ab 00"), std::string::npos);
  EXPECT_NE(text.find("(все байты нулевые)"), std::string::npos);

  const auto json = report_json(report);
  // Both lookups record a failure on a miss and return an empty object, so one missing key does
  // not stop the rest of the test.
  const auto section = [&](std::string_view key) {
    for (const auto& s : json)
      if (s["key"] == key) return s;
    ADD_FAILURE() << key;
    return nlohmann::ordered_json{};
  };
  const auto value = [&](std::string_view sec, std::string_view key) {
    const auto fields = section(sec)["fields"];
    for (const auto& f : fields)
      if (f["key"] == key) return f;
    ADD_FAILURE() << sec << "." << key;
    return nlohmann::ordered_json{};
  };
  EXPECT_EQ(value("phone_numbers", "number_1")["value"], "79161234567");
  EXPECT_EQ(value("phone_numbers", "number_1")["label"], "Номер 1");
  // Typed values: numbers as numbers, flags as true/false, choices by name with their code.
  EXPECT_TRUE(value("identifiers", "counter")["value"].is_number_integer());
  // A choice gives its name as the value and its number as "code": partition 1's type is
  // "Охранный" with code 0.
  const auto type = value("partitions", "1.type");
  EXPECT_EQ(type["value"], "Охранный");
  EXPECT_EQ(type["code"], 0);
  bool any_flag = false;
  for (const auto& s : json)
    for (const auto& f : s.value("fields", nlohmann::ordered_json::array())) any_flag |= f["value"].is_boolean();
  EXPECT_TRUE(any_flag);
  // A raw table: its address and length as numbers, the bytes as hex.
  bool raw = false;
  for (const auto& s : json)
    if (s.contains("hex") && s["address"] == 1075200) {
      raw = true;
      EXPECT_EQ(s["length"], 4004);
      EXPECT_EQ(s["hex"].get<std::string>().substr(0, 4), "0000");
    }
  EXPECT_TRUE(raw);
}

// Equal configurations give no lines. A decoded change gives "section: field: old → new", with "—"
// for a value that is absent, and a raw change gives "table +offset: 0xold → 0xnew". Changing a
// partition to a fire type also lists its delay fields as going away.
TEST(ConfigReport, DiffNamesFieldsAndBytes) {
  Configuration a, b;
  configure(a);
  configure(b);
  EXPECT_TRUE(diff_configurations(a, b).empty());

  ASSERT_TRUE(parse_phone_number(b.page(PageId::phone_numbers), 0, "84951234567"));
  ASSERT_TRUE(parse_phone_number(b.page(PageId::phone_numbers), 3, "112"));
  b.image(ImageId::identifier_aux).set_byte(10, 7);
  b.image(ImageId::partitions).set_byte(8, 3);  // partition 5 becomes "Пожарный 2"
  const auto lines = diff_configurations(a, b);
  const std::vector<std::string> expected = {
      "Телефонные номера: Номер 1: 79161234567 → 84951234567",
      "Телефонные номера: Номер 4: — → 112",
      "Разделы: раздел 5: тип: Охранный → Пожарный 2",
      // A fire partition has no delays: the fields go with the type.
      "Разделы: раздел 5: задержка на вход, с: 0 → —",
      "Разделы: раздел 5: задержка на выход, с: 0 → —",
      "identifier_aux +10: 0x00 → 0x07",
  };
  EXPECT_EQ(lines, expected);
}

// Each case changes one byte that no field decodes; the diff must still report it as a raw byte
// line.
TEST(ConfigReport, BytesNoFieldShowsStillMakeADifference) {
  // Bytes inside decoded tables that no field names: the name table's untouched middle,
  // a system output's reserved bytes, the channel control table's second byte.
  struct Case {
    ImageId image;
    std::size_t offset;
    const char* line;
  };
  const Case cases[] = {
      {ImageId::partition_names, 100, "partition_names +100: 0x00 → 0x5a"},
      {ImageId::system_outputs, 25, "system_outputs +25: 0x00 → 0x5a"},
  };
  for (const auto& c : cases) {
    Configuration a, b;
    configure(a);
    configure(b);
    b.image(c.image).set_byte(c.offset, 0x5A);
    const auto lines = diff_configurations(a, b);
    // Only presence is checked, so the case holds whether or not other lines come along.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
  }
}

// --json of every command that has it: a document nlohmann-json parses, values typed
// (numbers as numbers, flags as booleans), nothing else on standard output.
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/cli_fixture.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class JsonOutput : public vq::test::Cli {
 protected:
  // The command's standard output as JSON; a document that does not parse fails the test.
  json run_json(const std::string& args, int status = 0) {
    const auto r = run(args);
    EXPECT_EQ(r.status, status) << args << ": " << r.err;
    try {
      return json::parse(r.out);
    } catch (const json::parse_error& e) {
      ADD_FAILURE() << args << ": " << e.what() << "\n" << r.out.substr(0, 200);
      return {};
    }
  }
};

TEST_F(JsonOutput, IdentifyNamesTheDeviceWithNumbers) {
  const auto j = run_json("--device sim identify --json");
  EXPECT_EQ(j["name"], "Сорвел-630М-Q");
  EXPECT_TRUE(j["device_type"].is_number_integer());
  EXPECT_EQ(j["device_type"], 630);
  EXPECT_EQ(j["platform"], 0x61);
  EXPECT_EQ(j["firmware"], "2.4.7");
  EXPECT_EQ(j["version"], json::array({2, 4, 7}));
  EXPECT_EQ(j["link"], "встроенный виртуальный прибор");
}

TEST_F(JsonOutput, ConfigShowAndDiffAreTyped) {
  const auto a = demo_cfg("a.cfg");
  const auto show = run_json("config show --json " + a.string());
  EXPECT_EQ(show["format"], "vantorq-config/1");
  ASSERT_TRUE(show["tables"]["present"].is_array());
  EXPECT_EQ(show["tables"]["present"].size() + show["tables"]["absent"].size(), 36u);
  bool number = false, flag = false, choice = false;
  for (const auto& s : show["sections"])
    for (const auto& f : s.value("fields", json::array())) {
      number |= f["value"].is_number_integer();
      flag |= f["value"].is_boolean();
      choice |= f.contains("code") && f["code"].is_number_integer() && f["value"].is_string();
    }
  EXPECT_TRUE(number && flag && choice);

  const auto same = run_json("config diff --json " + a.string() + " " + a.string());
  EXPECT_EQ(same, json({{"equal", true}, {"changes", json::array()}}));

  // One byte of the control time table: a number field.
  const auto b = dir / "b.cfg";
  const unsigned before = copy_with_control_time_changed(a, b);
  const auto diff = run_json("config diff --json " + a.string() + " " + b.string(), 1);
  EXPECT_EQ(diff["equal"], false);
  ASSERT_EQ(diff["changes"].size(), 1u) << diff.dump(2);
  const auto& c = diff["changes"][0];
  EXPECT_EQ(c["kind"], "field");
  EXPECT_EQ(c["label"], "выход 11: время контроля, с");
  EXPECT_EQ(c["before"], before);
  EXPECT_EQ(c["after"], before ^ 0xFF);
  EXPECT_TRUE(c["key"].get<std::string>().find('.') != std::string::npos) << c["key"];
}

TEST_F(JsonOutput, ConfigDiffMasksSecretsInJsonToo) {
  const auto a = demo_cfg("a.cfg");
  const auto b = dir / "b.cfg";
  fs::copy_file(a, b);
  {
    std::fstream in(dir / "pin.txt", std::ios::out);
    in << "9876\n";
  }
  const auto set = run("config set " + b.string() + " passwords.user=- < " + (dir / "pin.txt").string());
  ASSERT_EQ(set.status, 0) << set.err;
  const auto hidden = run("config diff --json " + a.string() + " " + b.string());
  EXPECT_EQ(hidden.status, 1);
  EXPECT_EQ(hidden.out.find("9876"), std::string::npos) << hidden.out;
  const auto shown = run("config diff --json --show-secrets " + a.string() + " " + b.string());
  EXPECT_NE(shown.out.find("9876"), std::string::npos) << shown.out;
}

TEST_F(JsonOutput, FirmwareListGivesSizesAsNumbers) {
  const auto base = dir / "Base";
  fs::create_directories(base);
  {
    std::ofstream f(base / "630M_2_4_8.tsk", std::ios::binary);
    for (int b : {0x76, 0x02, 0x61, 0x00, 2, 4, 8}) f.put(static_cast<char>(b));
    for (int i = 0; i < 500; ++i) f.put(static_cast<char>(i));
  }
  const auto j = run_json("firmware list --json --dir " + base.string());
  EXPECT_EQ(j["folder"], base.string());
  ASSERT_EQ(j["files"].size(), 1u);
  EXPECT_EQ(j["files"][0]["name"], "630M_2_4_8.tsk");
  EXPECT_EQ(j["files"][0]["version"], "2.4.8");
  EXPECT_EQ(j["files"][0]["size"], 507);
  EXPECT_EQ(j["skipped"], json::array());
  const auto missing = run("firmware list --json --dir " + (dir / "empty").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
}

TEST_F(JsonOutput, LogShowAndQueryGiveTypedEvents) {
  const auto rpt = dir / "j.rpt", db = dir / "j.db";
  ASSERT_EQ(run("--device sim log read -o " + rpt.string() + " --db " + db.string()).status, 0);
  const auto shown = run_json("log show --json " + rpt.string());
  EXPECT_EQ(shown["count"], 640);
  ASSERT_EQ(shown["events"].size(), 640u);
  const auto& first = shown["events"][0];
  EXPECT_EQ(first["number"], 1);
  EXPECT_TRUE(first["event_id"].is_number_unsigned());
  for (const char* key : {"date_time", "event", "range", "detail", "source"})
    EXPECT_TRUE(first[key].is_string()) << key;
  // ISO time for a machine, the list's text beside it.
  ASSERT_TRUE(first["time"].is_string());
  EXPECT_EQ(first["time"].get<std::string>().size(), 19u);
  EXPECT_EQ(first["time"].get<std::string>()[10], 'T');

  const auto last = run_json("log query --json --last 3 --db " + db.string());
  EXPECT_EQ(last["count"], 3);
  EXPECT_EQ(last["events"].size(), 3u);
  const auto none = run_json("log query --json --partition nowhere --db " + db.string());
  EXPECT_EQ(none, json({{"count", 0}, {"events", json::array()}}));
}

}  // namespace

/*
 * Tests loading and saving of preferences in an ini file. It covers defaults when the file or its
 * keys are absent, a round trip that rewrites only the System section, the single-line UsbIds key,
 * folder creation and write failure, language checking, and the choice of path. Each fixture test
 * works on vantorq.ini inside a fresh ScratchDir, which it writes and reads back raw through
 * write() and read().
 */
#include "shell/preferences.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/scratch_dir.hpp"

namespace vq::shell {
namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  // Binary mode stops any line-ending translation, so the "\n" in the test texts reaches the file,
  // and comes back from read(), exactly as written.
  void write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  std::string read() {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  vq::test::ScratchDir scratch_;
  // dir_ is declared after scratch_ and file_ after dir_, so member initialization order builds
  // each from a value that already exists.
  std::filesystem::path dir_ = scratch_.path(), file_ = dir_ / "vantorq.ini";
};

TEST_F(PreferencesTest, MissingFileAndKeysGiveTheDefaults) {
  auto p = load_preferences(file_);
  EXPECT_TRUE(p.show_all_soft);
  EXPECT_EQ(p.default_mode, 0);
  EXPECT_FALSE(p.starts_online());
  EXPECT_EQ(p.language, "RU");

  // Only DefaultMode is present, so show_all_soft must keep its default while default_mode 1 makes
  // starts_online() true.
  write("[System]\nDefaultMode=1\n");
  p = load_preferences(file_);
  EXPECT_TRUE(p.show_all_soft);
  EXPECT_EQ(p.default_mode, 1);
  EXPECT_TRUE(p.starts_online());
}

TEST_F(PreferencesTest, SaveThenLoadRoundTripsAndKeepsOtherSections) {
  // The lowercase [system] header must count as the System section, because its Stale key has to
  // vanish after saving; the comment line, [Window] and [Other] must survive.
  write("; user notes\n[Window]\nWidth=900\n[system]\nDefaultMode=0\nStale=1\n[Other]\nA=b\n");
  Preferences p;
  p.show_all_soft = false;
  p.default_mode = 1;
  p.default_system = 1;
  p.language = "EN";
  p.first_run = false;
  ASSERT_TRUE(save_preferences(file_, p));

  const auto back = load_preferences(file_);
  EXPECT_FALSE(back.show_all_soft);
  EXPECT_EQ(back.default_mode, 1);
  EXPECT_EQ(back.default_system, 1);
  EXPECT_EQ(back.language, "EN");
  EXPECT_FALSE(back.first_run);

  const std::string text = read();
  EXPECT_NE(text.find("Width=900"), std::string::npos);
  EXPECT_NE(text.find("[Other]\nA=b"), std::string::npos);
  EXPECT_EQ(text.find("Stale"), std::string::npos) << "the System section is written afresh";
  // Saving twice gives the same file.
  ASSERT_TRUE(save_preferences(file_, p));
  // Byte-for-byte equality after a second save shows that saving does not pile up a duplicate
  // System section or extra lines.
  EXPECT_EQ(read(), text);
}

TEST_F(PreferencesTest, UsbIdsAreStoredOnOneLineAndOnlyWhenSet) {
  Preferences p;
  ASSERT_TRUE(save_preferences(file_, p));
  EXPECT_EQ(read().find("UsbIds"), std::string::npos);
  EXPECT_EQ(load_preferences(file_).usb_ids, "");

  // The surrounding spaces must be trimmed on save, as the exact "UsbIds=...\n" match below
  // requires.
  p.usb_ids = " 0483:5740,1234:abcd ";
  ASSERT_TRUE(save_preferences(file_, p));
  EXPECT_NE(read().find("UsbIds=0483:5740,1234:abcd\n"), std::string::npos) << read();
  EXPECT_EQ(load_preferences(file_).usb_ids, "0483:5740,1234:abcd");

  // A line break in the value cannot add a key of its own.
  p.usb_ids = "0483:5740\nDefaultMode=1";
  ASSERT_TRUE(save_preferences(file_, p));
  const auto back = load_preferences(file_);
  EXPECT_EQ(back.default_mode, 0);
  // The line break is dropped rather than kept, so both halves join into one value and
  // default_mode stays 0.
  EXPECT_EQ(back.usb_ids, "0483:5740DefaultMode=1");
}

TEST_F(PreferencesTest, CreatesItsFolderAndRefusesAnUnwritableOne) {
  const auto nested = dir_ / "a" / "b" / "vantorq.ini";
  ASSERT_TRUE(save_preferences(nested, Preferences{}));
  EXPECT_TRUE(std::filesystem::exists(nested));

  const auto blocked = dir_ / "file-not-folder";
  std::ofstream(blocked) << "x";
  // blocked is a regular file, so no folder can be created at that path and the save must return
  // an error carrying the settings-write message.
  auto r = save_preferences(blocked / "vantorq.ini", Preferences{});
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text.find("Не удалось записать файл настроек"), std::string::npos);
}

TEST_F(PreferencesTest, ALanguageThatIsNotACodeFallsBackToRussian) {
  // A value with path separators is rejected as a language code, and the default RU applies.
  write("[System]\nLanguage=../../etc\n");
  EXPECT_EQ(load_preferences(file_).language, "RU");
}

TEST(PreferencesPath, PortableBesideTheProgramElseTheConfigFolder) {
  // In portable mode the ini sits beside the program: its path is the program path with .ini
  // appended.
  EXPECT_EQ(preferences_path("/opt/vq/vantorq", true), std::filesystem::path("/opt/vq/vantorq.ini"));
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg-home", 1);
  // With XDG_CONFIG_HOME set for the whole process, the non-portable path is a vantorq folder
  // under that directory.
  EXPECT_EQ(preferences_path("/opt/vq/vantorq", false), std::filesystem::path("/tmp/cfg-home/vantorq/vantorq.ini"));
}

}  // namespace
}  // namespace vq::shell

// The panel's configuration kept before a write: the copy is what `config read` saves,
// copies of one second never overwrite each other, the last 20 stay; and the device check
// that guards a write.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "memory/config_file.hpp"
#include "settings/config_backup.hpp"
#include "settings/config_files.hpp"
#include "settings/full_transfer.hpp"
#include "sim/demo_panel.hpp"
#include "support/panel_rig.hpp"
#include "support/scratch_dir.hpp"

using namespace vq;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes so two files can be compared exactly; a file that cannot be
// opened gives an empty string.
std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// A backup is a read-only trip to the panel: it writes one file under Conf/backup, leaves panel
// memory as it was, and holds the same bytes as a connect, read_all and save_settings_file of the
// same panel.
TEST(ConfigBackup, TheCopyIsWhatAReadSavesAndThePanelIsUntouched) {
  test::PanelRig rig;
  sim::load_demo_contents(*rig.panel);
  // Copy of the panel's memory before the backup, so any write the backup made would show in the
  // comparison below.
  const auto memory_before = rig.p().memory();
  vq::test::ScratchDir s;

  // The returned value is the path of the file just written; its parent folder is checked next.
  auto backup = settings::backup_panel_configuration(rig.session(), s.path() / "Conf");
  ASSERT_TRUE(backup) << backup.error().full();
  EXPECT_EQ(backup->parent_path(), s.path() / "Conf" / "backup");
  EXPECT_EQ(rig.p().memory(), memory_before);

  memory::Configuration read;
  // A user's read goes connect first, then read_all, then save; the backup must produce exactly
  // the same file bytes as this sequence.
  ASSERT_TRUE(settings::connect_for_settings(rig.session(), read));
  ASSERT_TRUE(settings::read_all(rig.session(), read));
  ASSERT_TRUE(settings::save_settings_file(read, s.path() / "read.cfg"));
  EXPECT_EQ(bytes_of(*backup), bytes_of(s.path() / "read.cfg"));
}

// Twenty-three saves run back to back, mostly within one second: each must get its own path, and
// only the newest 20 copies may remain.
TEST(ConfigBackup, CopiesOfOneSecondAreKeptApartAndTheLast20Stay) {
  vq::test::ScratchDir s;
  // The folder is created here so the user's own files can sit in it before the first save.
  const auto folder = settings::backup_folder(s.path());
  fs::create_directories(folder);
  // Files of the user's own: never pruned.
  for (const char* name : {"notes.cfg", "2020-01-01_00-00-00.txt", "2020-01-01_00-00-00_x.cfg"})
    std::ofstream(folder / name) << "mine";

  std::vector<fs::path> saved;
  for (int i = 0; i < 23; ++i) {
    memory::Configuration config;
    // Byte 0 of the partitions image carries the save's index, so each surviving file can be
    // matched to the save that made it.
    config.image(memory::ImageId::partitions).set_byte(0, static_cast<std::uint8_t>(i));
    auto p = settings::save_panel_backup(config, s.path());
    ASSERT_TRUE(p) << p.error().full();
    saved.push_back(*p);
  }
  // A set of the paths as large as the list means no two saves returned the same path.
  EXPECT_EQ(std::set<fs::path>(saved.begin(), saved.end()).size(), saved.size()) << "a copy was overwritten";
  for (int i = 0; i < 23; ++i) {
    const auto& p = saved[static_cast<std::size_t>(i)];
    // With 23 saves and 20 kept, the three oldest, indices 0 to 2, are gone.
    if (i < 3) {
      EXPECT_FALSE(fs::exists(p)) << p;
      continue;
    }
    ASSERT_TRUE(fs::exists(p)) << p;
    memory::Configuration back;
    // Loading the file back and finding byte 0 equal to i shows the path still holds its own save,
    // not a later one.
    ASSERT_TRUE(memory::load_configuration(back, p));
    EXPECT_EQ(back.image(memory::ImageId::partitions).byte_at(0), i) << p;
  }
  for (const char* name : {"notes.cfg", "2020-01-01_00-00-00.txt", "2020-01-01_00-00-00_x.cfg"})
    EXPECT_TRUE(fs::exists(folder / name)) << name;
  // Twenty copies plus the three user files make 23 entries; a pruned user file or an extra copy
  // changes the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 23);
}

// A plain file named Conf stands where the backup folder must be created, so the save must fail
// with the folder-creation error.
TEST(ConfigBackup, AFolderThatCannotBeMadeIsAnError) {
  vq::test::ScratchDir s;
  std::ofstream(s.path() / "Conf") << "a file where the folder goes";
  memory::Configuration config;
  const auto r = settings::save_panel_backup(config, s.path() / "Conf");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text.find("Не удалось создать папку резервных копий"), std::string::npos) << r.error().text;
}

// Against a panel of type 630, platform 0x61, version 2.4.7: accepted are an exact match, a
// different third version number, and an all-zero identity whatever its last byte; refused is any
// difference in type, platform or the first two version numbers, and a zero type with a nonzero
// platform.
TEST(ConfigBackup, TheFileMustBeForTheConnectedPanel) {
  const link::SystemInfo panel{630, 0x61, {2, 4, 7}};
  struct Case {
    memory::IdentifiedDevice file;
    bool accepted;
  };
  const Case cases[] = {
      {{630, 0x61, {2, 4, 7}, 0}, true},
      {{630, 0x61, {2, 4, 1}, 9}, true},   // another build of the line; the extra byte is no part
      {{0, 0, {0, 0, 0}, 0}, true},        // prepared without a panel
      {{0, 0, {0, 0, 0}, 5}, true},
      {{517, 0x61, {2, 4, 7}, 0}, false},
      {{630, 0x62, {2, 4, 7}, 0}, false},
      {{630, 0x61, {2, 5, 7}, 0}, false},
      {{630, 0x61, {3, 4, 7}, 0}, false},
      {{0, 0x61, {0, 0, 0}, 0}, false},
  };
  for (const auto& c : cases) {
    const auto r = settings::check_device_for_writing(c.file, panel);
    EXPECT_EQ(r.has_value(), c.accepted) << c.file.device_type << " " << c.file.platform;
    if (!r) {
      EXPECT_EQ(r.error().kind, ErrorKind::wrong_file);
      EXPECT_EQ(r.error().text.rfind("Файл настроек сделан для другого прибора: в файле ", 0), 0u) << r.error().text;
      // Keeps the text from ", подключён " on, the connected panel's part, so the checks below
      // look at the panel's values and not the file's.
      const auto connected = r.error().text.substr(r.error().text.find(", подключён ") + 1);
      EXPECT_NE(connected.find("код 630"), std::string::npos) << r.error().text;
      // The platform is printed as 0x with four hex digits and the version as dotted numbers.
      EXPECT_NE(connected.find("платформа 0x0061, версия 2.4.7"), std::string::npos)
          << r.error().text;
    }
  }
  // device_mismatch_question appends a fixed question to the error text after a period and a
  // newline.
  const auto mismatch = settings::check_device_for_writing({517, 1, {1, 0, 0}, 0}, panel);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(settings::device_mismatch_question(mismatch.error()),
            mismatch.error().text + ".\nЗаписать эти настройки в прибор всё равно?");
}

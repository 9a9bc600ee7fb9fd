// The file rules before a firmware write: the window's .tsk rule and catalogue masks, files
// of other kinds, files that are not regular, and sizes no image can have. A refused write
// sends nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "firmware/file_checks.hpp"
#include "firmware/firmware_write.hpp"
#include "memory/config_file.hpp"
#include "support/panel_rig.hpp"
#include "support/scratch_dir.hpp"

using namespace vq;
using namespace vq::firmware;
using vq::test::PanelRig;
namespace fs = std::filesystem;

namespace {

// As in the other fixture, scratch is built before dir takes its path.
class FirmwareFileRules : public ::testing::Test {
 protected:
  vq::test::ScratchDir scratch;
  fs::path dir = scratch.path();

  // A panel firmware file of `size` bytes (header 630, platform 0x61).
  fs::path firmware(const std::string& name, std::uintmax_t size) {
    const auto path = dir / name;
    // A 630 header on platform 0x61, version 2.4.8, in the low-byte-first layout the header checks
    // read.
    Bytes b{0x76, 0x02, 0x61, 0x00, 2, 4, 8};
    // At most the first 4096 bytes are written from memory: the header, then 0x5A filler. An
    // 8-byte request gives the header and one 0x5A byte.
    b.resize(std::min<std::uintmax_t>(size, 4096), 0x5A);
    b.resize(std::min<std::size_t>(b.size(), size));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // 65534 × 252 = 16514568 bytes thus costs a 4096-byte write plus a resize, with zeros after
    // the filler.
    if (size > b.size()) fs::resize_file(path, size);  // sparse: no disk for the big ones
    return path;
  }
};

}  // namespace

// Both maxima are 65534 blocks: 65534 × 252 = 16514568 over USB and 65534 × 192 = 12582528 over
// RS-485, the block sizes the write tests fill. The same figures appear in the refusal texts
// below.
TEST_F(FirmwareFileRules, SizeLimitsFollowTheBlocksTheWriteCanNumber) {
  const auto usb = image_size_limits(FirmwareLink::usb);
  EXPECT_EQ(usb.min, 8u);
  EXPECT_EQ(usb.max, 65534u * 252u);
  const auto rs485 = image_size_limits(FirmwareLink::rs485);
  EXPECT_EQ(rs485.min, 12u);
  EXPECT_EQ(rs485.max, 65534u * 192u);
}

TEST_F(FirmwareFileRules, FilesThatCannotBeFirmwareAreRefusedBeforeAnythingIsSent) {
  {
    // A configuration file saved under a firmware name: it is refused by its content, with its own
    // text, not by its name.
    const auto cfg = dir / "630M_settings.tsk";
    const Bytes bytes = memory::serialize_configuration(memory::Configuration{});
    std::ofstream(cfg, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The folder and the FIFO both carry a valid .tsk name, so only the kind of file can refuse
  // them.
  fs::create_directory(dir / "630M_folder.tsk");
  // mkfifo returns 0 on success; the ASSERT stops the test if the FIFO cannot be made.
  ASSERT_EQ(::mkfifo((dir / "630M_fifo.tsk").c_str(), 0600), 0);
  // Valid content under .TSK or .bin is refused for format. The extension test is exact and
  // case-sensitive, unlike the catalogue mask below.
  firmware("630M_good.TSK", 300);
  firmware("630M_good.bin", 300);
  struct Case {
    fs::path file;
    FirmwareLink over;
    std::optional<ErrorKind> kind;  // none: accepted
    const char* refusal;  // a part of the text
  };
  // The limits are inclusive: 8 bytes and exactly 16514568 pass over USB, and one byte less or
  // more fails. Under the minimum the kind is wrong_file, over the maximum it is too_large, and
  // the text quotes the file's actual size.
  const Case cases[] = {
      {firmware("630M_smallest.tsk", 8), FirmwareLink::usb, std::nullopt, ""},
      {firmware("630M_largest.tsk", 65534u * 252u), FirmwareLink::usb, std::nullopt, ""},
      {firmware("readme.tsk", 7), FirmwareLink::usb, ErrorKind::wrong_file,
       "его размер 7 байт, а файл ПО занимает от 8 до 16514568 байт"},
      {firmware("630M_huge.tsk", 100u << 20), FirmwareLink::usb, ErrorKind::too_large, "его размер 104857600 байт"},
      {firmware("630M_over.tsk", 65534u * 252u + 1), FirmwareLink::usb, ErrorKind::too_large, "16514569"},
      {firmware("526_short.tsk", 11), FirmwareLink::rs485, ErrorKind::wrong_file, "от 12 до 12582528 байт"},
      {dir / "630M_settings.tsk", FirmwareLink::usb, ErrorKind::wrong_file, "это файл настроек, а не файл прошивки"},
      {dir / "630M_folder.tsk", FirmwareLink::usb, ErrorKind::wrong_file, "это папка"},
      {dir / "630M_fifo.tsk", FirmwareLink::usb, ErrorKind::wrong_file, "не обычный файл"},
      {dir / "630M_good.TSK", FirmwareLink::usb, ErrorKind::wrong_file, "Выбранный Вами файл не соответствует формату!"},
      {dir / "630M_good.bin", FirmwareLink::usb, ErrorKind::wrong_file, "Выбранный Вами файл не соответствует формату!"},
      {dir / "630M_missing.tsk", FirmwareLink::usb, ErrorKind::not_found, "Не удалось открыть файл ПО"},
  };
  for (const auto& c : cases) {
    const auto r = check_file_rules(c.file, c.over);
    if (!c.kind) {
      // continue skips the refusal checks for an accepted file.
      EXPECT_TRUE(r) << c.file << ": " << r.error().full();
      continue;
    }
    ASSERT_FALSE(r) << c.file;
    EXPECT_EQ(r.error().kind, *c.kind) << c.file;
    // Only a fragment of the text is compared, so the full wording may carry more.
    EXPECT_NE(r.error().text.find(c.refusal), std::string::npos) << c.file << ": " << r.error().text;
  }

  // The write itself reads no FIFO and no file larger than an image: nothing reaches the panel.
  for (const auto& name : {"630M_huge.tsk", "630M_fifo.tsk"}) {
    // Each file gets a fresh rig and no connect_usb. Zero frames means the file was refused before
    // even a search went out.
    PanelRig rig;
    const auto w = write_usb(rig.session(), dir / name);
    EXPECT_FALSE(w) << name;
    EXPECT_TRUE(rig.p().firmware().empty()) << name;
    EXPECT_EQ(rig.p().stats().frames, 0u) << name;
  }
  // write_usb refuses the oversized file with too_large, the same kind check_file_rules gave.
  PanelRig rig;
  const auto huge = write_usb(rig.session(), dir / "630M_huge.tsk");
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().kind, ErrorKind::too_large) << huge.error().full();
}

TEST_F(FirmwareFileRules, ANameOutsideTheDevicesMaskIsRefused) {
  struct Case {
    const char* name;
    const char* mask;
    bool accepted;
  };
  const Case cases[] = {
      {"630M_2_4_8.tsk", "630M*.tsk", true},
      {"630m_2_4_8.tsk", "630M*.tsk", true},  // the window's search folds ASCII case
      {"517_1_4.tsk", "630M*.tsk", false},
      {"readme.tsk", "630M*.tsk", false},
      {"517_1_4.tsk", "517*.tsk", true},
      {"630M_2_4_8.tsk", "526*.tsk", false},
      {"anything.tsk", "", true},  // a model without a mask: the header checks decide
  };
  for (const auto& c : cases) {
    // Only the file name is matched against the mask. An empty mask accepts any name, leaving the
    // decision to the header checks.
    const auto r = check_catalogue_mask(dir / c.name, c.mask, "Сорвел-630М-Q");
    EXPECT_EQ(static_cast<bool>(r), c.accepted) << c.name << " " << c.mask;
    if (!r) {
      EXPECT_EQ(r.error().kind, ErrorKind::wrong_file);
      // The text is built from the file name, the device name passed in and the mask, so it
      // changes with any of them.
      EXPECT_EQ(r.error().text, std::string("Файл ") + c.name + " не для прибора Сорвел-630М-Q: имена файлов ПО "
                                "этого прибора соответствуют маске " + c.mask);
    }
  }
}

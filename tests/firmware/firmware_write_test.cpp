// Writing firmware to the virtual panel over USB.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "firmware/firmware_write.hpp"
#include "support/panel_rig.hpp"
#include "support/scratch_dir.hpp"

using namespace vq;
using namespace vq::firmware;
using vq::test::PanelRig;
using vq::test::RecordingProgress;

namespace {

class FirmwareWrite : public ::testing::Test {
 protected:
  vq::test::ScratchDir scratch;
  std::filesystem::path dir = scratch.path();

  // Byte i is (i × 17 + 3) modulo 256, and the name carries the size, so each case writes its own
  // file.
  std::filesystem::path make_file(std::size_t size) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 17 + 3);
    const auto path = dir / ("630M_" + std::to_string(size) + ".tsk");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return path;
  }
};

}  // namespace

// Over USB the whole file goes in 252-byte blocks from byte 0. 504 bytes fill two blocks exactly,
// 505 need a third, and 7 need one. Unlike RS-485, an exact fill adds no zero block.
TEST_F(FirmwareWrite, ArrivesByteExactWithItsPaddingAndTheLinkIsClosed) {
  struct Case {
    std::size_t size, blocks;
  };
  // Each case gets a new rig, so the panel's image holds only this write. The 7-byte file is under
  // the 8-byte minimum of check_file_rules, yet write_usb sends it.
  for (Case c : {Case{504, 2}, Case{505, 3}, Case{7, 1}}) {
    PanelRig rig;
    const auto file = make_file(c.size);
    ASSERT_TRUE(connect_usb(rig.session()));
    RecordingProgress progress;
    auto r = write_usb(rig.session(), file, &progress);
    ASSERT_TRUE(r) << r.error().full();
    const Bytes& fw = rig.p().firmware();
    // The last block is padded, for example 505 bytes to 3 × 252 = 756.
    ASSERT_EQ(fw.size(), c.blocks * 252) << c.size;
    std::ifstream in(file, std::ios::binary);
    const Bytes original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(std::equal(original.begin(), original.end(), fw.begin())) << c.size;
    // Everything after the file's own bytes must be zero padding.
    EXPECT_TRUE(std::all_of(fw.begin() + static_cast<std::ptrdiff_t>(c.size), fw.end(), [](auto b) { return b == 0; }));
    EXPECT_FALSE(rig.link().connected()) << "every write ends disconnected";
    EXPECT_EQ(progress.statuses.back(), "Обновление ПО успешно завершено!");
  }
}

TEST_F(FirmwareWrite, FailuresAreReportedWith15054AndEndDisconnected) {
  PanelRig rig;
  const auto file = make_file(1000);
  ASSERT_TRUE(connect_usb(rig.session()));
  // The panel answers block 2 with status 0x02. The write stops there, keeps that status and the
  // panel-reported detail, and still ends disconnected.
  rig.p().faults().block_status_at = 2;
  rig.p().faults().block_status = 0x02;
  auto r = write_usb(rig.session(), file);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "Ошибка обновления ПО!");
  EXPECT_NE(r.error().detail.find("ошибка записи в память"), std::string::npos);
  EXPECT_EQ(r.error().kind, ErrorKind::refused_by_panel);
  EXPECT_EQ(r.error().panel_status, 0x02);
  EXPECT_FALSE(rig.link().connected());

  PanelRig gone;
  ASSERT_TRUE(connect_usb(gone.session()));
  // With the file gone, only the one frame of connect_usb's search was counted, so the file is
  // opened before any write frame.
  auto missing = write_usb(gone.session(), dir / "vanished.tsk");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text.find("vanished.tsk"), std::string::npos);
  EXPECT_EQ(gone.p().stats().frames, 1u) << "only the search went out";
}

TEST_F(FirmwareWrite, CancelIsHonouredOnlyBeforeTheFirstBlock) {
  PanelRig rig;
  const auto file = make_file(2000);
  ASSERT_TRUE(connect_usb(rig.session()));
  RecordingProgress progress;
  // A cancel already set when the write starts is honoured: the result is a cancel error and no
  // image.
  progress.cancel = true;
  auto r = write_usb(rig.session(), file, &progress);
  ASSERT_FALSE(r);
  EXPECT_TRUE(link::is_cancel(r.error())) << r.error().full();
  EXPECT_TRUE(rig.p().firmware().empty());

  PanelRig late;
  ASSERT_TRUE(connect_usb(late.session()));
  RecordingProgress later;
  // 2000 bytes need eight 252-byte blocks, since 7 × 252 = 1764 is too few, and all eight arrive
  // despite the mid-way cancel.
  later.cancel_at_percent = 50;  // asked mid-way: the transfer runs to its end
  ASSERT_TRUE(write_usb(late.session(), file, &later));
  EXPECT_EQ(late.p().firmware().size(), 8u * 252);
}

// The name follows the type and, for 630, the first version number. 630 shows three version
// numbers, while 517 shows only the last two (1.4.2 as 4.2). An unknown type is named by its
// number, with no version text and no mask.
TEST_F(FirmwareWrite, DevicesAreNamedAndGetTheirCatalogueMask) {
  struct Case {
    std::uint16_t type;
    std::array<std::uint8_t, 3> version;
    const char* name;
    const char* version_text;
    const char* mask;
  };
  const Case cases[] = {
      {630, {2, 4, 7}, "Сорвел-630М-Q", "2.4.7", "630M*.tsk"},
      {630, {1, 3, 0}, "Сорвел-630М-РТС", "1.3.0", "630M*.tsk"},
      {517, {1, 4, 2}, "Сорвел-517", "4.2", "517*.tsk"},
      {999, {1, 0, 0}, "999", "", ""},
  };
  for (const auto& c : cases) {
    PanelRig rig;
    rig.p().identity().device_type = c.type;
    rig.p().identity().version = c.version;
    auto d = connect_usb(rig.session());
    ASSERT_TRUE(d) << d.error().full();
    EXPECT_EQ(d->name, c.name);
    EXPECT_EQ(d->version_text, c.version_text);
    EXPECT_EQ(d->mask, c.mask);
  }
  PanelRig silent;
  silent.p().faults().silent = true;
  // A silent panel fails the connect itself with no_answer.
  auto failed = connect_usb(silent.session());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "Ошибка установки связи! Попробуйте еще раз!");
  EXPECT_EQ(failed.error().kind, ErrorKind::no_answer);
}

/*
 * Connects to a device over an RS-485 session and writes a firmware file into it. Rs485Steps plugs
 * into write_firmware. open_scenario keeps the table, address and length the device answers with.
 * prepare splits the file into a header and fixed-size blocks. send announces the image and then
 * sends each block, retrying every frame up to three times.
 */
#include "firmware/firmware_write_rs485.hpp"

#include <cstdio>

#include "firmware/file_checks.hpp"
#include "firmware/firmware_write.hpp"
#include "firmware/firmware_write_steps.hpp"
#include "link/rs485/frame.hpp"
#include "shell/messages.hpp"

namespace vq::firmware {
namespace {

namespace rs = link::rs485;
constexpr int kAttempts = 3;

template <class F>
Result<> with_attempts(F&& send) {
  // Returns at the first success. After three failures the last failure is what comes back.
  Result<> last;
  for (int i = 0; i < kAttempts; ++i)
    if ((last = send())) return last;
  return last;
}

// The announce (block count + 1 and the 11-byte header), then 192-byte blocks, each with
// up to three attempts. The scenario fails with 15056, the transfer with 15055.
class Rs485Steps final : public FirmwareLinkSteps {
 public:
  // file_ is held by reference, so the path must outlive the steps; write_rs485 keeps both within
  // one call.
  Rs485Steps(rs::Rs485Session& s, const std::filesystem::path& file) : s_(s), file_(file) {}

  Result<> open_scenario() override {
    auto target = rs::ScenarioControl485(s_, rs::kScenarioFirmware);
    if (!target) return fail(reworded(target.error(), 15056, shell::msg(15056)));
    target_ = *target;
    char line[48];
    std::snprintf(line, sizeof line, "numTable - 0x%04X", static_cast<unsigned>(target_.table));
    link::trace_line(s_.trace, line);
    std::snprintf(line, sizeof line, "addr - 0x%08X", static_cast<unsigned>(target_.address));
    link::trace_line(s_.trace, line);
    std::snprintf(line, sizeof line, "lenTabl - 0x%08X", static_cast<unsigned>(target_.length));
    link::trace_line(s_.trace, line);
    return {};
  }

  Result<> prepare(ByteView file) override {
    blocks_ = rs485_blocks(file, header_);
    count_ = blocks_.size() / rs::kBlockSize;
    // Block numbers run from 1 to count_, and the announce carries count_ + 1, all as 16-bit
    // values, so a count whose announce would pass 0xFFFF is refused.
    if (count_ + 1 > 0xFFFF) return fail(ErrorKind::too_large, "Файл ПО слишком велик: " + file_.string());
    return {};
  }

  Result<> send(link::Progress& progress) override {
    auto announced = with_attempts([&] {
      return rs::WriteInitTable485(s_, target_.table, target_.address, static_cast<std::uint16_t>(count_ + 1), header_);
    });
    if (!announced) return fail(reworded(announced.error(), 15055, shell::msg(15055)));
    for (std::size_t j = 0; j < count_; ++j) {
      // Block j covers bytes j*kBlockSize up to (j+1)*kBlockSize of blocks_, and it goes out
      // numbered j + 1.
      const auto first = static_cast<std::uint32_t>(j * rs::kBlockSize);
      auto sent = with_attempts([&] {
        return rs::WriteTableData485(s_, static_cast<std::uint16_t>(j + 1), first,
                                     first + static_cast<std::uint32_t>(rs::kBlockSize), blocks_);
      });
      if (!sent) {
        Error e = reworded(sent.error(), 15055, shell::msg(15055));
        e.detail = "блок " + std::to_string(j + 1) + ": " + e.detail;
        return fail(std::move(e));
      }
      // Percent of the blocks sent before this one: with 6 blocks the last one shows 83, and
      // write_firmware sets 100 afterwards.
      progress.percent(static_cast<int>(j * 100 / count_));
    }
    return {};
  }

 private:
  rs::Rs485Session& s_;
  const std::filesystem::path& file_;
  rs::ScenarioAnswer target_;
  Bytes header_;
  Bytes blocks_;
  std::size_t count_ = 0;
};

}  // namespace

Result<ConnectedDevice> connect_rs485(rs::Rs485Session& s, link::Progress* progress) {
  link::status_message(progress, 15036);
  s.pacing.wait(std::chrono::milliseconds(250));
  link::status_message(progress, 15037);
  auto found = rs::FindSystem485(s);
  if (!found) {
    link::status_message(progress, 15043);
    return fail(reworded(found.error(), 15043, shell::msg(15043)));
  }
  link::status_message(progress, 15040);
  link::SystemInfo info{found->device_type, found->platform, {found->version[0], found->version[1], found->version[2]}};
  // The name is message 15044 and the mask is 526*.tsk whatever type answered. The version text is
  // the second and third numbers only.
  return ConnectedDevice{info, shell::msg(15044),
                         std::to_string(found->version[1]) + "." + std::to_string(found->version[2]), "526*.tsk"};
}

Bytes rs485_blocks(ByteView file, Bytes& header) {
  // The block count is taken from the whole file, header included. Example with the 11-byte header
  // and 192-byte blocks: 1000 bytes give 6 blocks and a 1152-byte buffer. The 11 header bytes are
  // taken out, the remaining 989 move to the front, and zeros refill the buffer to 1152.
  const std::size_t blocks = (file.size() + rs::kBlockSize - 1) / rs::kBlockSize;
  Bytes buffer(blocks * rs::kBlockSize, 0);
  std::copy(file.begin(), file.end(), buffer.begin());
  header.assign(rs::kHeaderSize, 0);
  // An empty file gives no blocks and an all-zero header, so send only announces a count of 1.
  const std::size_t head = std::min(rs::kHeaderSize, buffer.size());
  std::copy_n(buffer.begin(), head, header.begin());
  // The rest moves up by the header's length; the count stays that of the whole file.
  buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(head));
  buffer.resize(blocks * rs::kBlockSize, 0);
  return buffer;
}

Result<> write_rs485(rs::Rs485Session& s, const std::filesystem::path& file, link::Progress* progress) {
  Rs485Steps steps(s, file);
  return write_firmware(steps, file, FirmwareLink::rs485, progress);
}

}  // namespace vq::firmware

/*
 * Connects to a device over direct USB and writes a firmware file into it by plugging UsbSteps
 * into the shared write_firmware sequence. connect_usb finds and names the device. write_usb opens
 * scenario 4, pads the whole file to 252-byte blocks, sends it as one table and closes the link
 * afterwards.
 */
#include "firmware/firmware_write.hpp"

#include "firmware/file_checks.hpp"
#include "firmware/firmware_write_steps.hpp"
#include "link/table_commands.hpp"
#include "shell/file_kind.hpp"
#include "util/atomic_file.hpp"
#include "shell/messages.hpp"

namespace vq::firmware {
namespace {

// Table 0 at address 0, the whole file in 252-byte blocks; every failure is 15054.
class UsbSteps final : public FirmwareLinkSteps {
 public:
  explicit UsbSteps(link::Session& s) : s_(s) {}

  Result<> open_scenario() override {
    if (auto sc = link::ScenarioControl(s_, 4); !sc) return fail(failed(sc.error()));
    return {};
  }
  Result<> prepare(ByteView file) override {
    // The padded image is kept for send, which write_firmware calls only after prepare has
    // succeeded.
    image_ = padded_image(file, kUsbFirmwareBlock);
    return {};
  }
  Result<> send(link::Progress& progress) override {
    if (auto w = link::WriteTable(s_, image_, 0, 0, &progress); !w) return fail(failed(w.error()));
    return {};
  }

 private:
  static Error failed(const Error& cause) { return reworded(cause, 15054, shell::msg(15054)); }

  link::Session& s_;
  Bytes image_;
};

}  // namespace

Result<Bytes> read_firmware_file(const std::filesystem::path& file, FirmwareLink over) {
  // Looked at before opening: opening a FIFO for reading waits for a writer.
  if (auto regular = shell::check_regular_file(file, "файл ПО"); !regular) return std::unexpected(regular.error());
  const auto limits = image_size_limits(over);
  auto bytes = read_whole_file(file, "файл ПО", limits.max, "Файл ПО " + file.string() + " не подходит: ");
  return bytes;
}

Result<ConnectedDevice> connect_usb(link::Session& s, link::Progress* progress) {
  auto found = link::connect_panel(s, link::SearchKind::byte_wise, progress);
  if (!found) {
    Error e = found.error();
    // Only 15083 is renamed to 15043; any other failure passes through with its own id and text.
    if (e.message_id == 15083) {  // this window's own text for a failed search
      e.message_id = 15043;
      e.text = shell::msg(15043);
    }
    return fail(e);
  }
  ConnectedDevice d{*found, link::device_name(*found), {}, {}};
  const auto& v = found->version;
  // A type other than panel or GSM keeps an empty version text and mask, so no catalogue of files
  // is narrowed to it.
  if (found->device_type == link::kDevicePanel) {
    d.version_text = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
    d.mask = "630M*.tsk";
  } else if (found->device_type == link::kDeviceGsm) {
    d.version_text = std::to_string(v[1]) + "." + std::to_string(v[2]);
    d.mask = "517*.tsk";
  }
  return d;
}

Bytes padded_image(ByteView file, std::size_t block) {
  Bytes image(file.begin(), file.end());
  // Example: 500 bytes with 252-byte blocks leave 248 over, so 4 zero bytes are added to make 504.
  // A whole multiple of the block, or an empty file, is left as it is.
  if (const auto rest = image.size() % block) image.resize(image.size() + block - rest, 0);
  return image;
}

Result<> write_usb(link::Session& s, const std::filesystem::path& file, link::Progress* progress) {
  struct CloseAtEnd {
    link::DeviceLink& link;
    ~CloseAtEnd() { link.close(); }
  } close_at_end{s.link};

  UsbSteps steps(s);
  return write_firmware(steps, file, FirmwareLink::usb, progress);
}

}  // namespace vq::firmware

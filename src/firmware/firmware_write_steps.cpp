#include "firmware/firmware_write_steps.hpp"

#include "firmware/firmware_write.hpp"
#include "shell/messages.hpp"

namespace vq::firmware {
namespace {

// The percent and statuses of the caller, and never a cancel.
class WithoutCancel final : public link::Progress {
 public:
  explicit WithoutCancel(link::Progress* inner) : inner_(inner) {}
  void percent(int v) override {
    if (inner_) inner_->percent(v);
  }
  void status(std::string_view t) override {
    if (inner_) inner_->status(t);
  }

 private:
  link::Progress* inner_;
};

}  // namespace

Result<> write_firmware(FirmwareLinkSteps& steps, const std::filesystem::path& file, FirmwareLink over,
                        link::Progress* progress) {
  auto bytes = read_firmware_file(file, over);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto r = steps.open_scenario(); !r) return r;
  link::status_message(progress, 15048);
  if (auto r = steps.prepare(*bytes); !r) return r;
  link::status_message(progress, 15049);
  link::set_percent(progress, 0);
  // The only look at a cancel: before the image is announced.
  if (auto c = link::check_cancel(progress); !c) return c;
  WithoutCancel frames(progress);
  if (auto r = steps.send(frames); !r) return r;
  link::set_percent(progress, 100);
  link::status_message(progress, 15053);
  link::set_percent(progress, 0);
  return {};
}

}  // namespace vq::firmware

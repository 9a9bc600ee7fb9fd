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

void status(link::Progress* p, int id) {
  if (p) p->status(shell::msg(id));
}

void percent(link::Progress* p, int value) {
  if (p) p->percent(value);
}

}  // namespace

Result<> write_firmware(FirmwareLinkSteps& steps, const std::filesystem::path& file, FirmwareLink over,
                        link::Progress* progress) {
  auto bytes = read_firmware_file(file, over);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto r = steps.open_scenario(); !r) return r;
  status(progress, 15048);
  if (auto r = steps.prepare(*bytes); !r) return r;
  status(progress, 15049);
  percent(progress, 0);
  // The only look at a cancel: before the image is announced.
  if (auto c = link::check_cancel(progress); !c) return c;
  WithoutCancel frames(progress);
  if (auto r = steps.send(frames); !r) return r;
  percent(progress, 100);
  status(progress, 15053);
  percent(progress, 0);
  return {};
}

}  // namespace vq::firmware

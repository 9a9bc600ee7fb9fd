#pragma once
// A virtual panel that goes away in the middle of an exchange, served over the link bridge:
// after a given number of transfers it takes nothing more and the bridge closes the
// connection and its socket, as an unplugged cable or a dropped connection would.
#include <atomic>
#include <functional>
#include <string>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "link/device_side.hpp"
#include "sim/virtual_panel.hpp"
#include "support/bridge_server_thread.hpp"

namespace vq::test {

class VanishingPanel {
 public:
  // Goes away on the transfer after the first `transfers` ones (by default: once told).
  explicit VanishingPanel(sim::VirtualPanel& panel, std::size_t transfers = SIZE_MAX) : device_(panel, transfers) {
    server_ = std::make_unique<BridgeServerThread>(device_);
    device_.on_gone = [this] { server_->stop_serving(); };
  }

  // The device URI to connect to.
  const std::string& uri() const { return server_->uri(); }
  // Goes away on the transfer after the next `transfers` ones.
  void go_away_after(std::size_t transfers) { device_.limit = device_.count + transfers; }
  bool gone() const { return device_.gone; }
  // Transfers the panel took in before it went away.
  std::size_t received() const { return device_.count; }

 private:
  struct Device final : link::DeviceSide {
    Device(sim::VirtualPanel& p, std::size_t after) : panel(p), limit(after) {}
    void receive(ByteView transfer) override {
      if (gone) return;
      if (count >= limit) {
        gone = true;
        if (on_gone) on_gone();
        return;
      }
      ++count;
      panel.receive(transfer);
    }
    std::optional<Bytes> take_answer() override {
      if (gone) return std::nullopt;
      return panel.take_answer();
    }
    void reset_exchange() override { panel.reset_exchange(); }

    sim::VirtualPanel& panel;
    std::atomic<std::size_t> limit;
    std::atomic<std::size_t> count{0};
    std::atomic<bool> gone{false};
    std::function<void()> on_gone;
  };

  Device device_;
  std::unique_ptr<BridgeServerThread> server_;  // stops before the device it serves goes
};

}  // namespace vq::test

#pragma once
// A device served over the link bridge on a Unix socket, from a thread, for as long as the
// object lives.
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "link/bridge_server.hpp"

namespace vq::test {

class BridgeServerThread {
 public:
  explicit BridgeServerThread(link::DeviceSide& device) {
    static std::atomic<int> serial{0};
    const auto socket = std::filesystem::temp_directory_path() /
                        ("vq-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".sock");
    uri_ = "unix:" + socket.string();
    link::ServeOptions options;
    options.on_listening = [this](const std::string&) { listening_ = true; };
    thread_ = std::thread([this, &device, options] {
      (void)link::serve_bridge(device, uri_, stop_, options);
      ended_ = true;
    });
    // A server that could not listen ends at once: the test then fails to connect instead
    // of waiting here for ever.
    while (!listening_ && !ended_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~BridgeServerThread() {
    stop_ = true;
    thread_.join();
  }
  BridgeServerThread(const BridgeServerThread&) = delete;
  BridgeServerThread& operator=(const BridgeServerThread&) = delete;

  const std::string& uri() const { return uri_; }
  // Ends serving from any thread, the server's own included: the client's connection and the
  // socket close, as when the far end goes away. The destructor still joins.
  void stop_serving() { stop_ = true; }

 private:
  std::string uri_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> listening_{false};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

}  // namespace vq::test

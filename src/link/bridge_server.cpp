/*
 * Serves a device over the bridge. serve_bridge opens a listener and handles clients one at a
 * time; for each, Server reads records, hands every transfer to the DeviceSide and sends each
 * non-empty answer back as a record. The device exchange is reset at the start of each client. The
 * stop flag, checked once per poll interval, and an optional client limit end serving; a client's
 * own errors only disconnect that client, while listener errors end serve_bridge with the error.
 */
#include "link/bridge_server.hpp"

#include <array>
#include <chrono>
#include <string>

#include "link/bridge_address.hpp"
#include "link/bridge_codec.hpp"
#include "link/bridge_socket.hpp"

namespace vq::link {
namespace {

class Server {
 public:
  Server(DeviceSide& device, const ServeOptions& options) : device_(device), o_(options) {}

  // The stop pointer is optional; without it only the client limit or an error ends serving.
  bool stopping() const { return o_.stop && o_.stop->load(); }

  void log(const std::string& line) const {
    if (o_.log) o_.log(line);
  }

  // Returns when the client leaves, breaks the format or serving is stopped.
  void serve_client(const SocketFd& client) {
    // Each client starts on a fresh exchange, whatever the previous client left half done.
    device_.reset_exchange();
    RecordReader reader;
    std::array<std::uint8_t, 16384> chunk{};
    auto last_heard = std::chrono::steady_clock::now();
    while (!stopping()) {
      auto ready = wait_readable(client.get(), o_.poll_interval);
      if (!ready) return log("Клиент отключён: " + ready.error().text);
      if (!*ready) {
        // The idle time counts from the last time the socket was readable; a zero or negative
        // timeout turns the check off. With a 100 ms poll interval and a 5000 ms idle timeout, a
        // silent client is dropped after about 50 empty polls.
        if (o_.idle_timeout.count() > 0 && std::chrono::steady_clock::now() - last_heard >= o_.idle_timeout)
          return log("Клиент отключён: нет данных дольше " + std::to_string(o_.idle_timeout.count()) + " мс");
        continue;
      }
      // Readability counts as hearing from the client even if the recv that follows finds no
      // bytes.
      last_heard = std::chrono::steady_clock::now();
      auto got = receive_some(client.get(), chunk);
      if (!got) {
        return log(got.error().kind == ErrorKind::link_closed ? "Клиент отключился"
                                                        : "Клиент отключён: " + got.error().text);
      }
      reader.feed(std::span(chunk).first(*got));
      // One chunk may hold several records or only part of one, so records are drained until next
      // reports none complete.
      for (;;) {
        auto record = reader.next();
        if (!record) return log("Клиент отключён: " + record.error().text);
        if (!*record) break;
        if (auto r = pass_to_device(client, **record); !r) return log("Клиент отключён: " + r.error().text);
      }
    }
  }

 private:
  // Answers are taken until take_answer returns none; empty ones are skipped because encode_record
  // refuses an empty transfer.
  Result<> pass_to_device(const SocketFd& client, const Bytes& transfer) {
    device_.receive(transfer);
    while (auto answer = device_.take_answer()) {
      if (answer->empty()) continue;
      auto record = encode_record(*answer);
      if (!record) return std::unexpected(record.error());
      if (auto sent = send_all(client.get(), *record, o_.write_timeout); !sent) return sent;
    }
    return {};
  }

  DeviceSide& device_;
  // A reference to serve_bridge's own options parameter, so a Server lives only within that call.
  const ServeOptions& o_;
};

}  // namespace

Result<> serve_bridge(DeviceSide& device, std::string_view listen_uri, ServeOptions options) {
  auto address = parse_bridge_uri(listen_uri, BridgeRole::listen);
  if (!address) return std::unexpected(address.error());
  auto listener = Listener::open(*address);
  if (!listener) {
    Error e = listener.error();
    return fail(Error{0, "Не удалось открыть мост " + address->uri() + " для приёма подключений", e.text, e.kind});
  }
  if (options.on_listening) options.on_listening(listener->uri());

  Server server(device, options);
  int served = 0;
  // A max_clients of 0 or less means no limit; with 1, serving ends after the first client leaves.
  while (!server.stopping() && (options.max_clients <= 0 || served < options.max_clients)) {
    auto ready = wait_readable(listener->fd(), options.poll_interval);
    if (!ready) return std::unexpected(ready.error());
    if (!*ready) continue;
    auto client = listener->accept_client();
    if (!client) return fail(ErrorKind::io, "Мост не может принять подключение", client.error().text);
    // A client that gave up before accept is neither counted nor logged.
    if (!*client) continue;
    ++served;
    server.log("Клиент подключился");
    server.serve_client(*client);
  }
  return {};
}

Result<> serve_bridge(DeviceSide& device, std::string_view listen_uri, const std::atomic<bool>& stop,
                      ServeOptions options) {
  // The caller's flag is reached through this pointer for the whole call.
  options.stop = &stop;
  return serve_bridge(device, listen_uri, std::move(options));
}

}  // namespace vq::link

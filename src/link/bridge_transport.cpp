/*
 * The client side of the bridge as a Transport. write wraps each transfer in one record and sends
 * it whole; read waits for records from the socket, queues them and hands out their bytes. A
 * socket or format error breaks the transport for good: the socket is closed and every later write
 * or read returns that same error, though answers already queued can still be read. BridgeEndpoint
 * makes a connection on discover and counts one device when it succeeds.
 */
#include "link/bridge_transport.hpp"

#include <array>
#include <chrono>

namespace vq::link {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

BridgeTransport::BridgeTransport(SocketFd socket, std::string uri, Millis write_timeout)
    : socket_(std::move(socket)), uri_(std::move(uri)), write_timeout_(write_timeout) {}

// Closes the socket and remembers the error, which later calls then return.
std::unexpected<Error> BridgeTransport::broken(Error e) {
  socket_.reset();
  broken_ = e;
  return std::unexpected(std::move(e));
}

Result<> BridgeTransport::write(ByteView data) {
  if (broken_) return std::unexpected(*broken_);
  auto record = encode_record(data);
  if (!record) return std::unexpected(record.error());
  auto sent = send_all(socket_.get(), *record, write_timeout_);
  if (sent) return {};
  Error e{0, "Не удалось передать данные мосту " + uri_, sent.error().text, sent.error().kind};
  // Part of a record may have gone out: the stream is out of step for good.
  return broken(std::move(e));
}

Result<std::size_t> BridgeTransport::read(std::span<std::uint8_t> buf, Millis timeout) {
  if (buf.empty()) return 0;
  // Queued bytes come first, even once the transport is broken.
  if (auto n = queue_.take(buf); n > 0) return n;
  if (broken_) return std::unexpected(*broken_);

  const auto deadline = Clock::now() + timeout;
  std::array<std::uint8_t, 16384> chunk{};
  for (;;) {
    // The time left is recomputed on each pass, so chunks that hold only part of a record do not
    // extend the wait: with a 2000 ms time-out and a partial record at 1500 ms, the next wait gets
    // 500 ms.
    const auto left = std::max(Millis{0}, std::chrono::ceil<Millis>(deadline - Clock::now()));
    auto ready = wait_readable(socket_.get(), left);
    if (!ready) return broken(Error{0, "Ошибка связи с мостом " + uri_, ready.error().text, ErrorKind::io});
    // Running out of time is not a break; the transport stays usable for the next read.
    if (!*ready) return fail(no_answer_error());

    auto got = receive_some(socket_.get(), chunk);
    if (!got) {
      if (got.error().kind == ErrorKind::link_closed)
        return broken(Error{0, "Мост " + uri_ + " закрыл соединение", {}, ErrorKind::link_closed});
      return broken(Error{0, "Ошибка связи с мостом " + uri_, got.error().text, ErrorKind::io});
    }
    reader_.feed(std::span(chunk).first(*got));
    std::optional<Error> bad_record;
    // Every complete record in the buffer is queued before the bad one ends the loop.
    for (;;) {
      auto record = reader_.next();
      if (!record) {
        bad_record = Error{0, "Мост " + uri_ + " нарушил формат записей", record.error().text, ErrorKind::io};
        break;
      }
      if (!*record) break;
      queue_.push(std::move(**record));
    }
    // Records that came intact before the bad one are still the device's answers.
    if (bad_record) {
      auto e = broken(std::move(*bad_record));
      if (auto n = queue_.take(buf); n > 0) return n;
      return e;
    }
    // If the chunk completed no record, the loop waits again for the rest.
    if (auto n = queue_.take(buf); n > 0) return n;
  }
}

BridgeEndpoint::BridgeEndpoint(BridgeAddress address, Millis connect_timeout)
    : address_(std::move(address)), connect_timeout_(connect_timeout) {}

Result<std::unique_ptr<BridgeEndpoint>> BridgeEndpoint::open(std::string_view uri, Millis connect_timeout) {
  auto address = parse_bridge_uri(uri, BridgeRole::connect);
  if (!address) return std::unexpected(address.error());
  return std::make_unique<BridgeEndpoint>(std::move(*address), connect_timeout);
}

Endpoint::Discovery BridgeEndpoint::discover() {
  Discovery d;
  auto socket = connect_socket(address_, connect_timeout_);
  // A failed connect reports only the reason text and opens no transport.
  if (!socket) {
    d.error = "Нет связи с мостом " + address_.uri() + ": " + socket.error().text;
    return d;
  }
  d.count = 1;
  d.transport = std::make_unique<BridgeTransport>(std::move(*socket), address_.uri());
  return d;
}

}  // namespace vq::link

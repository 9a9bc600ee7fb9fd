/*
 * Reaches a panel over libusb. UsbEndpoint::discover starts one libusb context on its first call
 * and lists the devices. It counts those whose vendor and product ids are in ids_, and opens a
 * device only when exactly one matches. open_device claims the first interface setting that has
 * both a bulk OUT and a bulk IN pipe, then wraps the handle in a UsbTransport. Each transport
 * shares the context through a shared_ptr, so libusb_exit waits for the last holder. A read
 * fetches one whole bulk IN transfer into rx_ and hands it out across as many read calls as it
 * takes.
 */
#include "link/usb_transport.hpp"

#include <libusb.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "util/bytes.hpp"

namespace vq::link {

// One libusb session; transports keep it alive after their endpoint is gone.
class UsbContext {
 public:
  explicit UsbContext(libusb_context* ctx) : ctx_(ctx) {}
  UsbContext(const UsbContext&) = delete;
  UsbContext& operator=(const UsbContext&) = delete;
  // This runs only when the endpoint and every transport built from it have dropped their
  // shared_ptr, so no open device handle outlives its context.
  ~UsbContext() { libusb_exit(ctx_); }
  libusb_context* get() const { return ctx_; }

 private:
  libusb_context* ctx_;
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kTextUnplugged = "Прибор отключён от USB";

std::string usb_text(int rc) { return libusb_strerror(rc); }




// libusb takes 0 as "wait for ever"; nothing here may.
unsigned timeout_arg(Millis t) {
  // For example, 0 ms or a negative time-out becomes 1 ms, and anything above UINT_MAX is cut to
  // UINT_MAX.
  return static_cast<unsigned>(std::clamp<long long>(t.count(), 1, UINT_MAX));
}

// The endpoint addresses of one interface setting, plus the IN pipe's packet size, which sets the
// size of the receive buffer.
struct BulkPair {
  int interface_number = -1;
  int alt_setting = 0;
  std::uint8_t out = 0;
  std::uint8_t in = 0;
  std::size_t in_packet = 64;
};

bool is_bulk(const libusb_endpoint_descriptor& e) {
  return (e.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK;
}

std::optional<BulkPair> find_bulk_pair(const libusb_config_descriptor& cfg) {
  for (int i = 0; i < cfg.bNumInterfaces; ++i) {
    const libusb_interface& iface = cfg.interface[i];
    for (int a = 0; a < iface.num_altsetting; ++a) {
      const libusb_interface_descriptor& alt = iface.altsetting[a];
      std::optional<std::uint8_t> out;
      std::optional<std::uint8_t> in;
      std::size_t in_packet = 0;
      for (int e = 0; e < alt.bNumEndpoints; ++e) {
        const libusb_endpoint_descriptor& ep = alt.endpoint[e];
        if (!is_bulk(ep)) continue;
        if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN) {
          if (!in) {
            in = ep.bEndpointAddress;
            // Only the low 11 bits of wMaxPacketSize hold the packet size, so the bits above them
            // are masked off.
            in_packet = ep.wMaxPacketSize & 0x7FF;
          }
        } else if (!out) {
          out = ep.bEndpointAddress;
        }
      }
      // The first setting that has both directions wins. A packet size of zero falls back to 64.
      if (out && in)
        return BulkPair{alt.bInterfaceNumber, alt.bAlternateSetting, *out, *in, in_packet ? in_packet : 64};
    }
  }
  return std::nullopt;
}

class UsbTransport final : public Transport {
 public:
  UsbTransport(std::shared_ptr<UsbContext> context, libusb_device_handle* handle, const BulkPair& pipes,
               const UsbOptions& options)
      : context_(std::move(context)), handle_(handle), pipes_(pipes), write_timeout_(options.write_timeout) {
    const std::size_t packet = pipes.in_packet;
    // The buffer is a whole number of IN packets, and at least one. For example, read_size 100
    // with 64-byte packets gives (100 + 63) / 64 = 2 packets, so 128 bytes, and read_size 0 gives
    // 64.
    rx_.resize(std::max<std::size_t>(1, (options.read_size + packet - 1) / packet) * packet);
  }
  UsbTransport(const UsbTransport&) = delete;
  UsbTransport& operator=(const UsbTransport&) = delete;

  ~UsbTransport() override {
    // The interface is released before the handle is closed, and claim order in open_device is the
    // reverse.
    libusb_release_interface(handle_, pipes_.interface_number);
    libusb_close(handle_);
  }

  Result<> write(ByteView data) override {
    if (data.empty()) return fail(ErrorKind::io, "Пустая передача");
    // libusb does not write through the pointer of an OUT transfer.
    auto* p = const_cast<std::uint8_t*>(data.data());
    std::size_t left = data.size();
    while (left > 0) {
      int sent = 0;
      const int rc = libusb_bulk_transfer(handle_, pipes_.out, p, static_cast<int>(std::min<std::size_t>(left, INT_MAX)),
                                          &sent, timeout_arg(write_timeout_));
      // The pointer and count move by whatever was sent before rc is looked at, so bytes from a
      // partial transfer are never sent twice.
      p += sent;
      left -= static_cast<std::size_t>(sent);
      if (rc == 0 && sent > 0) continue;
      // A time-out that still moved some bytes is a partial write: go on with the rest.
      if (rc == LIBUSB_ERROR_TIMEOUT && sent > 0) continue;
      if (rc == LIBUSB_ERROR_TIMEOUT) return failure("Прибор не принимает данные по USB", ErrorKind::no_answer, rc);
      // A halted pipe stays halted until cleared: the next exchange must not meet it again.
      if (rc == LIBUSB_ERROR_PIPE) libusb_clear_halt(handle_, pipes_.out);
      // Success with nothing sent would loop for ever, so it is reported as an I/O failure.
      if (rc == 0) return failure("Прибор не принял данные по USB", ErrorKind::io, LIBUSB_ERROR_IO);
      return usb_failure("Ошибка записи в прибор по USB", rc);
    }
    return {};
  }

  Result<std::size_t> read(std::span<std::uint8_t> buf, Millis timeout) override {
    if (buf.empty()) return 0;
    // Bytes left over from the previous bulk transfer are served first without asking the device,
    // so a reply is never requested twice.
    if (rx_pos_ < rx_len_) return hand_out(buf);
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      // Rounding up keeps a remaining fraction of a millisecond from becoming 0, and timeout_arg
      // raises any 0 to 1.
      const auto left = std::chrono::ceil<Millis>(deadline - Clock::now());
      int got = 0;
      const int rc = libusb_bulk_transfer(handle_, pipes_.in, rx_.data(), static_cast<int>(rx_.size()), &got,
                                          timeout_arg(left));
      if (got > 0) {
        // Even with an error the bytes that came are the device's: keep them.
        rx_len_ = static_cast<std::size_t>(got);
        rx_pos_ = 0;
        return hand_out(buf);
      }
      if (rc == 0 && Clock::now() < deadline) continue;  // a zero-length packet: nothing yet
      // A time-out, or an empty packet at or after the deadline, is the common no-answer failure
      // every transport gives.
      if (rc == 0 || rc == LIBUSB_ERROR_TIMEOUT) return fail(no_answer_error());
      if (rc == LIBUSB_ERROR_PIPE) libusb_clear_halt(handle_, pipes_.in);
      return usb_failure("Ошибка чтения из прибора по USB", rc);
    }
  }

  // Writes are synchronous, so nothing is pending; the receive buffer is never dropped.
  void flush() override {}

 private:
  std::size_t hand_out(std::span<std::uint8_t> buf) {
    // Copies no more than the caller asked for. The rest stays in rx_ for the next read.
    const std::size_t n = std::min(buf.size(), rx_len_ - rx_pos_);
    std::copy_n(rx_.begin() + static_cast<std::ptrdiff_t>(rx_pos_), n, buf.begin());
    rx_pos_ += n;
    return n;
  }

  static std::unexpected<Error> failure(std::string text, ErrorKind kind, int rc) {
    return fail(kind, std::move(text), usb_text(rc));
  }

  static std::unexpected<Error> usb_failure(std::string text, int rc) {
    // A vanished device becomes link_closed with the unplugged text, whatever the operation was.
    if (rc == LIBUSB_ERROR_NO_DEVICE) return fail(ErrorKind::link_closed, std::string(kTextUnplugged));
    return failure(std::move(text), ErrorKind::io, rc);
  }

  std::shared_ptr<UsbContext> context_;
  libusb_device_handle* handle_;
  BulkPair pipes_;
  Millis write_timeout_;
  // rx_pos_ never passes rx_len_, and rx_len_ never passes rx_.size(). When they are equal, the
  // next read goes to the device.
  Bytes rx_;  // what the last bulk IN request brought
  std::size_t rx_len_ = 0;
  std::size_t rx_pos_ = 0;
};

std::string where(libusb_device* dev, const UsbId& id) {
  return "прибор USB " + id.text() + " (шина " + std::to_string(libusb_get_bus_number(dev)) + ", адрес " +
         std::to_string(libusb_get_device_address(dev)) + ")";
}

// Opens, detaches a kernel driver if one holds it, and claims the bulk interface.
Result<std::unique_ptr<Transport>> open_device(const std::shared_ptr<UsbContext>& context, libusb_device* dev,
                                               const UsbId& id, const UsbOptions& options) {
  auto failed = [&](std::string_view what, int rc) {
    std::string text = "Не удалось открыть " + where(dev, id) + ": " + std::string(what) + ": " + usb_text(rc);
    // A missing-rights error gets a hint that names the CLI command which prints the udev rule.
    if (rc == LIBUSB_ERROR_ACCESS) text += ". Нет прав доступа к устройству: установите правило udev (vantorq-cli usb udev-rule)";
    return fail(ErrorKind::io, std::move(text));
  };

  libusb_config_descriptor* cfg = nullptr;
  if (int rc = libusb_get_active_config_descriptor(dev, &cfg); rc != 0) return failed("нет активной конфигурации", rc);
  const auto pipes = find_bulk_pair(*cfg);
  // The pipes are copied out of the descriptor, so it can be freed here, before any later return.
  libusb_free_config_descriptor(cfg);
  if (!pipes) return fail(ErrorKind::io, "У устройства " + where(dev, id) + " нет интерфейса с каналами bulk OUT и bulk IN");

  libusb_device_handle* handle = nullptr;
  if (int rc = libusb_open(dev, &handle); rc != 0) return failed("открытие", rc);
  // Not every platform supports detaching; claiming then tells whether the interface is free.
  libusb_set_auto_detach_kernel_driver(handle, 1);
  // A claim that fails closes the handle, so nothing stays open. Each later failure undoes claim
  // and open in reverse order.
  if (int rc = libusb_claim_interface(handle, pipes->interface_number); rc != 0) {
    libusb_close(handle);
    return failed("захват интерфейса", rc);
  }
  // Setting 0 is the one in effect after a claim, so only another setting has to be selected.
  if (pipes->alt_setting != 0) {
    if (int rc = libusb_set_interface_alt_setting(handle, pipes->interface_number, pipes->alt_setting); rc != 0) {
      libusb_release_interface(handle, pipes->interface_number);
      libusb_close(handle);
      return failed("выбор альтернативной настройки интерфейса", rc);
    }
  }
  return std::make_unique<UsbTransport>(context, handle, *pipes, options);
}

}  // namespace

UsbEndpoint::UsbEndpoint(std::vector<UsbId> ids, UsbOptions options) : ids_(std::move(ids)), options_(options) {}

UsbEndpoint::~UsbEndpoint() = default;

Endpoint::Discovery UsbEndpoint::discover() {
  Discovery d;
  // With no ids to look for, the error is not_configured and libusb is never started.
  if (ids_.empty()) {
    d.error = std::string(kTextNoUsbIds);
    d.error_kind = ErrorKind::not_configured;
    return d;
  }
  // The context is made once and kept in context_. Later calls reuse it, and transports share it.
  if (!context_) {
    libusb_setlocale("ru");  // libusb's own error texts in the interface's language
    libusb_context* ctx = nullptr;
    if (int rc = libusb_init(&ctx); rc != 0) {
      d.error = "Не удалось запустить libusb: " + usb_text(rc);
      return d;
    }
    context_ = std::make_shared<UsbContext>(ctx);
  }

  libusb_device** list = nullptr;
  const ssize_t n = libusb_get_device_list(context_->get(), &list);
  if (n < 0) {
    d.error = "Не удалось получить список устройств USB: " + usb_text(static_cast<int>(n));
    return d;
  }
  libusb_device* found = nullptr;
  UsbId found_id;
  // Every match is counted, but found keeps only the last, which is used only when the count is
  // one.
  for (ssize_t i = 0; i < n; ++i) {
    libusb_device_descriptor desc{};
    if (libusb_get_device_descriptor(list[i], &desc) != 0) continue;
    const UsbId id{desc.idVendor, desc.idProduct};
    if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) continue;
    ++d.count;
    found = list[i];
    found_id = id;
  }
  // Only one panel can be served: with two or more nothing is opened.
  if (d.count == 1) {
    auto transport = open_device(context_, found, found_id, options_);
    if (transport)
      d.transport = std::move(*transport);
    else
      d.error = transport.error().text;
  }
  // Freeing with unref 1 drops the list's references. libusb_open holds its own reference to the
  // device, so an opened transport stays valid.
  libusb_free_device_list(list, 1);
  return d;
}

}  // namespace vq::link

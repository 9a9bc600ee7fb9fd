// An FTDI adapter through libftdi1, opened by its place among the attached ones.
#include <ftdi.h>

#include <thread>

#include "link/rs485/adapter.hpp"

namespace vq::link::rs485 {
namespace {

// Takes libftdi's error text for this context, or just "libftdi" when there is no context.
std::string ftdi_text(ftdi_context* ctx) { return ctx ? ftdi_get_error_string(ctx) : "libftdi"; }

// Owns the context handed over by open_ftdi_adapter. Copying is deleted so the context is closed
// and freed only once.
class FtdiAdapter final : public Adapter {
 public:
  explicit FtdiAdapter(ftdi_context* ctx) : ctx_(ctx) {}
  // Pending data is discarded before the device is closed and the context freed.
  ~FtdiAdapter() override {
    ftdi_tcioflush(ctx_);
    ftdi_usb_close(ctx_);
    ftdi_free(ctx_);
  }
  FtdiAdapter(const FtdiAdapter&) = delete;
  FtdiAdapter& operator=(const FtdiAdapter&) = delete;

  Result<> write(ByteView data) override {
    // A short write counts as a failure and is not retried.
    int n = ftdi_write_data(ctx_, data.data(), static_cast<int>(data.size()));
    if (n < 0 || static_cast<std::size_t>(n) != data.size())
      return fail(ErrorKind::io, "Ошибка записи в адаптер RS-485", ftdi_text(ctx_));
    return {};
  }

  // Returns how many bytes arrived, which may be fewer than the buffer holds. Only a libftdi error
  // fails. The deadline is tested after a read, so even a zero timeout makes one attempt.
  Result<std::size_t> read(std::span<std::uint8_t> buf, Millis timeout) override {
    // ftdi_read_data returns what the chip holds now; keep asking until full or late.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    std::size_t got = 0;
    while (got < buf.size()) {
      int n = ftdi_read_data(ctx_, buf.data() + got, static_cast<int>(buf.size() - got));
      if (n < 0) return fail(ErrorKind::io, "Ошибка чтения из адаптера RS-485", ftdi_text(ctx_));
      got += static_cast<std::size_t>(n);
      if (got == buf.size() || Clock::now() >= deadline) break;
      // The 1 ms sleep happens only when nothing came, so the loop does not spin on an empty chip.
      if (n == 0) std::this_thread::sleep_for(Millis(1));
    }
    return got;
  }

  void purge() override { ftdi_tcioflush(ctx_); }

 private:
  ftdi_context* ctx_;
};

}  // namespace

// `index` counts from 0 in the order ftdi_usb_find_all lists the devices. For example, index 2
// with two adapters attached gives not_found with "найдено адаптеров: 2".
Result<std::unique_ptr<Adapter>> open_ftdi_adapter(int index) {
  ftdi_context* ctx = ftdi_new();
  if (!ctx) return fail("Не удалось открыть адаптер RS-485");
  // Frees the context. It is used only before a device is opened, so there is nothing to close.
  auto refuse = [&](const char* what) {
    Error e{0, "Не удалось открыть адаптер RS-485", std::string(what) + ": " + ftdi_text(ctx), ErrorKind::open_failed};
    ftdi_free(ctx);
    return fail(std::move(e));
  };
  ftdi_device_list* list = nullptr;
  int count = ftdi_usb_find_all(ctx, &list, 0, 0);  // 0, 0: every FTDI id libftdi knows
  if (count < 0) return refuse("ftdi_usb_find_all");
  ftdi_device_list* at = list;
  // The walk stops early when the list ends, which leaves `at` null for an index past the end.
  for (int i = 0; at && i < index; ++i) at = at->next;
  if (!at) {
    ftdi_list_free(&list);
    Error e{0, "Адаптер RS-485 не найден", "найдено адаптеров: " + std::to_string(count), ErrorKind::not_found};
    ftdi_free(ctx);
    return fail(std::move(e));
  }
  int rc = ftdi_usb_open_dev(ctx, at->dev);
  // The list is freed once the open was tried, whatever its outcome. `at` is not used after this.
  ftdi_list_free(&list);
  if (rc < 0) return refuse("ftdi_usb_open_dev");
  // Baud, reset, line, time-outs in this order, as the adapter expects; a failed step
  // leaves nothing open.
  auto close_refuse = [&](const char* what) {
    // Once the device is open, a failure must close the USB device before freeing the context.
    Error e{0, "Не удалось настроить адаптер RS-485", std::string(what) + ": " + ftdi_text(ctx), ErrorKind::open_failed};
    ftdi_usb_close(ctx);
    ftdi_free(ctx);
    return fail(std::move(e));
  };
  // The baud rate is fixed at 9600.
  if (ftdi_set_baudrate(ctx, 9600) < 0) return close_refuse("ftdi_set_baudrate");
  ftdi_usb_reset(ctx);  // its status is not examined
  // 8 data bits, one stop bit, no parity.
  if (ftdi_set_line_property(ctx, BITS_8, STOP_BIT_1, NONE) < 0) return close_refuse("ftdi_set_line_property");
  // The USB read and write time-outs are set straight in the context from kAdapterTimeout.
  ctx->usb_read_timeout = static_cast<int>(kAdapterTimeout.count());
  ctx->usb_write_timeout = static_cast<int>(kAdapterTimeout.count());
  // Discards whatever the chip held before the first exchange.
  ftdi_tcioflush(ctx);
  return std::unique_ptr<Adapter>(new FtdiAdapter(ctx));
}

}  // namespace vq::link::rs485

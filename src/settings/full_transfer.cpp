/*
 * Moves a whole panel configuration over the link and checks it afterwards. connect_for_settings
 * admits only a panel with 2.4 firmware. read_configuration reads every page-list table and then
 * every memory image. write_all sends the same two groups with a pause between them, and
 * verify_written reads everything back and compares it byte by byte. Each transfer is driven by
 * one TransferGauge, which turns the frame progress of each table into a single percentage
 * weighted by estimated time. Pages live twice, as page-list entries (what travels) and page
 * objects (what is edited), so a read copies list to pages and a write copies pages to list.
 */
#include "settings/full_transfer.hpp"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "link/frames.hpp"
#include "link/table_commands.hpp"
#include "shell/messages.hpp"

namespace vq::settings {

using memory::Configuration;
using memory::ImageId;
using memory::PageId;

namespace {

using link::check_cancel;

// What one table costs in time, in milliseconds: the fixed waits of its exchanges
// (link/table_commands) plus the link's own time for each frame exchange.
constexpr double kExchangeMs = 20;
// kReadLead is 5 + 30 + 100 + 4·20 = 215 ms and kReadBlock is 220 ms, so a table of n blocks is
// estimated at 215 + 220n ms.
constexpr double kReadLead = 5 + 30 + 100 + 4 * kExchangeMs;  // scenario 5, parameters, scenario 2, request
constexpr double kReadBlock = 200 + kExchangeMs;
// kWriteLead is 90 ms and kWriteBlock is 27 ms, so a written block weighs about an eighth of a
// read block.
constexpr double kWriteLead = 5 + 5 + 4 * kExchangeMs;  // scenario 5, parameters, scenario 3, header
constexpr double kWriteBlock = 5 + 2 + kExchangeMs;
// Counted in write_all_cost and passed to gauge.pause, so the gauge keeps its pace across the 500
// ms wait.
constexpr double kPauseMs = 500;  // between the pages and the images of a write

// The lead counts as done on the first frame report of a table; the blocks part is spread by that
// table's own percentage.
struct TableCost {
  double lead = 0;
  double blocks = 0;
  double total() const { return lead + blocks; }
};
TableCost read_cost(std::size_t length) {
  return {kReadLead, static_cast<double>(link::blocks_for(length)) * kReadBlock};
}
TableCost write_cost(std::size_t length) {
  return {kWriteLead, static_cast<double>(link::blocks_for(length)) * kWriteBlock};
}

// The gauge of a whole transfer: it moves from `from` to 100 with every frame, each table
// weighted by what it costs, so on a real panel it moves as the time goes. Frame progress
// of the table under way comes in as that table's own 0..100; the cancel flag is the
// caller's, so the link looks at it between frames.
class TransferGauge final : public link::Progress {
 public:
  // The caller has shown `from` already.
  TransferGauge(link::Progress* outer, int from, double total)
      : outer_(outer), from_(from), total_(total), shown_(from) {}

  // Must precede each table's transfer: it resets the report count, so reports() covers only the
  // table under way.
  void begin(TableCost cost) {
    table_ = cost;
    reports_ = 0;
  }
  // Frame reports of the table under way. A table write reports before each data block,
  // so after a cancel (looked at after the report) k reports mean k - 1 blocks sent; after
  // a failure the k-th block may have reached the panel.
  int reports() const { return reports_; }
  // Adds the table's full cost even if its frame reports stopped short of 100, so the next table
  // starts from the exact sum.
  void end() {
    done_ += table_.total();
    table_ = {};
    show(done_);
  }
  void pause(double ms) {
    done_ += ms;
    show(done_);
  }

  // With done_ 1000, lead 215, blocks 440 and within 50, the position is 1000 + 215 + 220 = 1435;
  // out-of-range percentages are clamped first.
  void percent(int within) override {
    ++reports_;
    show(done_ + table_.lead + table_.blocks * std::clamp(within, 0, 100) / 100.0);
  }
  void status(std::string_view text) override {
    if (outer_) outer_->status(text);
  }
  bool cancelled() const override { return outer_ && outer_->cancelled(); }

 private:
  void show(double at) {
    if (!outer_ || total_ <= 0) return;
    // With from 10, total 2000 and at 1000, this gives 10 + 90·0.5 = 55. The early return above
    // avoids dividing by a zero total.
    const int value = std::clamp(from_ + static_cast<int>((100 - from_) * at / total_), from_, 100);
    if (value <= shown_) return;  // forward only and once a value
    shown_ = value;
    outer_->percent(value);
  }

  link::Progress* outer_;
  int from_;
  double total_;
  double done_ = 0;
  TableCost table_;
  int reports_ = 0;
  int shown_;
};

// read_configuration calls this on a freshly built configuration, so sizes are the default ones;
// tables numbered 0 are skipped just as the read loop skips them.
double read_all_cost(const Configuration& config) {
  double total = 0;
  for (const auto& entry : config.page_list())
    if (entry.table != 0) total += read_cost(entry.data.size()).total();
  for (auto id : memory::read_order()) total += read_cost(config.image(id).length()).total();
  return total;
}

double write_all_cost(const Configuration& config) {
  // Starts at the pause because write_all reports that wait through gauge.pause.
  double total = kPauseMs;
  for (const auto& entry : config.page_list())
    if (entry.table != 0) total += write_cost(entry.data.size()).total();
  for (auto id : memory::write_order()) total += write_cost(config.image(id).length()).total();
  return total;
}

// The result takes message `id` through reworded; its detail is "where: " followed by the cause's
// full text, or only that text when where is empty.
Error with_message(int id, const Error& cause, std::string_view where = {}) {
  std::string detail(where);
  if (!detail.empty()) detail += ": ";
  detail += cause.full();
  Error e = reworded(cause, id, shell::msg(id));
  e.detail = std::move(detail);
  return e;
}

// Read-all and write-all find the panel again before they start.
Result<> rediscover(link::Session& s, link::Progress* p) {
  // Success needs exactly one panel found and an open connection; finding none and finding several
  // both fail.
  const int count = s.link.discover();
  if (count == 1 && s.link.connected()) return {};
  Error e = s.link.discovery_failure(count);
  // No ids, or the panel could not be opened: said as it is.
  if (e.kind == ErrorKind::not_configured || e.kind == ErrorKind::open_failed) {
    if (p) p->status(e.text);
    return fail(std::move(e));
  }
  // Several panels and none found get different message ids, for both the status and the error.
  // The error keeps the discovery failure's kind and carries the link's discover_error as detail.
  const int shown = count >= 2 ? 15082 : 15034;
  link::status_message(p, count >= 2 ? 15035 : 15034);
  return fail(Error{shown, shell::msg(shown), s.link.discover_error(), e.kind});
}

std::string table_name(std::uint16_t table) { return "таблица " + std::to_string(table); }

}  // namespace

memory::IdentifiedDevice identified_device(const link::SystemInfo& info) {
  return {info.device_type, info.platform, {info.version[0], info.version[1], info.version[2]}, 0};
}

Result<link::SystemInfo> connect_for_settings(link::Session& s, memory::IdentifiedDevice& device,
                                              link::Progress* progress) {
  // Records the device before any check, so the caller's device is filled in even when the panel
  // is refused.
  auto gate = [&device](const link::SystemInfo& info) -> Result<> {
    device = identified_device(info);
    // Only a panel with version 2.4.x passes. Any 2.x other than 2.4 gets 15327 even if it is not
    // a panel; everything else gets 15083 with the device name and version in the detail.
    if (info.version[0] == 2 && info.version[1] != 4) return fail(Error{15327, shell::msg(15327), {}, ErrorKind::unsupported_device});
    if (info.device_type != link::kDevicePanel || info.version[0] != 2)
      return fail(Error{15083, shell::msg(15083),
                        "прибор " + link::device_name(info) + ", версия ПО " + std::to_string(info.version[0]) +
                            "." + std::to_string(info.version[1]) + "." + std::to_string(info.version[2])});
    return {};
  };
  return link::connect_panel(s, link::SearchKind::byte_wise, progress, gate);
}

Result<link::SystemInfo> connect_for_settings(link::Session& s, Configuration& config, link::Progress* progress) {
  return connect_for_settings(s, config.device, progress);
}

void telephone_channel_cleanup(Configuration& config) {
  auto& phones = config.page(PageId::phone_numbers);
  auto& channels = config.page(PageId::channels);
  // The channel count sits in byte 0 of the channels page; 0 and 0xFF both wipe all four telephone
  // pages.
  const std::uint8_t count = channels.byte_at(0);
  if (count == 0 || count == 0xFF) {
    for (auto id : {PageId::phone_numbers, PageId::recipient_partitions, PageId::recipients, PageId::channels}) {
      auto d = config.page(id).data();
      std::fill(d.begin(), d.end(), std::uint8_t{0});
    }
    return;
  }
  // Slots count..7 are cleared. For count 3 that means phone bytes 39, 51, 63, 75, 87 and channel
  // bytes 34, 45, 56, 67, 78; counts above 7 clear nothing.
  for (std::size_t r = count; r <= 7; ++r) {
    phones.set_byte(3 + 12 * r, 0);
    channels.set_byte(1 + 11 * r, 0);
  }
}

// Copies the shorter of the two lengths, so bytes beyond it on the longer side keep their old
// values.
void page_list_to_pages(Configuration& config) {
  for (const auto& p : memory::pages()) {
    auto& entry = config.page_list_entry(p.id);
    auto d = config.page(p.id).data();
    std::copy_n(entry.data.begin(), std::min<std::size_t>(d.size(), entry.data.size()), d.begin());
  }
}

void pages_to_page_list(Configuration& config) {
  for (const auto& p : memory::pages()) {
    auto& entry = config.page_list_entry(p.id);
    const auto d = config.page(p.id).data();
    std::copy_n(d.begin(), std::min<std::size_t>(d.size(), entry.data.size()), entry.data.begin());
  }
}

// For the service page only the two notice-recipient bytes are copied; the rest of that entry
// keeps what the window stored there.
void pages_to_page_list_for_write(Configuration& config) {
  for (const auto& p : memory::pages()) {
    auto& entry = config.page_list_entry(p.id);
    const auto& page = config.page(p.id);
    if (p.id == PageId::service) {
      entry.data[memory::kSimNoticeRecipients] = page.byte_at(memory::kSimNoticeRecipients);
      entry.data[memory::kTestNoticeRecipients] = page.byte_at(memory::kTestNoticeRecipients);
      continue;
    }
    const auto d = page.data();
    std::copy_n(d.begin(), std::min<std::size_t>(d.size(), entry.data.size()), entry.data.begin());
  }
}

// Builds a new configuration, leaving the caller's untouched on every path. A cancel is returned
// as it is and leaves the percentage where it stands; other failures reset it to 0.
Result<Configuration> read_configuration(link::Session& s, const memory::IdentifiedDevice& device,
                                         link::Progress* progress) {
  Configuration config;
  config.device = device;
  link::set_percent(progress, 10);
  s.log("Receiving...");
  if (auto r = rediscover(s, progress); !r) return std::unexpected(r.error());
  link::status_message(progress, 15089);
  TransferGauge gauge(progress, 10, read_all_cost(config));

  for (auto& entry : config.page_list()) {
    if (entry.table == 0) continue;
    gauge.begin(read_cost(entry.data.size()));
    if (auto r = link::ReadTable(s, entry.data, entry.table, entry.address, &gauge); !r) {
      if (link::is_cancel(r.error())) return std::unexpected(r.error());
      link::set_percent(progress, 0);
      // Page failures get message 15059, with the table number in the detail.
      return fail(with_message(15059, r.error(), table_name(entry.table)));
    }
    gauge.end();
  }
  // Must run before the cleanup, which edits the page objects rather than the list entries.
  page_list_to_pages(config);
  telephone_channel_cleanup(config);
  // The window fills its service page from page-list entry 14 (FillServicePage).
  link::status_message(progress, 15089);

  link::status_message(progress, 15091);
  for (auto id : memory::read_order()) {
    auto& image = config.image(id);
    gauge.begin(read_cost(image.length()));
    if (auto r = link::ReadBlockFromPanel(s, image.start_address(), image.data(), &gauge); !r) {
      const Error& e = r.error();
      if (link::is_cancel(e)) return fail(e);
      link::set_percent(progress, 0);
      Error named = e;
      // Image failures keep their own message; only the detail is prefixed with the layout name.
      named.detail = std::string(memory::layout(id).name) + ": " + e.detail;
      return fail(std::move(named));
    }
    gauge.end();
  }
  link::status_message(progress, 15092);
  s.wait_ms(500);
  // The gauge ends at 100, then the shown percentage is reset to 0 after the final wait.
  link::set_percent(progress, 0);
  link::status_message(progress, 15090);
  return config;
}

Result<> read_all(link::Session& s, Configuration& config, link::Progress* progress) {
  // The caller's configuration is replaced only on success; a failed or cancelled read leaves it
  // as it was.
  auto fresh = read_configuration(s, config.device, progress);
  if (!fresh) return std::unexpected(fresh.error());
  config = std::move(*fresh);
  return {};
}

Result<> write_all(link::Session& s, Configuration& config, link::Progress* progress) {
  link::set_percent(progress, 10);
  if (auto r = rediscover(s, progress); !r) return r;
  // The window has stored its service page into page-list entry 14 (StoreServicePage).
  s.log("Sending...");
  link::status_message(progress, 15085);
  // This changes the caller's page list before anything is sent, so the list stays updated even if
  // the write fails.
  pages_to_page_list_for_write(config);
  TransferGauge gauge(progress, 10, write_all_cost(config));

  bool anything_written = false;
  // The failed or cancelled table itself may have reached the panel in part.
  auto partly = [&](Error e, bool cancelled) {
    // A cancel after the third report of a table means two blocks were sent, so the table counts
    // as touched. A failure at the first report may already have landed a block. Once any table
    // has finished, every later error is marked.
    const bool touched = anything_written || gauge.reports() >= (cancelled ? 2 : 1);
    if (touched) e.detail = e.detail.empty() ? std::string(kTextPartlyWritten)
                                             : e.detail + ". " + std::string(kTextPartlyWritten);
    return e;
  };

  for (const auto& entry : config.page_list()) {
    if (entry.table == 0) continue;
    gauge.begin(write_cost(entry.data.size()));
    if (auto r = link::write_table_sequence(s, entry.table, entry.address, entry.data, false, &gauge); !r) {
      if (link::is_cancel(r.error())) return fail(partly(r.error(), true));
      // Page failures are reworded to 15052 with the table number; image failures below keep their
      // message and gain the layout name.
      return fail(partly(with_message(15052, r.error(), table_name(entry.table)), false));
    }
    anything_written = true;
    gauge.end();
  }
  // Checked here because nothing consults the cancel flag during the 500 ms wait between pages and
  // images.
  if (auto c = check_cancel(progress); !c) return fail(partly(c.error(), true));
  s.wait_ms(500);
  gauge.pause(kPauseMs);
  link::status_message(progress, 15085);

  const auto& order = memory::write_order();
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto& image = config.image(order[i]);
    gauge.begin(write_cost(image.length()));
    if (auto r = link::WriteBlockToPanel(s, image.start_address(), image.data(), &gauge); !r) {
      Error e = r.error();
      if (link::is_cancel(e)) return fail(partly(e, true));
      e.detail = std::string(memory::layout(order[i]).name) + ": " + e.detail;
      return fail(partly(e, false));
    }
    gauge.end();
    // With tracing on, every byte of the radio device parameters image is logged after it has been
    // written.
    if (order[i] == ImageId::radio_device_params && s.trace) {
      s.log("TableRadioNetDev");
      const auto d = image.data();
      char line[48];
      for (std::size_t b = 0; b < d.size(); ++b) {
        std::snprintf(line, sizeof line, "TableRadioNetDev[%zu] = 0x%x", b, static_cast<unsigned>(d[b]));
        s.log(line);
      }
    }
  }
  link::status_message(progress, 15088);
  s.wait_ms(500);
  link::set_percent(progress, 0);
  return {};
}

Result<std::vector<Difference>> verify_written(link::Session& s, const Configuration& config,
                                               link::Progress* progress) {
  // What the panel should hold: pages as the page list sent them, then images in write
  // order, a later image winning a byte it shares with an earlier one.
  std::unordered_map<std::uint32_t, std::uint8_t> expected;
  // A byte address covered by both a page and an image takes the image's value, since images are
  // filled in later.
  for (const auto& entry : config.page_list())
    if (entry.table != 0)
      for (std::size_t i = 0; i < entry.data.size(); ++i)
        expected[entry.address + static_cast<std::uint32_t>(i)] = entry.data[i];
  for (auto id : memory::write_order()) {
    const auto& image = config.image(id);
    const auto d = image.data();
    for (std::size_t i = 0; i < d.size(); ++i) expected[image.start_address() + static_cast<std::uint32_t>(i)] = d[i];
  }

  std::vector<Difference> diffs;
  // The recorded offset is relative to the table's start: a mismatch at base + 5 is stored as
  // offset 5, with the expected and found bytes.
  auto compare = [&](std::string_view name, std::uint32_t base, std::span<const std::uint8_t> found) {
    for (std::size_t i = 0; i < found.size(); ++i) {
      const auto want = expected.at(base + static_cast<std::uint32_t>(i));
      if (want != found[i]) diffs.push_back({std::string(name), static_cast<std::uint32_t>(i), want, found[i]});
    }
  };

  link::set_percent(progress, 0);
  // The estimate uses kPageCount pages of kPageSize each, the size of every page buffer read
  // below.
  double total = static_cast<double>(memory::kPageCount) * read_cost(memory::kPageSize).total();
  for (auto id : memory::write_order()) total += read_cost(config.image(id).length()).total();
  // Starts at 0 rather than 10: verification does no rediscovery and resets the percentage to 0
  // itself just above.
  TransferGauge gauge(progress, 0, total);
  for (const auto& p : memory::pages()) {
    Bytes back(memory::kPageSize);
    gauge.begin(read_cost(back.size()));
    if (auto r = link::ReadTable(s, back, p.table, p.address, &gauge); !r) {
      if (link::is_cancel(r.error())) return std::unexpected(r.error());
      return fail(with_message(15059, r.error(), table_name(p.table)));
    }
    gauge.end();
    compare(p.name, p.address, back);
  }
  for (auto id : memory::write_order()) {
    const auto& image = config.image(id);
    Bytes back(image.length());
    gauge.begin(read_cost(back.size()));
    if (auto r = link::ReadBlockFromPanel(s, image.start_address(), back, &gauge); !r) {
      if (link::is_cancel(r.error())) return std::unexpected(r.error());
      Error named = r.error();
      named.detail = std::string(memory::layout(id).name) + ": " + named.detail;
      return fail(std::move(named));
    }
    gauge.end();
    compare(memory::layout(id).name, image.start_address(), back);
  }
  // An empty list means every byte read back matched. A read error aborts the whole check and
  // returns no differences.
  return diffs;
}

}  // namespace vq::settings

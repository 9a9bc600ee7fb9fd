// The virtual relay module answering every bus command, in-process and over a real
// pseudo-terminal through the serial adapter, and each of its fault knobs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "link/rs485/commands.hpp"
#include "link/rs485/frame.hpp"
#include "sim/relay_module.hpp"

using namespace vq;
using namespace vq::link::rs485;

namespace {

// Chooses between driving the module directly through an adapter object and serving it over a
// pseudo-terminal from a thread.
enum class RelayRig { InProcess, Pty };

// The module behind an adapter. The pty server starts on first use, so knobs set
// before it are not raced; finish() stops it before the module is inspected.
class RelayBench {
 public:
  explicit RelayBench(RelayRig kind) : kind_(kind) {}
  // Destruction stops and joins the server thread, so a test that leaves early through a failed
  // ASSERT leaves no thread running.
  ~RelayBench() { finish(); }

  sim::RelayModule& module() { return module_; }

  // The adapter and session are built on the first call, so a test can set identity, target and
  // faults before anything connects.
  Rs485Session& session() {
    if (!session_) start();
    return *session_;
  }

  // Sets the flag the pty server watches and waits for the thread; a second call finds nothing
  // joinable and only sets the flag again.
  void finish() {
    stop_ = true;
    if (server_.joinable()) server_.join();
  }

  vq::link::VectorTrace trace;

 private:
  void start() {
    if (kind_ == RelayRig::InProcess) {
      adapter_ = std::make_unique<sim::RelayModuleAdapter>(module_);
    } else {
      auto pty = sim::open_relay_pty();
      ASSERT_TRUE(pty) << pty.error().full();
      pty_.emplace(std::move(*pty));
      // The thread reaches module_ and stop_ through this, so the bench must outlive it; finish()
      // joins before those members are destroyed.
      server_ = std::thread([this] { pty_->serve(module_, stop_); });
      // The adapter opens the pty's slave side as a serial port, so the real serial code path is
      // exercised.
      auto a = open_adapter("serial:" + pty_->slave_path());
      ASSERT_TRUE(a) << a.error().full();
      adapter_ = std::move(*a);
    }
    // The session logs into trace, whose lines later tests compare.
    session_.emplace(Rs485Session{*adapter_, pacing_, &trace});
    // A scheduler hiccup on a busy machine must not look like a silent module.
    if (kind_ == RelayRig::Pty) session_->read_timeout = Millis(2000);
  }

  RelayRig kind_;
  sim::RelayModule module_;
  std::optional<sim::RelayPty> pty_;
  std::atomic<bool> stop_{false};
  std::thread server_;
  std::unique_ptr<Adapter> adapter_;
  vq::link::NoPacing pacing_;
  std::optional<Rs485Session> session_;
};

class RelayModule : public ::testing::TestWithParam<RelayRig> {
 protected:
  // Each parameterized test gets its own bench for the rig named by the parameter.
  RelayBench bench{GetParam()};
  Rs485Session& s() { return bench.session(); }
  sim::RelayModule& m() { return bench.module(); }
};

Bytes pattern(std::size_t n) {
  Bytes b(n);
  // Byte i is i * 37 + i / 256 + 1, cut to 8 bits; bytes 0, 1 and 2 are 1, 38 and 75, so a
  // misplaced block shows up.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + (i >> 8) + 1);
  return b;
}

std::vector<std::string> tail(const std::vector<std::string>& v, std::size_t n) {
  // Takes the last n lines, or all of them when there are fewer, since min keeps the start
  // iterator in range.
  return {v.end() - static_cast<std::ptrdiff_t>(std::min(n, v.size())), v.end()};
}

}  // namespace

TEST_P(RelayModule, SearchReportsTheModuleAndIsAcknowledged) {
  m().identity().platform = 0x0203;
  m().identity().version = {4, 5, 6};
  auto id = FindSystem485(s());
  ASSERT_TRUE(id) << id.error().full();
  EXPECT_EQ(id->device_type, 526);
  EXPECT_EQ(id->platform, 0x0203);
  EXPECT_EQ(id->version, (std::array<std::uint8_t, 3>{4, 5, 6}));
  // Counters are read only after finish(), once the pty server thread no longer touches the
  // module.
  bench.finish();
  EXPECT_EQ(m().searches(), 1);
  EXPECT_EQ(m().acks(), 1);
  EXPECT_EQ(m().bad_frames(), 0);
}

TEST_P(RelayModule, ScenarioFourNamesTheFirmwareTableAndOtherCodesNothing) {
  m().target() = {0x0033, 0x00ABCDEF, 0x00012345};
  auto a = ScenarioControl485(s(), kScenarioFirmware);
  ASSERT_TRUE(a) << a.error().full();
  EXPECT_EQ(a->table, 0x0033);
  EXPECT_EQ(a->address, 0x00ABCDEFu);
  EXPECT_EQ(a->length, 0x00012345u);
  auto other = ScenarioControl485(s(), 7);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->table, 0);
  EXPECT_EQ(other->length, 0u);
  bench.finish();
  // The module records every scenario code it receives, in order.
  EXPECT_EQ(m().scenario_codes(), (std::vector<std::uint8_t>{4, 7}));
  EXPECT_EQ(m().acks(), 2);
}

TEST_P(RelayModule, AFirmwareWriteLandsWholeInTheNamedTable) {
  // Laid out as the firmware window does: 11 header bytes off the front, zeros at the end.
  const Bytes file = pattern(3 * kBlockSize - 50);
  // Blocks needed, rounded up: a file of 3 * kBlockSize - 50 bytes gives c = 3.
  const std::size_t c = (file.size() + kBlockSize - 1) / kBlockSize;
  Bytes buf(c * kBlockSize, 0);
  std::copy(file.begin(), file.end(), buf.begin());
  const Bytes header(buf.begin(), buf.begin() + kHeaderSize);
  // The header is cut from the front and the rest shifted down, then zero-padded back to c whole
  // blocks, so buf is what the module must end up holding.
  buf.erase(buf.begin(), buf.begin() + kHeaderSize);
  buf.resize(c * kBlockSize, 0);

  auto where = ScenarioControl485(s(), kScenarioFirmware);
  ASSERT_TRUE(where) << where.error().full();
  // The announce carries c + 1, the value the module keeps as blocks_plus_one.
  auto init = WriteInitTable485(s(), where->table, where->address, static_cast<std::uint16_t>(c + 1), header);
  ASSERT_TRUE(init) << init.error().full();
  for (std::size_t j = 0; j < c; ++j) {
    // Block j is numbered j + 1 and covers bytes j * kBlockSize up to (j + 1) * kBlockSize of buf.
    auto w = WriteTableData485(s(), static_cast<std::uint16_t>(j + 1), static_cast<std::uint32_t>(j * kBlockSize),
                               static_cast<std::uint32_t>(j * kBlockSize + kBlockSize), buf);
    ASSERT_TRUE(w) << "block " << j + 1 << ": " << w.error().full();
  }
  bench.finish();

  ASSERT_TRUE(m().announce());
  EXPECT_EQ(m().announce()->table, m().target().table);
  EXPECT_EQ(m().announce()->address, m().target().address);
  EXPECT_EQ(m().announce()->blocks_plus_one, c + 1);
  // The module must keep only the first 10 header bytes, followed by a zero.
  Bytes sent_header(header.begin(), header.begin() + 10);
  sent_header.push_back(0);
  EXPECT_EQ(m().announce()->header, sent_header);
  EXPECT_EQ(m().image(), buf);
}

TEST_P(RelayModule, RefusesBlocksWithoutAnAnnounceOrOutsideIt) {
  const Bytes data = pattern(kBlockSize);
  // A block sent before any announce must be refused with kNoAnnounce.
  auto orphan = WriteTableData485(s(), 1, 0, 192, data);
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().kind, ErrorKind::refused_by_panel);
  EXPECT_EQ(orphan.error().panel_status, sim::RelayModule::kNoAnnounce);

  // An announce of 3 admits block numbers 1 and 2, so 0 and 3 are out of range and get kBadBlock.
  ASSERT_TRUE(WriteInitTable485(s(), 1, 0, 3, Bytes(kHeaderSize, 0x11)));
  for (std::uint16_t bad : {std::uint16_t{0}, std::uint16_t{3}}) {
    auto r = WriteTableData485(s(), bad, 0, 192, data);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().panel_status, sim::RelayModule::kBadBlock);
  }
  EXPECT_TRUE(WriteTableData485(s(), 2, 0, 192, data));
}

TEST_P(RelayModule, ASilentModuleLeavesAnEmptyAnswerAndNoAcknowledgement) {
  m().faults().silent = true;
  auto id = FindSystem485(s());
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().text, kTextNoAnswer);
  EXPECT_EQ(id.error().kind, ErrorKind::no_answer);
  EXPECT_EQ(bench.trace.lines.back(), "Receive answer:");
  // A search that gets no reply leaves exactly 13 trace lines, the last one the empty answer.
  EXPECT_EQ(bench.trace.lines.size(), 1u + 1u + 10u + 1u);
  bench.finish();
  EXPECT_EQ(m().searches(), 1);
  // The search is still counted, but no answer went out, so nothing was acknowledged.
  EXPECT_EQ(m().acks(), 0);
}

TEST_P(RelayModule, ARefusalCodeFailsTheNextAttemptsThenWritesGoThrough) {
  m().faults().refuse_next = 2;
  m().faults().refuse_code = 9;
  const Bytes header(kHeaderSize, 0x22);
  // Search carries no result code: the knob leaves it alone.
  EXPECT_TRUE(FindSystem485(s()));
  // With refuse_next = 2, the next two answers that carry a result code fail with code 9; the
  // third write goes through.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto r = WriteInitTable485(s(), 1, 0, 2, header);
    ASSERT_FALSE(r) << attempt;
    EXPECT_EQ(r.error().kind, ErrorKind::refused_by_panel);
    EXPECT_EQ(r.error().panel_status, 9);
    EXPECT_EQ(r.error().text, std::string(kTextRefused) + " 9");
  }
  EXPECT_TRUE(WriteInitTable485(s(), 1, 0, 2, header));
}

TEST_P(RelayModule, ACorruptCrcIsTracedWithBothCrcsAndNotAcknowledged) {
  m().faults().corrupt_crc = true;
  auto a = ScenarioControl485(s(), kScenarioFirmware);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().text, kTextBadCrc);

  // The module swapped its CRC bytes: what the link computes is the good CRC.
  Bytes good = build_frame(kTxnScenarioControl, kCmdScenarioControl, [&] {
    Bytes d;
    append_u16(d, m().target().table);
    append_u32(d, m().target().address);
    append_u32(d, m().target().length);
    return d;
  }());
  const std::uint8_t lo = good[18], hi = good[19];
  // The trace compares each computed CRC byte with the received one; since the module swapped
  // them, the low byte shows up where the high byte belongs.
  const std::vector<std::string> want{
      "CRC error!",
      "crc_d.byte.lo - " + byte_line(lo),
      "TxBuffer[TxBytes-2] - " + byte_line(hi),
      "crc_d.byte.hi - " + byte_line(hi),
      "TxBuffer[TxBytes-1] - " + byte_line(lo),
  };
  EXPECT_EQ(tail(bench.trace.lines, 5), want);
  bench.finish();
  // A frame with a bad CRC draws no acknowledgement.
  EXPECT_EQ(m().acks(), 0);
}

// Runs every RelayModule test on both rigs, naming the instances InProcess and Pty.
INSTANTIATE_TEST_SUITE_P(RelayModuleRigs, RelayModule, ::testing::Values(RelayRig::InProcess, RelayRig::Pty),
                         [](const ::testing::TestParamInfo<RelayRig>& p) { return p.param == RelayRig::Pty ? "Pty" : "InProcess"; });

TEST(RelayModuleStream, FindsFramesInNoiseAndInPiecesAndCountsBadOnes) {
  sim::RelayModule m;
  // The four noise bytes before the request must be skipped by the frame search.
  Bytes stream{0x00, 0xFF, 0x13, 0x55};
  const Bytes req = find_system_request();
  stream.insert(stream.end(), req.begin(), req.end());
  Bytes broken = find_system_ack();
  // Flipping one bit of byte 8 spoils the first ack, which counts as a bad frame while the intact
  // ack after it still counts.
  broken[8] ^= 1;
  stream.insert(stream.end(), broken.begin(), broken.end());
  const Bytes ack = find_system_ack();
  stream.insert(stream.end(), ack.begin(), ack.end());
  for (auto b : stream) m.feed(ByteView(&b, 1));  // one byte at a time, as data blocks travel
  EXPECT_EQ(m.searches(), 1);
  EXPECT_EQ(m.acks(), 1);
  EXPECT_EQ(m.bad_frames(), 1);
  // The one search produced an answer of kAnswerFindSystem bytes; take_output drains it, so the
  // next call is empty.
  EXPECT_EQ(m.take_output().size(), kAnswerFindSystem);
  EXPECT_TRUE(m.take_output().empty());
}

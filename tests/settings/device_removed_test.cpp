// The panel going away in the middle of a read-all or write-all: the job ends at once with an
// error that says the connection is gone, and leaves the configuration as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "link/bridge_transport.hpp"
#include "link/device_link.hpp"
#include "link/pacing.hpp"
#include "link/session.hpp"
#include "memory/configuration.hpp"
#include "settings/full_transfer.hpp"
#include "sim/demo_configuration.hpp"
#include "sim/virtual_panel.hpp"
#include "support/config_bytes.hpp"
#include "support/panel_rig.hpp"
#include "support/vanishing_panel.hpp"

using namespace vq;
using vq::test::VanishingPanel;

namespace {

// A session with a panel behind the bridge that goes away after `transfers` transfers. The
// answer time-out is long: a job that waited for it instead of seeing the connection close
// would fail with a time-out, not with the closed connection.
struct Rig {
  explicit Rig(sim::VirtualPanel& panel, std::size_t transfers) : vanishing(panel, transfers) {
    auto endpoint = link::BridgeEndpoint::open(vanishing.uri());
    EXPECT_TRUE(endpoint);
    link = std::make_unique<link::DeviceLink>(std::shared_ptr<link::Endpoint>(std::move(*endpoint)),
                                              std::chrono::seconds(20));
    link->discover();
  }
  link::Session session() { return link::Session{*link, pacing, nullptr}; }

  VanishingPanel vanishing;
  std::unique_ptr<link::DeviceLink> link;
  link::NoPacing pacing;
};

enum class Job { read_all, write_all };

// Transfers a whole job takes when the panel stays.
std::size_t transfers_of(Job job) {
  sim::VirtualPanel panel;
  sim::load_demo_configuration(panel);
  Rig rig(panel, SIZE_MAX);
  auto s = rig.session();
  memory::Configuration config;
  EXPECT_TRUE(settings::read_all(s, config));
  const std::size_t read = rig.vanishing.received();
  if (job == Job::read_all) return read;
  EXPECT_TRUE(settings::write_all(s, config));
  return rig.vanishing.received() - read;
}

}  // namespace

TEST(DeviceRemoved, MidJobEndsWithTheConnectionGoneAndTheConfigurationAsItWas) {
  struct Case {
    Job job;
    double at;  // where in the job the panel goes away, as a share of its transfers
  };
  for (const Case c : {Case{Job::read_all, 0.02}, Case{Job::read_all, 0.5}, Case{Job::read_all, 0.98},
                       Case{Job::write_all, 0.02}, Case{Job::write_all, 0.5}, Case{Job::write_all, 0.98}}) {
    const std::size_t whole = transfers_of(c.job);
    ASSERT_GT(whole, 100u);
    const std::string where = std::string(c.job == Job::read_all ? "read" : "write") + " at " +
                              std::to_string(int(c.at * 100)) + "%";
    sim::VirtualPanel panel;
    sim::load_demo_configuration(panel);

    // What the window holds: for a write, the panel's contents read before, with an edit.
    memory::Configuration config;
    if (c.job == Job::write_all) {
      Rig reader(panel, SIZE_MAX);
      auto s = reader.session();
      ASSERT_TRUE(settings::read_all(s, config));
    }
    auto& image = config.image(memory::ImageId::control_times);
    image.set_byte(3, static_cast<std::uint8_t>(image.byte_at(3) ^ 0x77));
    const Bytes held = test::configuration_bytes(config);
    const Bytes memory_before = panel.memory();

    Rig rig(panel, static_cast<std::size_t>(double(whole) * c.at));
    auto s = rig.session();
    test::RecordingProgress progress;
    const auto r = c.job == Job::read_all ? settings::read_all(s, config, &progress)
                                          : settings::write_all(s, config, &progress);
    ASSERT_FALSE(r) << where;
    EXPECT_TRUE(rig.vanishing.gone()) << where;
    EXPECT_NE(r.error().kind, ErrorKind::no_answer) << where << ": " << r.error().full();
    EXPECT_FALSE(r.error().full().empty()) << where;
    EXPECT_EQ(test::configuration_bytes(config), held) << where << ": the window's images changed";
    if (c.job == Job::read_all) {
      EXPECT_EQ(panel.memory(), memory_before) << where;
    } else if (c.at > 0.1) {
      // Tables went out before the panel did: the error says the panel is partly written.
      EXPECT_NE(r.error().full().find(settings::kTextPartlyWritten), std::string::npos)
          << where << ": " << r.error().full();
    }
  }
}

#pragma once
// The steps of every firmware write, whichever the link: read the file, open the device's
// firmware scenario, lay the image out, look at a cancel once, send, and say it is done.
// What differs between links is only how the scenario opens, how the image travels and
// which texts its failures carry.
#include <filesystem>

#include "firmware/firmware_header.hpp"
#include "link/progress.hpp"

namespace vq::firmware {

class FirmwareLinkSteps {
 public:
  virtual ~FirmwareLinkSteps() = default;
  // Scenario 4: the device gets ready to take its firmware.
  virtual Result<> open_scenario() = 0;
  // Lays the file out as it travels; may refuse (too_large) what the link cannot number.
  virtual Result<> prepare(ByteView file) = 0;
  // Announces the image and sends every block. `progress` takes the percent; it never
  // reports a cancel: a started transfer runs to its end or its failure.
  virtual Result<> send(link::Progress& progress) = 0;
};

// The file is read before anything is sent, so a vanished file never half-starts a
// transfer. Statuses 15048 and 15049, the gauge from 0, and 15053 at the end.
Result<> write_firmware(FirmwareLinkSteps& steps, const std::filesystem::path& file, FirmwareLink over,
                        link::Progress* progress);

}  // namespace vq::firmware

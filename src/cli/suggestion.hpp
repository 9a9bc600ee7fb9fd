#pragma once
// For a command line that did not parse: the word no command knows and the subcommand or
// option the user most likely meant ("identfy" -> "identify", "--devcie" -> "--device").
#include <string>

#include <CLI/CLI.hpp>

namespace vq::cli {

struct Slip {
  std::string word;   // the unknown subcommand or option as typed; "" when every word is known
  std::string meant;  // the nearest name, or "" when nothing is near
};

Slip find_slip(const CLI::App& root, int argc, const char* const* argv);

}  // namespace vq::cli

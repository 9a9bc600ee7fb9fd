#pragma once
// The command line's own words in Russian: the help's headings and labels, the help and
// version flags, the refusals of a bad command line, and checks of option values.
#include <initializer_list>
#include <string>

#include <CLI/CLI.hpp>

namespace vq::cli {

// Before any option or subcommand is added: the labels, the help flag and the failure text,
// which every subcommand inherits.
void use_russian_help(CLI::App& app);
// After every command is added: the groups and value kinds the help lists, in Russian.
void name_help_groups(CLI::App& app);

// The refusal of a bad command line, one line in Russian.
std::string command_line_failure(const CLI::Error& e);

// Value checks whose refusals are Russian.
CLI::Validator one_of(std::initializer_list<std::string> values);
CLI::Validator in_range(long long low, long long high);

}  // namespace vq::cli

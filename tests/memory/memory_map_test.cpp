// The page list is derived from the page table: every entry as the settings window sets it up.
#include <gtest/gtest.h>

#include "memory/memory_map.hpp"

using namespace vq::memory;

namespace {

TEST(PageList, EveryEntryAsTheWindowSetsItUp) {
  const PageListSlot expected[kPageListEntries] = {
      {0, 0},         {30, 0x10AE00}, {33, 0x10B400}, {34, 0x10B600}, {35, 0x10B800}, {36, 0x10BA00},
      {37, 0x10BC00}, {0, 0},         {0, 0},         {0, 0},         {0, 0},         {0, 0},
      {60, 0x10D000}, {70, 0x10D200}, {71, 0x10D400}, {0, 0x10AC00},
  };
  const auto& list = page_list_layout();
  for (std::size_t i = 0; i < kPageListEntries; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].table, expected[i].table);
    EXPECT_EQ(list[i].address, expected[i].address);
  }
}

}  // namespace

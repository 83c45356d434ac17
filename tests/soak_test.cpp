// Random user actions over the toolkit-free editor, four fixed seeds of 5,000 actions each;
// the driver checks every file against its shadow copy after every action.

#include "tests/fixture/SoakDriver.h"

#include <gtest/gtest.h>

#include <iostream>

namespace vendrel {
namespace {

using namespace vendrel::testing;

TEST(SoakTest, RandomActionsKeepEveryRomFileAsPredicted) {
  SoakFigures total;
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SoakDriver driver(seed);
    ASSERT_TRUE(driver.started());
    const SoakFigures& figures = driver.run(5000);
    EXPECT_EQ(figures.failure, "");
    EXPECT_EQ(figures.actions, 5000);
    total.actions += figures.actions;
    total.savesWritten += figures.savesWritten;
    total.savesRefused += figures.savesRefused;
    total.loads += figures.loads;
    total.loadsRefused += figures.loadsRefused;
    total.savesLeavingARecord += figures.savesLeavingARecord;
    total.savesRefusedAsChanged += figures.savesRefusedAsChanged;
    total.otherProgramChanges += figures.otherProgramChanges;
  }
  std::cout << total.actions << " actions: " << total.loads << " loads (" << total.loadsRefused
            << " refused), " << total.savesWritten + total.savesRefused << " saves ("
            << total.savesRefused << " refused, " << total.savesRefusedAsChanged
            << " of them for a file changed on disk; " << total.savesLeavingARecord
            << " written leaving a record), " << total.otherProgramChanges
            << " changes by another program\n";
  // Every outcome of a save must have been met, or the run proved little.
  EXPECT_GT(total.savesWritten, 0);
  EXPECT_GT(total.savesRefused, 0);
  EXPECT_GT(total.savesLeavingARecord, 0);
  EXPECT_GT(total.savesRefusedAsChanged, 0);
}

} // namespace
} // namespace vendrel

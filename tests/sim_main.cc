// The main of q_sim_tests: every test starts on a machine with nothing in
// it, whatever the test before it left behind.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace {

class FreshMachine : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { sim::ResetAll(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshMachine);
  return RUN_ALL_TESTS();
}

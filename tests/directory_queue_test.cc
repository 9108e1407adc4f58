// The walk's FIFO ring: order kept across wraps, bytes given back, and the
// rule for a full pool (fatal below 5,000 waiting entries, dropped beyond).
#include "dos/directory_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>

#include "sim_fixture.h"

namespace {

// Large enough for the early return to offset 0 that only big pools make.
constexpr uint32_t kBigRing = 3u << 20;
DirectoryQueue<PlainQueueRing<kBigRing>> queue;

bool Append(const std::string& prefix, const std::string& name) {
  return AppendEntry(queue, reinterpret_cast<const uint8_t*>(prefix.data()),
                     static_cast<uint32_t>(prefix.size()),
                     reinterpret_cast<const uint8_t*>(name.data()),
                     static_cast<uint32_t>(name.size()), !name.empty());
}

std::string Take() {
  static Text out;
  if (!TakeEntry(queue, out)) return "<none>";
  return std::string(reinterpret_cast<char*>(out.bytes), out.length);
}

// Against a plain deque, with rings that wrap hundreds of times and entries
// of every length up to a tenth of the ring. The waiting count stays small,
// so the ring never fills for real: every append must be kept. The big ring
// must also stay near the front instead of running through all its bytes.
TEST(DirectoryQueue, KeepsOrderAcrossWraps) {
  for (uint32_t ring : {4096u, 977u, 130u, kBigRing}) {
    ClearQueue(queue);
    queue.limit = ring;
    std::deque<std::string> model;
    std::mt19937 random(ring);
    const uint32_t longest = std::min(ring / 10, 4000u);
    uint32_t reach = 0;
    for (int step = 0; step < 40000; ++step) {
      const bool add = model.size() < 3 || (model.size() < 6 && random() % 2 == 0);
      if (add) {
        std::string prefix(random() % longest, static_cast<char>('A' + step % 26));
        std::string name = random() % 2 ? std::string(random() % 5 + 1, 'n') : "";
        ASSERT_TRUE(Append(prefix, name)) << "ring " << ring << " step " << step;
        model.push_back(name.empty() ? prefix : prefix + "\\" + name);
      } else {
        ASSERT_EQ(Take(), model.front()) << "ring " << ring << " step " << step;
        model.pop_front();
      }
      ASSERT_EQ(queue.waiting, static_cast<int32_t>(model.size()));
      reach = std::max(reach, queue.tail);
    }
    if (ring == kBigRing) {
      EXPECT_LT(reach, (1u << 20) + 8 * 4096u);
    }
    while (!model.empty()) {
      EXPECT_EQ(Take(), model.front());
      model.pop_front();
    }
    EXPECT_EQ(Take(), "<none>");
    EXPECT_EQ(queue.used, 0u);
  }
  queue.limit = 0;
}

}  // namespace

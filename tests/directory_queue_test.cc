// The walk's FIFO ring: order kept across wraps and growth, bytes given back,
// and entries that cost their own names rather than their parents' paths.
#include "core/seam/directory_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

// Large enough for the early return to offset 0 that only big pools make.
constexpr uint32_t kBigRing = 3u << 20;

// A ring of a fixed size, or one that grows as far as `most`.
struct TestRing {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kBigRing);
  uint32_t most = 0;  // 0: never grows
  uint32_t grown = 0;

  uint32_t Capacity() const { return static_cast<uint32_t>(bytes.size()); }
  bool Grow(uint32_t atLeast) {
    if (atLeast > most) return false;
    bytes.resize(atLeast);
    ++grown;
    return true;
  }
  void Write(uint32_t at, const uint8_t* from, uint32_t count) {
    ASSERT_LE(at + count, bytes.size());
    std::copy(from, from + count, bytes.begin() + at);
  }
  void Read(uint32_t at, uint8_t* to, uint32_t count) const {
    ASSERT_LE(at + count, bytes.size());
    std::copy(bytes.begin() + at, bytes.begin() + at + count, to);
  }
  void Move(uint32_t to, uint32_t from, uint32_t count) {
    std::copy(bytes.begin() + from, bytes.begin() + from + count, bytes.begin() + to);
  }
};

DirectoryQueue<TestRing> queue;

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

// A ring that grows while its entries wrap round its end keeps them in
// order: the part at its start is moved up behind the rest.
TEST(DirectoryQueue, KeepsOrderWhenItGrowsWhileWrapped) {
  for (uint32_t start : {4096u, 977u}) {
    queue.ring.bytes.assign(start, 0);
    queue.ring.most = 1u << 22;
    queue.ring.grown = 0;
    queue.limit = 0;
    ClearQueue(queue);
    std::deque<std::string> model;
    std::mt19937 random(start);
    for (int step = 0; step < 60000; ++step) {
      // Mostly appends, so that the ring must grow, often while wrapped.
      if (model.empty() || random() % 5 < 3) {
        std::string prefix(random() % 40 + 1, static_cast<char>('a' + step % 26));
        std::string name(random() % 8 + 1, static_cast<char>('A' + step % 26));
        ASSERT_TRUE(Append(prefix, name)) << "start " << start << " step " << step;
        model.push_back(prefix + "\\" + name);
      } else {
        ASSERT_EQ(Take(), model.front()) << "start " << start << " step " << step;
        model.pop_front();
      }
    }
    EXPECT_GT(queue.ring.grown, 3u);
    while (!model.empty()) {
      ASSERT_EQ(Take(), model.front());
      model.pop_front();
    }
    EXPECT_EQ(queue.used, 0u);
  }
  queue.ring.most = 0;
  queue.ring.bytes.assign(kBigRing, 0);
}

// Siblings below a long path: each costs its own name and a few bytes, not
// the path again.
TEST(DirectoryQueue, AnEntryCostsItsNameNotItsParentsPath) {
  ClearQueue(queue);
  const std::string parent = "PROGRAMS\\GAMES\\OLD\\ARCADE\\CLASSICS\\SHOOTERS\\SPACE";
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(Append(parent, "GAME" + std::to_string(1000 + i)));
  }
  EXPECT_LT(queue.used, 1000u * 12u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Take(), parent + "\\GAME" + std::to_string(1000 + i));
}

// The walk appends the subdirectories of the entry it lists (the front)
// one after another, and from the second on the queue takes their shared
// prefix as read. An entry of another prefix of the same length, or a child
// appended once the front has moved on, is still stored against its own
// bytes.
TEST(DirectoryQueue, ChildrenOfTheFrontAndOtherEntriesBetweenThemKeepTheirOwnBytes) {
  ClearQueue(queue);
  auto child = [](const std::string& name) {
    return AppendEntry(queue, queue.front.bytes, queue.front.length,
                       reinterpret_cast<const uint8_t*>(name.data()),
                       static_cast<uint32_t>(name.size()), true);
  };
  ASSERT_TRUE(Append("ROOT", ""));
  ASSERT_EQ(Take(), "ROOT");
  ASSERT_TRUE(child("ALPHA"));
  ASSERT_TRUE(child("ALPS"));
  ASSERT_TRUE(Append("ROAD", "ALPHA"));
  ASSERT_TRUE(child("BETA"));
  EXPECT_EQ(Take(), "ROOT\\ALPHA");
  ASSERT_TRUE(child("X"));
  ASSERT_TRUE(child("Y"));
  for (const char* expected : {"ROOT\\ALPS", "ROAD\\ALPHA", "ROOT\\BETA", "ROOT\\ALPHA\\X",
                               "ROOT\\ALPHA\\Y", "<none>"}) {
    EXPECT_EQ(Take(), expected);
  }
}

}  // namespace

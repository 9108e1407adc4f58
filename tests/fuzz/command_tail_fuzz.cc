// The host's command tail from arguments, and the core's split of a tail
// into components: the tail is bounded and upper-cased, and the components
// are the runs between separators, none empty, in order, at most 100.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "core/driver/command_driver.h"
#include "core/record/search_state.h"
#include "fuzz_check.h"
#include "host_texts.h"
#include "sim_fixture.h"

namespace {

// The components `parts` holds besides the whole tail.
constexpr int16_t kMaxComponents = kPartSlots - 1;

bool Separates(uint8_t byte) { return byte == '\\' || byte == ' '; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  const std::string tail = host_texts::CommandTail(arguments);
  FUZZ_CHECK(tail.size() <= host_texts::kTailLimit);
  for (char c : tail) FUZZ_CHECK(!(c >= 'a' && c <= 'z'));

  // The core splits what DOS gives it, blanks and "\" between components.
  const std::string text(reinterpret_cast<const char*>(data), size < 1023 ? size : 1023);
  sim::ResetAll();
  AssignBytes(state.commandText, reinterpret_cast<const uint8_t*>(text.data()),
              static_cast<uint32_t>(text.size()));
  SplitComponents();
  std::string joined;
  size_t runs = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (!Separates(byte)) joined.push_back(text[i]);
    if (!Separates(byte) && (i == 0 || Separates(static_cast<uint8_t>(text[i - 1])))) ++runs;
  }
  FUZZ_CHECK(state.partCount >= 0 && state.partCount <= kMaxComponents);
  if (runs <= 1) {
    FUZZ_CHECK(state.partCount == 0);
    return 0;
  }
  FUZZ_CHECK(state.partCount == static_cast<int16_t>(runs < kMaxComponents ? runs : kMaxComponents));
  std::string again;
  for (int16_t k = 1; k <= state.partCount; ++k) {
    GetEntry(state.parts, static_cast<uint16_t>(k), state.pattern);
    FUZZ_CHECK(state.pattern.length > 0);
    for (uint16_t i = 0; i < state.pattern.length; ++i) {
      FUZZ_CHECK(!Separates(state.pattern.bytes[i]));
    }
    again.append(reinterpret_cast<const char*>(state.pattern.bytes), state.pattern.length);
  }
  if (runs <= kMaxComponents) FUZZ_CHECK(again == joined);
  if (runs > kMaxComponents) FUZZ_CHECK(joined.compare(0, again.size(), again) == 0);
  return 0;
}

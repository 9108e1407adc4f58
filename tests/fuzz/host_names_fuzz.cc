// How the host presents a directory's names: every presented name is one
// a DOS path can carry and is unique in its directory, names the entry it
// presents, does not depend on the order the host lists them in, and is the
// host name upper-cased wherever that name can stand for itself.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host_listing.h"
#include "host_names.h"

namespace {

std::map<std::string, std::string> Presented(const std::vector<std::string>& names) {
  static host_listing::Reader reader;
  static host_listing::SystemPoints none;
  host_listing::Listing listing;
  reader.PresentNames("/dir", names, none, listing);
  FUZZ_CHECK(listing.items.size() == names.size());
  std::map<std::string, std::string> byHost;
  std::set<std::string> shown;
  for (size_t i = 0; i < listing.items.size(); ++i) {
    const host_listing::Item& item = listing.items[i];
    const std::string presented(listing.Presented(item));
    FUZZ_CHECK(host_listing::PathCanCarry(presented));
    FUZZ_CHECK(shown.insert(presented).second);
    FUZZ_CHECK(listing.Match(presented) == &item);
    if (i > 0) FUZZ_CHECK(std::string(listing.Presented(listing.items[i - 1])) < presented);
    byHost[std::string(listing.Host(item))] = presented;
  }
  FUZZ_CHECK(byHost.size() == names.size());
  return byHost;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Host names: what lies between the "/" and NUL bytes, as a directory
  // holds them, each once.
  std::set<std::string> unique;
  std::string name;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == '/' || data[i] == 0) {
      if (!name.empty() && name != "." && name != ".." && name.size() <= 255) unique.insert(name);
      name.clear();
    } else {
      name.push_back(static_cast<char>(data[i]));
    }
  }
  std::vector<std::string> names(unique.begin(), unique.end());
  const std::map<std::string, std::string> first = Presented(names);
  std::reverse(names.begin(), names.end());
  FUZZ_CHECK(Presented(names) == first);
  // A name that can stand for itself, and that no name before it in host
  // order upper-cases to, is shown as itself upper-cased.
  std::set<std::string> uppers;
  for (const std::string& host : unique) {
    const std::string upper = host_names::Fold(host);
    if (!host_listing::PathCanCarry(host)) continue;
    if (uppers.insert(upper).second && first.at(host) != upper) {
      fprintf(stderr, "%s is shown as %s\n", host.c_str(), first.at(host).c_str());
      FUZZ_CHECK(first.at(host) == upper);
    }
  }
  return 0;
}

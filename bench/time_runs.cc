// Times a group of commands side by side: paired, alternating runs of whole
// processes, each from its start to its reaping.
//
// Usage: time_runs PLAN
// The plan is a text file of blocks, one per command, a blank line between:
//   cmd LABEL       starts a block
//   dir PATH        its working directory (default: inherited)
//   env NAME=VALUE  set in its environment (any number)
//   out PATH        the first run's standard output goes to PATH (a warm-up
//                   run unless warmup is 0)
//   arg WORD        one word of its command line, the program first
// and these lines anywhere:
//   runs N          counted rounds (default 10)
//   warmup N        uncounted rounds first (default 1)
//   before COMMAND  a shell command run before every run, untimed (a cold
//                   walk remounts the file system it walks, which empties
//                   that file system's cache and nothing else)
//   ratio A B       also report the ratio A/B taken pair by pair
//
// A round runs every command once, in plan order on even rounds and in
// reverse order on odd ones, so no command always follows the same one.
// Wall time is CLOCK_MONOTONIC around posix_spawn and wait4; user, system and
// peak resident memory are wait4's rusage of the child. Standard input is
// /dev/null and standard output and error go to /dev/null, the same for all.
//
// Prints one line per command:
//   time LABEL RUNS WALL_MEDIAN WALL_MIN WALL_MAX CPU_MEDIAN RSS_MEDIAN RSS_MAX EXITS
// (seconds, KiB; EXITS the distinct exit codes, comma separated) and one line
// per ratio:  ratio A B MEDIAN MIN MAX
// Exit status: 0 done, 2 bad plan, 3 the command before a run failed.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string label;
  std::string dir;
  std::string out;
  std::vector<std::string> args;
  std::vector<std::string> environment;  // the complete environment, built once
  std::map<std::string, std::string> overrides;
  std::vector<double> wall, cpu;
  std::vector<long> rss;
  std::set<int> exits;
};

struct Plan {
  std::vector<Command> commands;
  std::vector<std::pair<std::string, std::string>> ratios;
  int runs = 10;
  int warmup = 1;
  std::string before;
};

bool ReadPlan(const char* path, Plan& plan) {
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "time_runs: cannot read %s\n", path);
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    size_t space = line.find(' ');
    std::string key = line.substr(0, space);
    std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "cmd") {
      plan.commands.push_back(Command{});
      plan.commands.back().label = value;
    } else if (key == "runs") {
      plan.runs = atoi(value.c_str());
    } else if (key == "warmup") {
      plan.warmup = atoi(value.c_str());
    } else if (key == "before") {
      plan.before = value;
    } else if (key == "ratio") {
      size_t gap = value.find(' ');
      if (gap == std::string::npos) return false;
      plan.ratios.emplace_back(value.substr(0, gap), value.substr(gap + 1));
    } else if (plan.commands.empty()) {
      fprintf(stderr, "time_runs: '%s' before any cmd\n", line.c_str());
      return false;
    } else if (key == "dir") {
      plan.commands.back().dir = value;
    } else if (key == "out") {
      plan.commands.back().out = value;
    } else if (key == "arg") {
      plan.commands.back().args.push_back(value);
    } else if (key == "env") {
      size_t eq = value.find('=');
      if (eq == std::string::npos) return false;
      plan.commands.back().overrides[value.substr(0, eq)] = value.substr(eq + 1);
    } else {
      fprintf(stderr, "time_runs: unknown line '%s'\n", line.c_str());
      return false;
    }
  }
  for (Command& c : plan.commands) {
    if (c.args.empty()) {
      fprintf(stderr, "time_runs: %s has no command line\n", c.label.c_str());
      return false;
    }
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (!c.overrides.count(entry.substr(0, entry.find('=')))) c.environment.push_back(entry);
    }
    for (const auto& [name, value] : c.overrides) c.environment.push_back(name + "=" + value);
  }
  if (plan.runs < 1 || plan.warmup < 0) return false;
  return !plan.commands.empty();
}

bool RunBefore(const std::string& command) {
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One run; records it unless `counted` is false. False when it cannot start.
bool RunOnce(Command& c, bool counted, bool keepOutput) {
  std::vector<char*> argv, envp;
  for (std::string& a : c.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : c.environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (keepOutput) {
    posix_spawn_file_actions_addopen(&actions, 1, c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!c.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, c.dir.c_str());

  const double start = Now();
  pid_t pid;
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    fprintf(stderr, "time_runs: cannot start %s: %s\n", argv[0], strerror(error));
    return false;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      fprintf(stderr, "time_runs: lost %s: %s\n", argv[0], strerror(errno));
      return false;
    }
  }
  const double wall = Now() - start;
  if (!counted) return true;
  c.wall.push_back(wall);
  c.cpu.push_back(static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6);
  c.rss.push_back(usage.ru_maxrss);
  c.exits.insert(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return true;
}

template <typename T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

const Command* Find(const Plan& plan, const std::string& label) {
  for (const Command& c : plan.commands) {
    if (c.label == label) return &c;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Plan plan;
  if (argc != 2 || !ReadPlan(argv[1], plan)) {
    fprintf(stderr, "usage: time_runs PLAN (a valid plan)\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const int rounds = plan.warmup + plan.runs;
  const size_t n = plan.commands.size();
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < n; ++k) {
      Command& c = plan.commands[round % 2 == 0 ? k : n - 1 - k];
      if (!plan.before.empty() && !RunBefore(plan.before)) {
        fprintf(stderr, "time_runs: '%s' failed\n", plan.before.c_str());
        return 3;
      }
      if (!RunOnce(c, round >= plan.warmup, round == 0 && !c.out.empty())) return 2;
    }
  }
  for (const Command& c : plan.commands) {
    std::string exits;
    for (int e : c.exits) exits += (exits.empty() ? "" : ",") + std::to_string(e);
    printf("time %s %zu %.6f %.6f %.6f %.6f %ld %ld %s\n", c.label.c_str(), c.wall.size(),
           Median(c.wall), *std::min_element(c.wall.begin(), c.wall.end()),
           *std::max_element(c.wall.begin(), c.wall.end()), Median(c.cpu), Median(c.rss),
           *std::max_element(c.rss.begin(), c.rss.end()), exits.c_str());
  }
  for (const auto& [a, b] : plan.ratios) {
    const Command* ca = Find(plan, a);
    const Command* cb = Find(plan, b);
    if (!ca || !cb) {
      fprintf(stderr, "time_runs: ratio of unknown %s or %s\n", a.c_str(), b.c_str());
      return 2;
    }
    std::vector<double> r;
    for (size_t i = 0; i < ca->wall.size(); ++i) r.push_back(ca->wall[i] / cb->wall[i]);
    printf("ratio %s %s %.4f %.4f %.4f\n", a.c_str(), b.c_str(), Median(r),
           *std::min_element(r.begin(), r.end()), *std::max_element(r.begin(), r.end()));
  }
  return 0;
}

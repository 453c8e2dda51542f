/*
 * Runs code in forked children and reports how they ended. The program runner and the in-process
 * runner share one path: make three pipes, fork, let the child wire its streams and run its
 * callable, while the parent feeds the input, drains both outputs until end of file or the
 * deadline, and reaps the child. The side-by-side runner forks on its own, captures nothing and
 * uses a pipe as a starting gate.
 */
#include "testing/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/shutdown.h"

namespace kvl::testing {

namespace {

struct Pipes {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
};

void make_pipes(Pipes& p) {
  if (::pipe(p.in) != 0 || ::pipe(p.out) != 0 || ::pipe(p.err) != 0) throw std::runtime_error("pipe failed");
}

// In the child: wire the pipes to the standard streams and set the environment.
void setup_child(Pipes& p, const ChildOptions& o) {
  ::dup2(p.in[0], STDIN_FILENO);
  ::dup2(p.out[1], STDOUT_FILENO);
  ::dup2(p.err[1], STDERR_FILENO);
  // Both ends of each pipe must go: a child still holding the write end of its own input would
  // never read end of file there.
  for (int fd : {p.in[0], p.in[1], p.out[0], p.out[1], p.err[0], p.err[1]}) ::close(fd);
  // Removal comes before setting, so a name present in both lists ends up set.
  for (const auto& name : o.unset) ::unsetenv(name.c_str());
  for (const auto& [k, v] : o.env) ::setenv(k.c_str(), v.c_str(), 1);
  if (!o.cwd.empty() && ::chdir(o.cwd.c_str()) != 0) std::_Exit(127);
}

// The parent first drops the child's ends; while it held a write end of an output pipe, reading
// that pipe could never reach end of file.
ChildResult collect(pid_t pid, Pipes& p, const ChildOptions& o) {
  ::close(p.in[0]);
  ::close(p.out[1]);
  ::close(p.err[1]);
  ChildResult r;
  // Feed standard input, then close it.
  std::size_t fed = 0;
  ::signal(SIGPIPE, SIG_IGN);
  // With SIGPIPE ignored, a child that closes its input early makes write fail instead of killing
  // this process; the rest of the input is then dropped.
  while (fed < o.input.size()) {
    const ssize_t w = ::write(p.in[1], o.input.data() + fed, o.input.size() - fed);
    if (w <= 0) break;
    fed += static_cast<std::size_t>(w);
  }
  ::close(p.in[1]);

  // The clock starts after the input is fed, so the timeout covers the collecting of output only.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.timeout_seconds);
  pollfd fds[2] = {{p.out[0], POLLIN, 0}, {p.err[0], POLLIN, 0}};
  int open_fds = 2;
  char buf[65536];
  while (open_fds > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    const int n = ::poll(fds, 2, static_cast<int>(left.count()));
    // An interrupted poll goes round again with the remaining time worked out afresh. A poll that
    // times out gives 0 and no events, and the check at the top then ends the loop.
    if (n < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP counts as readable: the read then returns the remaining bytes, or 0, which closes
      // the stream below.
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so the slot can stay in the array.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  // Finds something to close only when the deadline cut the loop short.
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // At most one of the two applies: a child ended by SIGKILL keeps exit_code -1 and has signal 9.
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

// Forks; the child wires its streams and runs `in_child`, which never
// returns; the parent collects the child's output and status.
ChildResult fork_and_collect(const ChildOptions& options, const std::function<void()>& in_child) {
  Pipes p;
  make_pipes(p);
  // Text still buffered here would be copied into the child and could be written twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setup_child(p, options);
    in_child();
    // Reached when the callable comes back, as it does when execv fails.
    std::_Exit(127);
  }
  return collect(pid, p, options);
}

}  // namespace

ChildResult run_program(const std::vector<std::string>& argv, const ChildOptions& options) {
  if (argv.empty()) throw std::invalid_argument("run_program: empty argv");
  return fork_and_collect(options, [&] {
    std::vector<char*> args;
    // execv takes non-const pointers. They point into argv's own strings, which outlive the call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
  });
}

ChildResult run_in_child(const std::function<int()>& body, const ChildOptions& options) {
  return fork_and_collect(options, [&] {
    int code = 1;
    try {
      code = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "uncaught exception: %s\n", e.what());
      code = 125;
    } catch (...) {
      code = 125;
    }
    platform::exit_process(code);
  });
}

int run_side_by_side(int count, const std::function<bool(int index)>& body) {
  int gate[2];
  if (::pipe(gate) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);
  std::vector<pid_t> kids;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    // Children that could not be forked are counted as failures below.
    if (pid < 0) break;
    if (pid == 0) {
      ::close(gate[1]);
      char c;
      // The read blocks while any process holds the write end. Later children inherit it too, so
      // each closes its copy before waiting here.
      while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
      }
      std::_Exit(body(i) ? 0 : 1);
    }
    kids.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);  // opens the gate: every read sees end of file
  // With count 8, six forks made and one child exiting with 1, the result is 2 + 1 = 3.
  int failed = count - static_cast<int>(kids.size());
  for (const pid_t pid : kids) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed;
}

std::string program_path(std::string_view name) {
  const char* dir = std::getenv("KVL_TEST_BINARY_DIR");
  std::string base = dir != nullptr ? dir : ".";
  return base + "/programs/" + std::string(name) + "/" + std::string(name);
}

}  // namespace kvl::testing

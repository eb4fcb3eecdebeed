// Loaded into the real program with LD_PRELOAD by the thread-start end-to-end test: the
// program's own thread starts fail as they fail on a system with no thread to give
// (pthread_create answers EAGAIN). Only threads started through std::thread are counted, the
// program's own helper threads (Qt and the libraries start theirs otherwise), and only in the
// process named lqplan (the X server and the shell of xvfb-run pass through). LQ_E2E_FAIL_STARTS
// names the starts that fail, counted from 1: "2" the second, "3-" the third and every later
// one, "1,4" the first and the fourth. Each start is told on stderr ("thread start 2 failed",
// "thread start 3"), so a test can see which start was which. With LQ_E2E_FAIL_STARTS_FILE the
// list is read from that file at each start instead, so that it can change while the program runs.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

bool InProgram() {
  static const bool program = [] {
    char exe[PATH_MAX] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return false;
    const char* base = strrchr(exe, '/');
    return strcmp(base != nullptr ? base + 1 : exe, "lqplan") == 0;
  }();
  return program;
}

// The list of failing starts: LQ_E2E_FAIL_STARTS, or what LQ_E2E_FAIL_STARTS_FILE holds now.
std::string FailList() {
  if (const char* path = getenv("LQ_E2E_FAIL_STARTS_FILE")) {
    std::string list;
    if (FILE* file = fopen(path, "r")) {
      char buffer[256];
      const size_t got = fread(buffer, 1, sizeof buffer - 1, file);
      fclose(file);
      list.assign(buffer, got);
    }
    return list;
  }
  const char* list = getenv("LQ_E2E_FAIL_STARTS");
  return list != nullptr ? list : "";
}

// Whether start `n` is one of those the list names.
bool Fails(int n) {
  const std::string text = FailList();
  const char* list = text.c_str();
  for (const char* at = list; *at != '\0';) {
    char* end = nullptr;
    const long first = strtol(at, &end, 10);
    if (end == at) return false;
    if (*end == '-') {
      if (n >= first) return true;
      ++end;
    } else if (n == first) {
      return true;
    }
    at = *end == ',' ? end + 1 : end;
  }
  return false;
}

// Whether `routine` is the C++ library's own (the start routine of every std::thread).
bool StdThreadRoutine(void* (*routine)(void*)) {
  Dl_info info{};
  return dladdr(reinterpret_cast<void*>(routine), &info) != 0 && info.dli_fname != nullptr &&
         strstr(info.dli_fname, "libstdc++") != nullptr;
}

std::atomic<int> g_starts{0};

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*),
                              void* arg) {
  static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (InProgram() && StdThreadRoutine(routine)) {
    const int n = ++g_starts;
    const bool fail = Fails(n);
    fprintf(stderr, "thread start %d%s\n", n, fail ? " failed" : "");
    if (fail) return EAGAIN;
  }
  return real(thread, attr, routine, arg);
}

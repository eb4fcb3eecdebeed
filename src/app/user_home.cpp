/*
 * Keeps HOME when it already starts with '/'; otherwise sets it from the effective user's password
 * entry, failing without an absolute home.
 */
#include "app/user_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace lq::app {

bool EnsureUserHome() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return true;
  const passwd* entry = ::getpwuid(::geteuid());
  if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return false;
  return ::setenv("HOME", entry->pw_dir, 1) == 0;
}

}  // namespace lq::app

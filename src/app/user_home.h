#pragma once
// The user's home folder when HOME is not set (a start by a service or a bare environment):
// the one the password database gives the user, so the program's files go where they always
// go for that user, never under "/".
namespace lq::app {

// Sets HOME from the password database when it is unset or empty. False when neither names a
// home folder; the caller then says so and ends.
bool EnsureUserHome();

}  // namespace lq::app

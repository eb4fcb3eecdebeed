#include "platform/atspi/atspi_read.h"

#include <atspi/atspi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lq::platform {

namespace {

using Clock = std::chrono::steady_clock;

struct Unref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using Ref = std::unique_ptr<T, Unref>;

std::string Take(gchar* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// Objects looked at in one program before the read gives up: a chat log of thousands of lines
// is not walked to its end.
constexpr int kMostObjects = 4000;

// Calls to the program being read that failed (timed out, or asked of an object it no longer
// has) since the read found it; one read runs at a time.
int g_failed_calls = 0;

void Clear(GError** error) {
  if (*error == nullptr) return;
  ++g_failed_calls;
  g_clear_error(error);
}

bool Has(AtspiStateSet* states, AtspiStateType state) {
  return states != nullptr && atspi_state_set_contains(states, state);
}

// How far up from the focused object a prompt's dialog is looked for, and within how many of
// those parts a label beside it counts as its question (further up, a label is the window's
// own, no part of the prompt); children of a part looked at for a label.
constexpr int kMostPromptLevels = 16;
constexpr int kMostLabelLevels = 4;
constexpr gint kMostLabelled = 32;

// Roles of the windows a program asks the user something in: their titles name the question.
bool IsPromptWindow(AtspiRole role) {
  return role == ATSPI_ROLE_DIALOG || role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_FILE_CHOOSER;
}

// Roles past which a prompt is no longer looked for: the whole window, or the program.
bool IsTopLevel(AtspiRole role) {
  return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_APPLICATION ||
         role == ATSPI_ROLE_DESKTOP_FRAME;
}

std::string NameOf(AtspiAccessible* object) {
  GError* error = nullptr;
  std::string name = Take(atspi_accessible_get_name(object, &error));
  Clear(&error);
  return name;
}

// A part shown to the user, or one the toolkit lists only while it is (GTK 4 marks its
// widgets visible, and only its windows as showing).
bool Shown(AtspiStateSet* states) {
  return Has(states, ATSPI_STATE_SHOWING) || Has(states, ATSPI_STATE_VISIBLE);
}

// The text of a label shown among the children of `part`; "" when it has none.
std::string LabelIn(AtspiAccessible* part) {
  GError* error = nullptr;
  const gint count = std::min(atspi_accessible_get_child_count(part, &error), kMostLabelled);
  Clear(&error);
  for (gint i = 0; i < count; ++i) {
    const Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(part, i, &error));
    Clear(&error);
    if (!child) continue;
    const AtspiRole role = atspi_accessible_get_role(child.get(), &error);
    Clear(&error);
    if (role != ATSPI_ROLE_LABEL && role != ATSPI_ROLE_STATIC) continue;
    const Ref<AtspiStateSet> states(atspi_accessible_get_state_set(child.get()));
    if (!Shown(states.get())) continue;
    if (std::string text = NameOf(child.get()); !text.empty()) return text;
  }
  return "";
}

// What the user reads as the prompt that holds the focus on `focused`: the title of the dialog
// or alert around it, else the question a label beside it asks within the few parts that hold
// it (a bar the program slid into its own window: "Paste 8 lines of text to public paste
// service?" beside its buttons); "" when neither is found.
std::string PromptAround(AtspiAccessible* focused) {
  GError* error = nullptr;
  Ref<AtspiAccessible> part(atspi_accessible_get_parent(focused, &error));
  Clear(&error);
  std::string label;
  for (int level = 0; part && level < kMostPromptLevels; ++level) {
    const AtspiRole role = atspi_accessible_get_role(part.get(), &error);
    Clear(&error);
    if (IsPromptWindow(role)) {
      if (std::string title = NameOf(part.get()); !title.empty()) return title;
    }
    if (IsTopLevel(role)) break;
    if (label.empty() && level < kMostLabelLevels) label = LabelIn(part.get());
    part.reset(atspi_accessible_get_parent(part.get(), &error));
    Clear(&error);
  }
  return label;
}

// The focused object as the caller meets it: an editable text with its contents, or the prompt
// it is part of, else what it is (its role and name).
InputView ViewOf(AtspiAccessible* focused) {
  const Ref<AtspiStateSet> states(atspi_accessible_get_state_set(focused));
  GError* error = nullptr;
  if (Has(states.get(), ATSPI_STATE_EDITABLE)) {
    const Ref<AtspiText> text(atspi_accessible_get_text_iface(focused));
    if (text) {
      const gint count = atspi_text_get_character_count(text.get(), &error);
      if (error == nullptr) {
        std::string contents = Take(atspi_text_get_text(text.get(), 0, count, &error));
        if (error == nullptr) return {InputView::Kind::Input, std::move(contents)};
      }
      Clear(&error);
      return {};
    }
  }
  if (std::string prompt = PromptAround(focused); !prompt.empty())
    return {InputView::Kind::Prompt, std::move(prompt)};
  std::string what = Take(atspi_accessible_get_role_name(focused, &error));
  Clear(&error);
  const std::string name = NameOf(focused);
  if (!name.empty()) what += (what.empty() ? "" : " ") + ("“" + name + "”");
  return {InputView::Kind::Elsewhere, what};
}

// The focused object under `root` through the program's own search (the Collection interface:
// one call), when it offers one.
std::optional<InputView> FocusedByCollection(AtspiAccessible* root) {
  const Ref<AtspiCollection> collection(atspi_accessible_get_collection_iface(root));
  if (!collection) return std::nullopt;
  const Ref<AtspiStateSet> wanted(atspi_state_set_new(nullptr));
  atspi_state_set_add(wanted.get(), ATSPI_STATE_FOCUSED);
  const Ref<AtspiMatchRule> rule(atspi_match_rule_new(
      wanted.get(), ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE, nullptr,
      ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE, FALSE));
  GError* error = nullptr;
  GArray* found = atspi_collection_get_matches(collection.get(), rule.get(),
                                               ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error);
  Clear(&error);
  if (found == nullptr) return std::nullopt;
  std::optional<InputView> view;
  for (guint i = 0; i < found->len; ++i) {
    AtspiAccessible* object = g_array_index(found, AtspiAccessible*, i);
    if (!view) view = ViewOf(object);
    g_object_unref(object);
  }
  g_array_free(found, TRUE);
  return view;
}

// The focused object under `root`, walked shown child by shown child; nullopt when none is
// found before `deadline` or the object budget runs out. A focus on a part marked showing wins
// over one on a part marked only visible: GTK 4 marks no widget showing, GTK 3 marks a visible
// widget on a page not shown so, and such a widget may keep a stale focus flag.
std::optional<InputView> FocusedByWalk(AtspiAccessible* root, Clock::time_point deadline, int& budget) {
  std::vector<Ref<AtspiAccessible>> stack;
  stack.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(root)));
  Ref<AtspiAccessible> only_visible;
  while (!stack.empty()) {
    if (Clock::now() > deadline || --budget < 0) return std::nullopt;
    Ref<AtspiAccessible> node = std::move(stack.back());
    stack.pop_back();
    const Ref<AtspiStateSet> states(atspi_accessible_get_state_set(node.get()));
    // A hidden part holds no focus that counts (a stale flag on a widget no longer shown).
    if (node.get() != root && !Shown(states.get())) continue;
    if (Has(states.get(), ATSPI_STATE_FOCUSED)) {
      if (node.get() == root || Has(states.get(), ATSPI_STATE_SHOWING)) return ViewOf(node.get());
      if (!only_visible) only_visible = std::move(node);
      continue;
    }
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(node.get(), &error);
    if (error != nullptr) {
      Clear(&error);
      continue;
    }
    for (gint i = count - 1; i >= 0; --i) {
      AtspiAccessible* child = atspi_accessible_get_child_at_index(node.get(), i, &error);
      Clear(&error);
      if (child != nullptr) stack.emplace_back(child);
    }
  }
  if (only_visible) return ViewOf(only_visible.get());
  return std::nullopt;
}

// The read itself.
InputView Read(pid_t process, Clock::time_point deadline) {
  const Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
  if (!desktop) return {};
  // The programs on the bus as it lists them now, not as they were at an earlier read.
  atspi_accessible_clear_cache(desktop.get());
  GError* error = nullptr;
  const gint programs = atspi_accessible_get_child_count(desktop.get(), &error);
  Clear(&error);
  Ref<AtspiAccessible> program;
  for (gint i = 0; i < programs && !program && Clock::now() < deadline; ++i) {
    Ref<AtspiAccessible> candidate(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
    Clear(&error);
    if (!candidate) continue;
    const guint pid = atspi_accessible_get_process_id(candidate.get(), &error);
    Clear(&error);
    if (pid == static_cast<guint>(process)) program = std::move(candidate);
  }
  // The bus too slow to list them all: the program may be among those not yet looked at.
  if (!program)
    return {Clock::now() < deadline ? InputView::Kind::NotExposed : InputView::Kind::NoAnswer, {}};
  // A program on the bus that shows no focused object is not exposed; one that did not answer
  // every call in time is busy, and may yet show a prompt.
  g_failed_calls = 0;
  const auto nothing_found = [&] {
    return InputView{g_failed_calls > 0 || Clock::now() >= deadline ? InputView::Kind::NoAnswer
                                                                    : InputView::Kind::NotExposed,
                     {}};
  };
  // Every state read fresh from the program: a cached focus may be long gone. (The cache is
  // not turned off: the bus's own event handlers would then call the program from inside the
  // connection's dispatch, which waits on itself.)
  atspi_accessible_clear_cache(program.get());
  // Its windows, the active one (a dialog when one is up) looked at first.
  const gint count = atspi_accessible_get_child_count(program.get(), &error);
  Clear(&error);
  std::vector<Ref<AtspiAccessible>> active, others;
  for (gint i = 0; i < count && Clock::now() < deadline; ++i) {
    Ref<AtspiAccessible> window(atspi_accessible_get_child_at_index(program.get(), i, &error));
    Clear(&error);
    if (!window) continue;
    const Ref<AtspiStateSet> states(atspi_accessible_get_state_set(window.get()));
    (Has(states.get(), ATSPI_STATE_ACTIVE) ? active : others).push_back(std::move(window));
  }
  int budget = kMostObjects;
  for (auto* windows : {&active, &others}) {
    for (const Ref<AtspiAccessible>& window : *windows) {
      if (Clock::now() > deadline) return nothing_found();
      if (std::optional<InputView> view = FocusedByCollection(window.get())) return *view;
      if (std::optional<InputView> view = FocusedByWalk(window.get(), deadline, budget)) return *view;
    }
  }
  return nothing_found();
}

// Whether the session has a bus to find the accessibility bus on (without one, the bus library
// would start a bus of its own for the display).
bool SessionBusKnown() {
  if (std::getenv("AT_SPI_BUS_ADDRESS") != nullptr || std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr)
    return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info {};
  return runtime != nullptr && ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 &&
         S_ISSOCK(info.st_mode);
}

}  // namespace

bool ConnectToAccessibilityBus() {
  if (!SessionBusKnown() || atspi_init() < 0 || atspi_get_a11y_bus() == nullptr) return false;
  atspi_set_timeout(static_cast<gint>(kAtspiCallTimeout.count()),
                    static_cast<gint>(kAtspiCallTimeout.count()));
  return true;
}

InputView ReadFocusedObject(pid_t process, std::chrono::milliseconds limit) {
  if (process <= 0) return {};
  return Read(process, Clock::now() + limit);
}

}  // namespace lq::platform

/*
 * Looks up a window's controls by object name for the GUI tests, and reads or sets a control's
 * text through the shared control-text helpers.
 */
#pragma once
// Finding a window's controls by their names in the GUI tests.
#include <QString>
#include <QWidget>
#include <QtTest>

#include "ui/common/control_text.h"

namespace lq::twostar::testing {

template <class T = QWidget>
T* Find(QWidget* window, const char* name) {
  T* w = window->findChild<T*>(QString::fromUtf8(name));
  // qFatal ends the whole test program, so a misspelled control name fails at once instead of
  // returning null to the caller.
  if (!w) qFatal("no control %s", name);
  return w;
}

inline std::string TextOf(QWidget* window, const char* name) {
  return lq::ui::ControlText(Find(window, name));
}
inline void SetTextOf(QWidget* window, const char* name, const std::string& text) {
  lq::ui::SetControlText(Find(window, name), text);
}
inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace lq::twostar::testing

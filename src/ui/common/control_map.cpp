/*
 * Maps object names to controls and routes text and tick access through that lookup.
 */
#include "ui/common/control_map.h"

#include "ui/common/control_text.h"

namespace lq::ui {

void ControlMap::Add(QWidget* control) {
  // A second control with the same name replaces the first.
  if (control != nullptr && !control->objectName().isEmpty()) controls_[control->objectName()] = control;
}

QWidget* ControlMap::Find(const QString& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

std::string ControlMap::Text(const QString& name) const { return ControlText(Find(name)); }

void ControlMap::SetText(const QString& name, const std::string& text) const {
  SetControlText(Find(name), text);
}

void ControlMap::SetTicked(const QString& name, bool ticked) const {
  // Does nothing when the name is unknown or the control is no button.
  if (auto* box = As<QAbstractButton>(name)) box->setChecked(ticked);
}

}  // namespace lq::ui

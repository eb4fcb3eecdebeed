#include "ui/two_star_filter/window_port.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include "ui/common/control_text.h"

namespace lq::ui {

QWidget* TwoStarWindowPort::Find(std::string_view control) const {
  if (!window_) return nullptr;
  return window_->Control(QString::fromUtf8(control.data(), static_cast<qsizetype>(control.size())));
}

std::string TwoStarWindowPort::Text(std::string_view control) { return ControlText(Find(control)); }

void TwoStarWindowPort::SetText(std::string_view control, const std::string& text) {
  if (QWidget* w = Find(control)) SetControlText(w, text);
}

void TwoStarWindowPort::AppendText(std::string_view control, const std::string& text) {
  if (QWidget* w = Find(control)) AppendControlText(w, text);
}

bool TwoStarWindowPort::IsTicked(std::string_view control) {
  auto* box = qobject_cast<QAbstractButton*>(Find(control));
  return box && box->isChecked();
}

bool TwoStarWindowPort::IsChosen(std::string_view control) {
  QWidget* w = Find(control);
  return w && w->testAttribute(Qt::WA_ForceDisabled);
}

void TwoStarWindowPort::SetCaption(std::string_view control, const std::string& text) {
  if (QWidget* w = Find(control)) SetControlText(w, text);
}

void TwoStarWindowPort::MessagePoint() { QCoreApplication::processEvents(); }

}  // namespace lq::ui

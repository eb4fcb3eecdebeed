#pragma once
// The controls of a tool window by their names (each control's objectName), as the window's
// handlers and its run reach them.
#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <map>
#include <string>
#include <utility>

namespace lq::ui {

class ControlMap {
 public:
  // Adds a control under its objectName (a control without a name is not added).
  void Add(QWidget* control);

  // The control of that name; nullptr when there is none.
  QWidget* Find(const QString& name) const;
  // The control of that name as a T; nullptr when there is none or it is no T.
  template <class T>
  T* As(const QString& name) const {
    return qobject_cast<T*>(Find(name));
  }

  // The text of an edit box or label (UTF-8, multi-line boxes with CR LF); "" for others.
  std::string Text(const QString& name) const;
  void SetText(const QString& name, const std::string& text) const;
  void SetTicked(const QString& name, bool ticked) const;

  // Runs the handler, in the context's thread, whenever the button is clicked.
  template <class Handler>
  void OnClick(const QString& button, const QObject* context, Handler handler) const {
    QObject::connect(As<QAbstractButton>(button), &QAbstractButton::clicked, context, std::move(handler));
  }

 private:
  std::map<QString, QWidget*> controls_;
};

}  // namespace lq::ui

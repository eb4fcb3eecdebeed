/*
 * Builds the fixed-size add-draw dialog and fills its period box with the period proposed from the
 * current draws. On a confirmed click it hands the typed texts to a main-thread job. That job,
 * AddDrawToList, inserts and sorts the draw inside one state write under kChangeDraws. It then
 * calls the announce and plan-reload callbacks.
 */
#include "ui/add_draw/add_draw_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/draws/draw_sort.h"
#include "ui/common/message_box.h"
#include "ui/voice/voice_player.h"

namespace lq::ui {

AddDrawWindow::AddDrawWindow(AddDrawServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  // Only an empty announce is replaced, so a callback the caller passed is kept.
  if (!services_.announce)
    services_.announce = [](const std::string& number) { Announcer::Instance().AnnounceLatestDraw(number); };
  setObjectName(QStringLiteral("AddDrawWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("添加号码"));
  setFixedSize(232, 104);
  auto* period_label = new QLabel(QStringLiteral("期数"), this);
  period_label->setObjectName(QStringLiteral("标签1"));
  period_label->setGeometry(8, 10, 40, 22);
  period_box_ = new QLineEdit(this);
  period_box_->setObjectName(QStringLiteral("编辑框1"));
  period_box_->setGeometry(52, 8, 172, 24);
  auto* number_label = new QLabel(QStringLiteral("码数"), this);
  number_label->setObjectName(QStringLiteral("标签2"));
  number_label->setGeometry(8, 40, 40, 22);
  number_box_ = new QLineEdit(this);
  number_box_->setObjectName(QStringLiteral("编辑框2"));
  number_box_->setGeometry(52, 38, 172, 24);
  add_button_ = new QPushButton(QStringLiteral("添加号码"), this);
  add_button_->setObjectName(QStringLiteral("按钮1"));
  add_button_->setGeometry(52, 70, 172, 28);
  // Not an auto-default button, so Enter in either edit box does not press it.
  add_button_->setAutoDefault(false);
  connect(add_button_, &QPushButton::clicked, this, &AddDrawWindow::AddDrawManually);
  // The proposal is written into period_box_, so it must run after the boxes exist.
  OnAddDrawWindowCreated();
}

void AddDrawWindow::OnAddDrawWindowCreated() {
  const std::string proposal =
      services_.state->Read([](const StateData& d) { return ProposedNextPeriod(d.draws); });
  period_box_->setText(QString::fromStdString(proposal));
}

void AddDrawWindow::AddDrawManually() {
  if (ShowMessageBox(this, QStringLiteral("确定添加号码？"), QStringLiteral("添加开奖"),
                     MessageIcon::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return;
  const std::string period = period_box_->text().toStdString();
  const std::string number = number_box_->text().toStdString();
  // The job captures a copy of the services and both texts, not the window, so it does not depend
  // on the dialog, which deletes itself on close.
  services_.runner->PostMain("添加号码", [services = services_, period, number](const CancelToken& cancel) {
    AddDrawToList(services, period, number, cancel);
  });
}

void AddDrawToList(const AddDrawServices& services, const std::string& period, const std::string& number,
                   const CancelToken& cancel) {
  const std::string newest_number = services.state->Write(kChangeDraws, [&](StateData& d) {
    d.draws.InsertDraw(-1, Draw{period, number});
    SortDrawList(d.draws);
    return d.draws.Number(0);
  });
  // The newest number is taken inside the same write that sorted, so it is row 0 with this draw in
  // place. The callbacks run after the write has finished, and each is skipped when absent. An
  // empty number announces nothing.
  if (services.announce && !newest_number.empty()) services.announce(newest_number);
  if (services.load_plan_settings) services.load_plan_settings(cancel);
}

}  // namespace lq::ui

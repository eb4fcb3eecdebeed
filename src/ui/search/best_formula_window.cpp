#include "ui/search/best_formula_window.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "core/search/search_texts.h"
#include "core/settings/formula_library.h"
#include "core/state/state_data.h"
#include "ui/common/window_slot.h"

namespace lq::ui {

namespace {

QPointer<BestFormulaWindow> g_window;

// The widest text a search writes into each column: the widest formula of the built-in
// library, the largest period and code counts, and an accuracy of two decimals or 100.
std::array<QStringList, 4> WidestValues(const QFontMetrics& fm) {
  QString formula;
  for (std::string_view f : BuiltInFormulaLibrary()) {
    const QString text = QString::fromUtf8(f.data(), static_cast<qsizetype>(f.size()));
    if (fm.horizontalAdvance(text) > fm.horizontalAdvance(formula)) formula = text;
  }
  return {QStringList{formula}, QStringList{QString::number(kPeriodItemCount)},
          QStringList{QString::number(kCodeItemCount)},
          QStringList{QStringLiteral("100"), QStringLiteral("95.45")}};
}

// Where the window opens beside the main window: over its left columns, just below its menu
// bar and toolbar, so that it covers neither.
QPoint PlaceBelowBars(const QWidget* main) {
  const QWidget* top = main->window();
  int bottom = top->geometry().top();
  auto lower = [&bottom](const QWidget* bar) {
    if (bar->isVisible()) bottom = std::max(bottom, bar->mapToGlobal(QPoint(0, bar->height())).y());
  };
  for (const QMenuBar* bar : top->findChildren<QMenuBar*>()) lower(bar);
  for (const QToolBar* bar : top->findChildren<QToolBar*>()) lower(bar);
  constexpr int kGap = 8;
  return {top->geometry().left() + kGap, bottom + kGap};
}

}  // namespace

BestFormulaWindow::BestFormulaWindow(ApplyFormula apply, QWidget* parent)
    : QWidget(parent, Qt::Window), apply_(std::move(apply)) {
  setObjectName(QStringLiteral("BestFormulaWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("      当前最佳公式"));
  table_ = new QTableWidget(0, 4, this);
  table_->setObjectName(QStringLiteral("公式表"));
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("公式"), QStringLiteral("期数"), QStringLiteral("码数"), QStringLiteral("准确率")});
  // One line per row; every column as wide as its contents, the formula column taking the rest.
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideNone);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The visible width stays the same however many rows come, so the columns fitted to it do.
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table_->verticalHeader()->hide();
  auto* layout = new QVBoxLayout(this);  // the list follows the window's size
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
  // Wide enough for every column's caption and the widest values a search writes.
  const std::array<QStringList, 4> widest = WidestValues(table_->fontMetrics());
  int width = 2 * table_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table_);
  for (int c = 0; c < 4; ++c) {
    table_->setRowCount(widest[c].size());
    for (int r = 0; r < widest[c].size(); ++r) table_->setItem(r, c, new QTableWidgetItem(widest[c][r]));
    table_->resizeColumnToContents(c);
    least_width_[c] = table_->columnWidth(c);
    width += least_width_[c];
    table_->setRowCount(0);
  }
  setGeometry(50, 50, width, 260);
  FitColumns();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(table_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous_row, int) {
    if (row != previous_row) ApplyBestFormula(row);
  });
}

void BestFormulaWindow::ShowBestFormulas(const std::string& search_result, const std::string& searched_kind) {
  filling_ = true;
  kind_ = searched_kind;
  table_->setRowCount(0);
  for (const auto& row : ParseSearchResult(search_result)) {
    const int r = table_->rowCount();
    table_->insertRow(r);
    const std::string* cells[4] = {&row.formula, &row.periods, &row.codes, &row.accuracy};
    for (int c = 0; c < 4; ++c)
      table_->setItem(r, c, new QTableWidgetItem(QString::fromStdString(*cells[c])));
  }
  table_->setCurrentCell(-1, -1);
  FitColumns();
  filling_ = false;
}

void BestFormulaWindow::FitColumns() {
  QHeaderView* header = table_->horizontalHeader();
  int others = 0;
  for (int c = 1; c < table_->columnCount(); ++c) {
    table_->resizeColumnToContents(c);
    table_->setColumnWidth(c, std::max(table_->columnWidth(c), least_width_[c]));
    others += table_->columnWidth(c);
  }
  table_->resizeColumnToContents(0);
  const int formula_needs = std::max(table_->columnWidth(0), header->sectionSizeHint(0));
  const int room = table_->viewport()->width() - others;
  table_->setColumnWidth(0, std::max(formula_needs, room));
}

void BestFormulaWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitColumns();
}

void BestFormulaWindow::ApplyBestFormula(int row) {
  // Only a row the user moves to applies; the list being filled or losing its row does not.
  if (filling_ || row < 0 || row >= table_->rowCount()) return;
  const QTableWidgetItem* item = table_->item(row, 0);
  if (apply_) apply_(kind_, item ? item->text().toStdString() : std::string());
}

BestFormulaWindow* OpenBestFormulaWindow(const std::string& search_result, const std::string& searched_kind,
                                         ApplyFormula apply, const QWidget* main_window) {
  if (!g_window) {
    g_window = new BestFormulaWindow(std::move(apply), nullptr);
    if (main_window != nullptr) g_window->move(PlaceBelowBars(main_window));
    FitOnScreen(g_window);
    g_window->show();
  } else {
    if (g_window->isMinimized()) g_window->showNormal();
    g_window->raise();
  }
  g_window->ShowBestFormulas(search_result, searched_kind);
  return g_window;
}

BestFormulaWindow* CurrentBestFormulaWindow() { return g_window; }

}  // namespace lq::ui

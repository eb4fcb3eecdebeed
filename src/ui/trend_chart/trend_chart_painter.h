#pragma once
// How the trend chart is laid out and painted: the columns, the rows of draws (only those
// asked for), the header and the foot (the 预测 row and the statistics rows).
//
// Readable without colour: a drawn digit is a filled ball with a bold digit, an omission a
// plain grey number; a predicted digit a square frame with a bold digit, a killed digit a cross.
#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <array>
#include <string>

#include "core/draws/trend_table.h"
#include "core/settings/trend_chart_settings.h"
#include "plans/trend_prediction.h"

class QPainter;

namespace lq::ui {

// What the chart shows: the table, the rows shown (chart rows first..last), their statistics
// and the chosen plan's prediction.
struct TrendChartData {
  TrendTable table;
  int first = 0;  // first chart row shown (the oldest of them)
  int last = -1;  // last chart row shown (the newest draw)
  TrendStats stats{};
  TrendPrediction prediction;
  std::string plan_name;  // the chosen plan kind ("" when the main window shows none)
  TrendChartSettings settings;
  int ShownCount() const { return last - first + 1; }
};

inline constexpr int kTrendFootRows = 5;  // 预测, 出现次数, 平均遗漏, 最大遗漏, 最大连出

// The statistics rows' captions and what each means (their tooltips).
struct FootRowText {
  const char* caption;
  const char* tooltip;
};
extern const std::array<FootRowText, kTrendFootRows> kFootRows;

// The columns and rows, in logical pixels: wide enough for their texts in the chart's font, the
// digit cells sharing what is left of the viewport's width (within bounds).
struct TrendLayout {
  int row_height = 20;
  int header_height = 40;
  int period_width = 70;
  int number_width = 46;
  int cell = 20;                                                               // width of one digit cell
  int sum_width = 0, span_width = 0, big_small_width = 0, odd_even_width = 0;  // 0: column off

  static TrendLayout For(int width, const TrendChartSettings& settings, const QFontMetrics& metrics);
  int CellsLeft() const { return period_width + number_width; }
  int CellLeft(int position, int digit) const { return CellsLeft() + (position * 10 + digit) * cell; }
  int ExtrasLeft() const { return CellsLeft() + 50 * cell; }
  int TotalWidth() const { return ExtrasLeft() + sum_width + span_width + big_small_width + odd_even_width; }
  int FootHeight() const { return kTrendFootRows * row_height; }
};

QColor PositionColour(int position);
QString PositionCaption(int position);  // 万位 … 个位

class TrendChartPainter {
 public:
  TrendChartPainter(QPainter& painter, const TrendLayout& layout, const TrendChartData& data, int x_offset)
      : p_(painter), l_(layout), d_(data), x_(x_offset) {}

  void Header(int top);
  // Chart row `row` at `top`; `index` is its place among the rows shown (for the separators).
  void Row(int row, int index, int top);
  // The lines from each ball of `row` to the ball of `row + 1`, both drawn at their tops.
  void Lines(int row, int top);
  // The balls of `row` at `top`, over the lines.
  void Balls(int row, int top);
  void Foot(int top);

 private:
  void Texts(int top, const QString& period, const QString& number, bool bold);
  void Extras(int top, const std::array<std::int8_t, 5>& digits);
  // `text` in bold in `colour`, centred in `rect`; the painter's pen and font stay as they were.
  void BoldText(const QRect& rect, const QColor& colour, const QString& text);
  void Ball(const QRect& cell, int position, int digit);
  QRect Cell(int top, int position, int digit) const;
  QPoint BallCentre(int top, int position, int digit) const;

  QPainter& p_;
  const TrendLayout& l_;
  const TrendChartData& d_;
  int x_;
};

}  // namespace lq::ui

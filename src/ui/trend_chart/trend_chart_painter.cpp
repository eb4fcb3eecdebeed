/*
 * Paints a five-position trend chart with a QPainter. It draws a two-row header, one row per
 * period with omission counts, connecting lines and digit balls, optional sum, span, big/small and
 * odd/even columns, and a foot holding a prediction row and four statistics rows. TrendLayout::For
 * derives the column widths and the digit cell size from the font metrics and the available width.
 * Every rectangle the painter draws is then shifted by the chart's left edge. Row fills each
 * position's background and skips the drawn digit's cell, leaving that cell for Balls to paint
 * over the lines.
 */
#include "ui/trend_chart/trend_chart_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace lq::ui {

namespace {

const QColor kGrid(0xd0, 0xd0, 0xd0);
const QColor kSeparator(0x70, 0x70, 0x70);
const QColor kOmission(0x80, 0x80, 0x80);
const QColor kHeaderBack(0xee, 0xee, 0xf4);
const QColor kFootBack(0xf6, 0xf6, 0xee);
const QColor kGap(0xd5, 0x5e, 0x00);

// The positions' colours, told apart by people with the common colour-vision deficiencies.
const QColor kPositionColours[5] = {QColor(0xd5, 0x5e, 0x00), QColor(0x00, 0x72, 0xb2),
                                    QColor(0x00, 0x9e, 0x73), QColor(0xcc, 0x79, 0xa7),
                                    QColor(0x99, 0x66, 0x00)};
// Every other position on a light tint, so the groups of ten read apart.
const QColor kPositionBack[2] = {QColor(0xff, 0xff, 0xff), QColor(0xf3, 0xf6, 0xfa)};

const char* const kPositionCaptions[5] = {"万位", "千位", "百位", "十位", "个位"};

}  // namespace

// Foot takes row i's caption from entry i, with entry 0 for the prediction row and the rest
// matching the statistics it prints.
const std::array<FootRowText, kTrendFootRows> kFootRows = {{
    {"预测", "所选计划对下一期的预测：方框中的号码为预测号码，打叉的号码为杀码；所选计划判断的位置底色加深"},
    {"出现次数", "所显示的各期中，该号码在该位置开出的期数"},
    {"平均遗漏", "所显示的各期中，该号码在该位置未开出的期数除以（出现次数＋1），舍去小数"},
    {"最大遗漏", "所显示的各期中，该号码在该位置连续未开出的最多期数"},
    {"最大连出", "所显示的各期中，该号码在该位置连续开出的最多期数"},
}};

// Widths come from sample texts plus padding, e.g. the period column is nine 8s plus 8 pixels. A
// switched-off extra column gets width 0, and Header and Extras skip it.
TrendLayout TrendLayout::For(int width, const TrendChartSettings& settings, const QFontMetrics& metrics) {
  const auto text = [&](const char* sample, int room) {
    return metrics.horizontalAdvance(QString::fromUtf8(sample)) + room;
  };
  TrendLayout l;
  // Rows are at least 18 pixels, or the font height plus 5 if larger. The header takes two rows:
  // captions, then digits.
  l.row_height = std::max(18, metrics.height() + 5);
  l.header_height = 2 * l.row_height;
  l.period_width = text("888888888", 8);
  l.number_width = std::max(text("88888", 6), text("开奖号码", 4));
  l.sum_width = settings.sum ? text("和值", 6) : 0;
  l.span_width = settings.span ? text("跨度", 6) : 0;
  l.big_small_width = settings.big_small ? text("大小大小大", 6) : 0;
  l.odd_even_width = settings.odd_even ? text("单双单双单", 6) : 0;
  const int fixed = l.CellsLeft() + l.sum_width + l.span_width + l.big_small_width + l.odd_even_width;
  const int narrowest = std::max(text("88", 2), l.row_height - 5);
  // The 50 digit cells share the width left after the fixed columns, kept between the narrowest
  // size and 8 pixels more. With narrowest 20, 1000 pixels left gives 20, 2000 gives 40 clamped to
  // 28, and a negative remainder gives 20.
  l.cell = std::clamp((width - fixed) / 50, narrowest, narrowest + 8);
  return l;
}

// Out-of-range positions are clamped, so -1 gets the first colour and 7 the last.
QColor PositionColour(int position) { return kPositionColours[std::clamp(position, 0, 4)]; }
QString PositionCaption(int position) {
  return QString::fromUtf8(kPositionCaptions[std::clamp(position, 0, 4)]);
}

QRect TrendChartPainter::Cell(int top, int position, int digit) const {
  return QRect(x_ + l_.CellLeft(position, digit), top, l_.cell, l_.row_height);
}

QPoint TrendChartPainter::BallCentre(int top, int position, int digit) const {
  return Cell(top, position, digit).center();
}

void TrendChartPainter::Header(int top) {
  const int h = l_.row_height;
  p_.fillRect(QRect(x_, top, l_.TotalWidth(), l_.header_height), kHeaderBack);
  p_.setPen(Qt::black);
  p_.drawText(QRect(x_, top, l_.period_width, l_.header_height), Qt::AlignCenter, QStringLiteral("期号"));
  p_.drawText(QRect(x_ + l_.period_width, top, l_.number_width, l_.header_height), Qt::AlignCenter,
              QStringLiteral("开奖号码"));
  for (int position = 0; position < 5; ++position) {
    // Header row one spans each position's ten cells with its coloured caption; row two, at top +
    // h, numbers the cells 0..9.
    const QRect group(x_ + l_.CellLeft(position, 0), top, 10 * l_.cell, h);
    BoldText(group, PositionColour(position), PositionCaption(position));
    for (int digit = 0; digit < 10; ++digit)
      p_.drawText(Cell(top + h, position, digit), Qt::AlignCenter, QString::number(digit));
  }
  int x = x_ + l_.ExtrasLeft();
  const std::pair<int, const char*> extras[] = {{l_.sum_width, "和值"},
                                                {l_.span_width, "跨度"},
                                                {l_.big_small_width, "大小"},
                                                {l_.odd_even_width, "单双"}};
  for (const auto& [width, caption] : extras) {
    // Switched-off columns take no room, so the next caption starts where the last shown one
    // ended.
    if (width == 0) continue;
    p_.drawText(QRect(x, top, width, l_.header_height), Qt::AlignCenter, QString::fromUtf8(caption));
    x += width;
  }
  p_.setPen(kSeparator);
  // The - 1 keeps the line on the header's last pixel row instead of the first row below it.
  p_.drawLine(x_, top + l_.header_height - 1, x_ + l_.TotalWidth(), top + l_.header_height - 1);
}

void TrendChartPainter::Texts(int top, const QString& period, const QString& number, bool bold) {
  QFont font = p_.font();
  font.setBold(bold);
  // save and restore keep the bold font and pen from reaching later drawing.
  p_.save();
  p_.setFont(font);
  p_.setPen(Qt::black);
  p_.drawText(QRect(x_ + 2, top, l_.period_width - 4, l_.row_height), Qt::AlignCenter, period);
  p_.drawText(QRect(x_ + l_.period_width, top, l_.number_width, l_.row_height), Qt::AlignCenter, number);
  p_.restore();
}

void TrendChartPainter::BoldText(const QRect& rect, const QColor& colour, const QString& text) {
  QFont bold = p_.font();
  bold.setBold(true);
  p_.save();
  p_.setFont(bold);
  p_.setPen(colour);
  p_.drawText(rect, Qt::AlignCenter, text);
  p_.restore();
}

void TrendChartPainter::Ball(const QRect& cell, int position, int digit) {
  // The ball's diameter is the cell's shorter side less 2, centred in the cell; a 24 x 22 cell
  // gives a 20-pixel ball.
  const int size = std::min(cell.width(), cell.height()) - 2;
  const QRect ball(cell.center().x() - size / 2, cell.center().y() - size / 2, size, size);
  p_.setPen(Qt::NoPen);
  p_.setBrush(PositionColour(position));
  p_.drawEllipse(ball);
  BoldText(cell, Qt::white, QString::number(digit));
  // The brush is cleared so later rectangles and ellipses are not filled.
  p_.setBrush(Qt::NoBrush);
}

void TrendChartPainter::Extras(int top, const std::array<std::int8_t, 5>& digits) {
  // A digit below 0 marks a missing position. The values are still worked out, but only the column
  // lines are drawn.
  const bool whole = std::all_of(digits.begin(), digits.end(), [](std::int8_t d) { return d >= 0; });
  int sum = 0, low = 9, high = 0;
  QString big_small, odd_even;
  for (std::int8_t d : digits) {
    sum += d;
    // low starts at 9 and high at 0, so the span is high - low. Digits 3 8 1 8 5 give sum 25, span
    // 7, 小大小大大 and 单双单双单.
    low = std::min<int>(low, d);
    high = std::max<int>(high, d);
    big_small += d >= 5 ? QStringLiteral("大") : QStringLiteral("小");
    odd_even += d % 2 == 1 ? QStringLiteral("单") : QStringLiteral("双");
  }
  const QString texts[] = {QString::number(sum), QString::number(high - low), big_small, odd_even};
  const int widths[] = {l_.sum_width, l_.span_width, l_.big_small_width, l_.odd_even_width};
  int x = x_ + l_.ExtrasLeft();
  p_.setPen(Qt::black);
  for (int i = 0; i < 4; ++i) {
    if (widths[i] == 0) continue;
    if (whole) p_.drawText(QRect(x, top, widths[i], l_.row_height), Qt::AlignCenter, texts[i]);
    p_.setPen(kGrid);
    // Each extra column gets a grid line at its left edge.
    p_.drawLine(x, top, x, top + l_.row_height);
    p_.setPen(Qt::black);
    x += widths[i];
  }
}

void TrendChartPainter::Row(int row, int index, int top) {
  const TrendRow& r = d_.table.Row(row);
  const int h = l_.row_height;
  for (int position = 0; position < 5; ++position)
    p_.fillRect(QRect(x_ + l_.CellLeft(position, 0), top, 10 * l_.cell, h), kPositionBack[position % 2]);
  Texts(top, QString::fromStdString(d_.table.Period(row)), QString::fromStdString(d_.table.Number(row)),
        false);
  for (int position = 0; position < 5; ++position) {
    for (int digit = 0; digit < 10; ++digit) {
      const QRect cell = Cell(top, position, digit);
      if (r.digits[static_cast<std::size_t>(position)] == digit) continue;  // the ball comes after the lines
      // With omissions switched off the other cells stay empty.
      if (!d_.settings.omissions) continue;
      p_.setPen(kOmission);
      p_.drawText(cell, Qt::AlignCenter, QString::number(r.omission[position][digit]));
    }
    p_.setPen(kGrid);
    // A grid line at the left edge of each position's ten cells.
    p_.drawLine(x_ + l_.CellLeft(position, 0), top, x_ + l_.CellLeft(position, 0), top + h);
  }
  Extras(top, r.digits);
  // A separator below every fifth row shown, and a dashed line where periods are missing.
  p_.setPen((index + 1) % 5 == 0 ? QPen(kSeparator, 1) : QPen(kGrid, 1));
  p_.drawLine(x_, top + h - 1, x_ + l_.TotalWidth(), top + h - 1);
  if (r.gap_before) {
    p_.setPen(QPen(kGap, 2, Qt::DashLine));
    // Drawn at top + 1, along the top of the row that follows the missing periods.
    p_.drawLine(x_, top + 1, x_ + l_.TotalWidth(), top + 1);
  }
}

void TrendChartPainter::Lines(int row, int top) {
  if (!d_.settings.lines) return;
  const TrendRow& a = d_.table.Row(row);
  // Reads row + 1, so the next row must exist. Each line runs from this row's ball centre to the
  // centre one row height lower.
  const TrendRow& b = d_.table.Row(row + 1);
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing);
  for (int position = 0; position < 5; ++position) {
    const int from = a.digits[static_cast<std::size_t>(position)];
    const int to = b.digits[static_cast<std::size_t>(position)];
    // A missing digit on either row leaves that position without a line.
    if (from < 0 || to < 0) continue;
    p_.setPen(QPen(PositionColour(position), 1.5));
    p_.drawLine(BallCentre(top, position, from), BallCentre(top + l_.row_height, position, to));
  }
  p_.restore();
}

void TrendChartPainter::Balls(int row, int top) {
  const TrendRow& r = d_.table.Row(row);
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing);
  for (int position = 0; position < 5; ++position) {
    const int digit = r.digits[static_cast<std::size_t>(position)];
    if (digit >= 0) Ball(Cell(top, position, digit), position, digit);
  }
  p_.restore();
}

void TrendChartPainter::Foot(int top) {
  const int h = l_.row_height;
  p_.fillRect(QRect(x_, top, l_.TotalWidth(), l_.FootHeight()), kFootBack);
  p_.setPen(QPen(kSeparator, 2));
  p_.drawLine(x_, top, x_ + l_.TotalWidth(), top);
  // The 预测 row: the positions the plan judges on a deeper tint, its digits framed or crossed.
  const TrendPrediction& prediction = d_.prediction;
  Texts(top, QString::fromUtf8(kFootRows[0].caption),
        prediction.available ? QString::fromStdString(prediction.shown) : QStringLiteral("—"), true);
  for (int position = 0; position < 5; ++position) {
    const QColor colour = PositionColour(position);
    // Bit p of positions marks a judged position, e.g. 0b00101 tints 万位 and 百位.
    if (prediction.available && (prediction.positions >> position & 1u) != 0) {
      QColor tint = colour;
      tint.setAlpha(45);
      p_.fillRect(QRect(x_ + l_.CellLeft(position, 0), top + 1, 10 * l_.cell, h - 1), tint);
    }
    const std::uint16_t digits =
        prediction.available ? prediction.digits[static_cast<std::size_t>(position)] : 0;
    for (int digit = 0; digit < 10; ++digit) {
      // One bit per digit: 0b0000001001 marks digits 0 and 3.
      if ((digits >> digit & 1u) == 0) continue;
      const QRect cell = Cell(top, position, digit).adjusted(2, 2, -2, -2);
      p_.setPen(QPen(colour.darker(130), 2));
      // Killed digits are crossed; any other mark is framed.
      if (prediction.mark == TrendMark::Killed) {
        p_.drawLine(cell.topLeft(), cell.bottomRight());
        p_.drawLine(cell.topRight(), cell.bottomLeft());
      } else {
        p_.drawRect(cell);
      }
      // The digit is drawn in black over its frame or cross.
      BoldText(Cell(top, position, digit), Qt::black, QString::number(digit));
    }
  }
  // The statistics rows.
  for (int i = 1; i < kTrendFootRows; ++i) {
    const int row_top = top + i * h;
    p_.setPen(kGrid);
    p_.drawLine(x_, row_top, x_ + l_.TotalWidth(), row_top);
    BoldText(QRect(x_, row_top, l_.CellsLeft(), h), Qt::black, QString::fromUtf8(kFootRows[i].caption));
    for (int position = 0; position < 5; ++position) {
      p_.setPen(PositionColour(position).darker(120));
      for (int digit = 0; digit < 10; ++digit) {
        const DigitStats& s = d_.stats[static_cast<std::size_t>(position)][static_cast<std::size_t>(digit)];
        // values[0] is never read, because i starts at 1. It keeps values[i] aligned with
        // kFootRows[i].
        const std::int32_t values[] = {0, s.occurrences, s.mean_omission, s.max_omission, s.max_consecutive};
        p_.drawText(Cell(row_top, position, digit), Qt::AlignCenter, QString::number(values[i]));
      }
    }
  }
}

}  // namespace lq::ui

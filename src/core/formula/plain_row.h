#pragma once
// The rows of the quick evaluation.
//
// The text of one level (the whole formula, a bracket group's inner text, a function's
// argument) is a row of operands with an operator between two of them, and maybe a "-" sign
// in front of an operand. The rewriting passes work on that row as follows, which is what the
// rows below do on numbers, folding each operand in as it is read (Row):
//   - "^" and then "*" "/" fold left to right into the operand before them. That operand's
//     text begins behind the last sign or operator, so its sign, when it has one, stays in
//     the text in front of the value, except for a "-" in the first position, which belongs
//     to the operand.
//   - The right operand takes its sign with it; a plain operand is written back unchanged,
//     so an operation replaces exactly its own operands and operator.
//   - "+" "-" fold the whole row from the left.
// A value with a "-" written where a sign already stands would make two signs meet: that is
// left to the rewriting. A division that fails fails the whole text, whichever pass meets it
// first, and so does a group that fails.
#include <cmath>

#include "core/formula/plain_evaluator.h"
#include "core/formula/plain_functions.h"
#include "core/formula/round_as_written.h"

namespace lq::formula::plain {

inline constexpr double kDivisionTolerance = 1e-7;

// An operand is a signed double: a "-" in front of it is its sign bit (-0 too). `whole`
// marks integers: sums, differences and products of two stay exact below 10^13.

// The written value of an operation: an exact integer result needs only the size check.
[[gnu::always_inline]] inline bool Written(double v, bool whole, double& written) {
  if (whole) {
    written = v;
    return std::fabs(v) < 1e13;
  }
  return RoundAsWritten(v, written);
}

// Puts a value written at the place of `operand` (whose sign, if any, stays in front unless it
// is the row's first operand). False when its "-" would meet that sign.
[[gnu::always_inline]] inline bool Place(double value, bool first, double& operand) {
  if (first) {
    operand = value;
    return true;
  }
  const bool negative = std::signbit(operand);
  if (negative && std::signbit(value)) return false;
  operand = negative ? -value : value;
  return true;
}

// One level's row, folded as its operands come: "^" into the power being built, "*" "/" into
// the product being built once its last power is complete, "+" "-" into the sum once its last
// product is complete. Each operation takes the same operands as in the passes, so it gives
// the same value.
struct Row {
  double power;    // the last operand, raised by the "^" behind it so far
  double product;  // the product before it, when `product_op` is set
  double sum;      // the sum before the product, when `sum_op` is set
  bool power_whole;
  bool product_whole;
  bool sum_whole;
  bool power_first;    // `power` is the row's first operand
  bool product_first;  // `product` is
  char product_op;     // "*" or "/" between `product` and `power`, or 0
  char sum_op;         // "+" or "-" between `sum` and the product, or 0
};

// l op r for "^", "*" and "/", not rounded.
[[gnu::always_inline]] inline PlainOutcome Operate(double l, char op, double r, double& v) {
  if (op == '^') {
    v = Power(l, r);
  } else if (op == '*') {
    v = l * r;
  } else {
    if (std::fabs(r) <= kDivisionTolerance) return PlainOutcome::Failed;
    v = std::fabs(l) <= kDivisionTolerance ? 0.0 : l / r;
  }
  return PlainOutcome::Value;
}

// `left` op `right` for "^", "*" and "/", written at the place of `left`.
[[gnu::always_inline]] inline PlainOutcome Fold(double& left, bool& left_whole, bool first, char op,
                                                double right, bool right_whole) {
  double v = 0;
  if (Operate(first ? left : std::fabs(left), op, right, v) == PlainOutcome::Failed)
    return PlainOutcome::Failed;
  const bool whole = op == '*' && left_whole && right_whole;
  double written;
  if (!Written(v, whole, written) || !Place(written, first, left)) return PlainOutcome::Unsupported;
  left_whole = whole;
  return PlainOutcome::Value;
}

// The power complete: into the product.
[[gnu::always_inline]] inline PlainOutcome EndPower(Row& row) {
  if (row.product_op == 0) {
    row.product = row.power;
    row.product_whole = row.power_whole;
    row.product_first = row.power_first;
    return PlainOutcome::Value;
  }
  const PlainOutcome outcome =
      Fold(row.product, row.product_whole, row.product_first, row.product_op, row.power, row.power_whole);
  row.product_op = 0;
  return outcome;
}

// The product complete: into the sum.
[[gnu::always_inline]] inline PlainOutcome EndProduct(Row& row) {
  if (row.sum_op == 0) {
    row.sum = row.product;
    row.sum_whole = row.product_whole;
    return PlainOutcome::Value;
  }
  const double v = row.sum_op == '+' ? row.sum + row.product : row.sum - row.product;
  row.sum_whole = row.sum_whole && row.product_whole;
  row.sum_op = 0;
  return Written(v, row.sum_whole, row.sum) ? PlainOutcome::Value : PlainOutcome::Unsupported;
}

// The next operand of the row, behind `op` (0 for the first).
[[gnu::always_inline]] inline PlainOutcome AddOperand(Row& row, char op, double operand, bool whole) {
  // The operators by how often a formula has them: "+" "-", then "*" "/", a row's first operand, "^".
  PlainOutcome outcome;
  if (op == '+' || op == '-') {
    outcome = EndPower(row);
    if (outcome == PlainOutcome::Value) outcome = EndProduct(row);
    row.sum_op = op;
  } else if (op == '*' || op == '/') {
    outcome = EndPower(row);
    row.product_op = op;
  } else if (op == 0) {
    row.product_op = 0;
    row.sum_op = 0;
    row.power = operand;
    row.power_whole = whole;
    row.power_first = true;
    return PlainOutcome::Value;
  } else {
    return Fold(row.power, row.power_whole, row.power_first, '^', operand, whole);
  }
  row.power = operand;
  row.power_whole = whole;
  row.power_first = false;
  return outcome;
}

// The row's value once its last operand is in.
// With `unrounded` the row's last operation is left unrounded: the caller writes the value,
// which rounds it the same way, and sees in that text whether it is a plain one.
[[gnu::always_inline]] inline PlainOutcome EndRow(Row& row, double& value, bool& whole, bool unrounded) {
  whole = false;
  if (unrounded && row.sum_op == 0 && row.product_op != 0)
    return Operate(row.product_first ? row.product : std::fabs(row.product), row.product_op, row.power,
                   value);
  PlainOutcome outcome = EndPower(row);
  if (outcome != PlainOutcome::Value) return outcome;
  if (unrounded && row.sum_op != 0) {
    value = row.sum_op == '+' ? row.sum + row.product : row.sum - row.product;
    return PlainOutcome::Value;
  }
  outcome = EndProduct(row);
  value = row.sum;
  whole = row.sum_whole;
  return outcome;
}

}  // namespace lq::formula::plain

#!/usr/bin/env python3
"""Writes the built-in formula library as C++: one function per formula over the letters.

Each function works out the formula's value with the program's value rules: every operation's
value rounded to what writing it ("%.13g") and reading it back gives, "^" then "*" "/" then
"+" "-" left to right in each row, a value placed behind a "-" of the row keeping that sign
in front (its operation takes the magnitude), a division by a divisor within 1e-7 of zero
failing, a function's value not finite failing. Where the text would leave that ground (two
signs meeting, a value written with an exponent) the function answers Unsupported and the
caller evaluates the text instead. The benchmarks hold the evaluator against these functions
(bench/formula/compiled_formulas.h) and check that both give the same value text.

Usage: tools/formula_library/compile_formulas.py resources/formula_library.inc OUTPUT.cpp
"""
import re
import sys

CONSTANTS = {"L": "314", "M": "168", "N": "258"}
FUNCTIONS = (("sin(", "Sine"), ("cos(", "Cosine"), ("ctg(", "Cotangent"), ("tg(", "Tangent"))
OPERATORS = "+-*/^"


class Unsupported(Exception):
    pass


def tokens(formula):
    """Operands, operators, "(", ")" and function names; P is "*"."""
    out = []
    i = 0
    while i < len(formula):
        c = formula[i]
        if "A" <= c <= "J":
            out.append(("letter", ord(c) - ord("A")))
        elif c in CONSTANTS:
            out.append(("number", CONSTANTS[c]))
        elif c.isdigit():
            j = i
            while j < len(formula) and formula[j].isdigit():
                j += 1
            run = formula[i:j]
            if len(run) > 1 and run[0] == "0":
                raise Unsupported("a digit run with a leading zero: " + formula)
            out.append(("number", run))
            i = j
            continue
        elif c == "P":
            out.append(("op", "*"))
        elif c in OPERATORS:
            out.append(("op", c))
        elif c in "()":
            out.append((c, c))
        else:
            for name, group in FUNCTIONS:
                if formula.startswith(name, i):
                    out.append(("function", group))
                    i += len(name)
                    break
            else:
                raise Unsupported("a byte outside the letters, digits and operators: " + formula)
            continue
        i += 1
    return out


class Writer:
    def __init__(self):
        self.lines = []
        self.count = 0

    def value(self, init):
        name = "v%d" % self.count
        self.count += 1
        self.lines.append("  V %s{%s};" % (name, init))
        return name

    def step(self, call):
        self.lines.append("  if (const Outcome o = %s; o != Outcome::Value) return o;" % call)


def compile_row(toks, pos, w, in_function):
    """One row up to its ")" (or the end); returns (value name, position after it)."""
    # the row as it folds: the power being built, the product before it, the sum before that
    power = product = total = None
    power_first = product_first = False
    product_op = sum_op = None
    op = None  # the operator before the coming operand (None: the row's first)
    expect_operand = True

    def end_power():
        nonlocal product, product_first, product_op
        if product_op is None:
            product, product_first = power, power_first
        else:
            w.step("Fold<'%s', %s>(%s, %s)" % (product_op, "true" if product_first else "false", product, power))
            product_op = None

    def end_product():
        nonlocal total, sum_op
        if sum_op is None:
            total = product
        else:
            w.step("Sum<'%s'>(%s, %s)" % (sum_op, total, product))
            sum_op = None

    def add(operand):
        nonlocal power, power_first, product_op, sum_op, expect_operand, op
        if op is None:
            power, power_first = operand, True
        elif op == "^":
            w.step("Fold<'^', %s>(%s, %s)" % ("true" if power_first else "false", power, operand))
        elif op in "*/":
            end_power()
            product_op = op
            power, power_first = operand, False
        else:
            end_power()
            end_product()
            sum_op = op
            power, power_first = operand, False
        expect_operand = False
        op = None

    while pos < len(toks):
        kind, text = toks[pos]
        if kind == "op":
            if expect_operand:
                raise Unsupported("a sign")
            op = text
            expect_operand = True
            pos += 1
        elif kind == "letter":
            if not expect_operand:
                raise Unsupported("two operands meet")
            add(w.value("static_cast<double>(d[%d]), true" % text))
            pos += 1
        elif kind == "number":
            if not expect_operand:
                raise Unsupported("two operands meet")
            add(w.value("%s.0, true" % text))
            pos += 1
        elif kind in ("(", "function"):
            if not expect_operand:
                raise Unsupported("a group behind an operand")
            if in_function:
                raise Unsupported("a group inside a function's argument")
            inner, pos = compile_row(toks, pos + 1, w, kind == "function")
            if kind == "function":
                result = w.value("0, false")
                w.step("Function<Group::%s>(%s, %s)" % (text, inner, result))
                inner = result
            add(inner)  # behind the operator read before the group
        elif kind == ")":
            if expect_operand:
                raise Unsupported("an empty group or a trailing operator")
            end_power()
            end_product()
            return total, pos + 1
        else:
            raise Unsupported(kind)
    raise Unsupported("an unclosed bracket")


def compile_formula(formula, w):
    toks = tokens(formula) + [(")", ")")]
    value, pos = compile_row(toks, 0, w, False)
    if pos != len(toks):
        raise Unsupported("a stray closing bracket")
    w.lines.append("  value = %s.value;" % value)
    w.lines.append("  return Outcome::Value;")


def main():
    library, output = sys.argv[1], sys.argv[2]
    formulas = re.findall(r'^"([^"]*)",?\s*$', open(library, encoding="utf-8").read(), re.M)
    out = [
        "// Generated by tools/formula_library/compile_formulas.py from resources/formula_library.inc;",
        "// do not edit by hand.",
        '#include "compiled_formulas.h"',
        "",
        "namespace lq::bench::LQ_COMPILED_NAMESPACE {",
        "",
        "namespace {",
        "",
    ]
    for k, formula in enumerate(formulas):
        w = Writer()
        try:
            compile_formula(formula, w)
        except Unsupported as e:
            sys.exit("compile_formulas.py: formula %d (%s) is not compiled: %s" % (k + 1, formula, e))
        out.append("// %s" % formula)
        out.append("Outcome Formula%d(const int (&d)[10], double& value) {" % k)
        out.extend(w.lines)
        out.append("}")
        out.append("")
    out.append("const CompiledFormula kFormulas[] = {")
    for k, formula in enumerate(formulas):
        out.append('    {"%s", Formula%d},' % (formula, k))
    out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("std::span<const CompiledFormula> CompiledLibrary() { return kFormulas; }")
    out.append("")
    out.append("}  // namespace lq::bench::LQ_COMPILED_NAMESPACE")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

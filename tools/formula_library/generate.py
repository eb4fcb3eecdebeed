#!/usr/bin/env python3
"""Generates the built-in formula library: resources/formula_library.inc.

Deterministic: the same script (and the same evaluator, when one is given) always writes the
same file. Formulas are built over the letters A-J (the two draws before a round), now and then
L, M, N and P, the operators + - * / ^, brackets and sin( cos( tg( ctg(, 15 to 45 characters.
Divisors and cotangent arguments are kept away from zero so that formulas rarely fail.

With --evaluator PATH (the check_formulas program built with the project), every candidate is
evaluated with the program's own evaluator and kept only when it evaluates for at least 97 % of
random draws and its digit orders on the fixed sample differ from every formula kept before.
The first 45 formulas (the kinds' applied formulas) must evaluate for every sampled draw.

Usage: tools/formula_library/generate.py [--evaluator build/bin/check_formulas] [--count 500]
"""
import argparse
import pathlib
import subprocess
import sys

MASK = (1 << 64) - 1
MAIN_LETTERS = "ABCDEFGHIJ"
CONSTANT_LETTERS = "LMN"
FUNCTIONS = ("sin(", "cos(", "tg(", "ctg(")
APPLIED_COUNT = 45


class SplitMix64:
    """A small, fully specified generator, so the output never depends on Python's own."""

    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def pick(self, items):
        return items[self.below(len(items))]

    def chance(self, percent):
        return self.below(100) < percent


class FormulaMaker:
    def __init__(self, rng):
        self.rng = rng

    def letter(self, other=None):
        while True:
            chosen = self.rng.pick(MAIN_LETTERS)
            if chosen != other:
                return chosen

    def digit(self, low=1):
        return str(low + self.rng.below(10 - low))

    def atom(self):
        roll = self.rng.below(100)
        if roll < 86:
            return self.letter()
        if roll < 93:
            return self.rng.pick(CONSTANT_LETTERS)
        return self.digit(2)

    def multiply(self):
        # P stands for "*".
        return "P" if self.rng.chance(12) else "*"

    def positive_sum(self):
        """A sum of letters and a constant of at least 1: never zero."""
        parts = [self.letter()]
        if self.rng.chance(50):
            parts.append(self.letter(parts[0]))
        return "+".join(parts) + "+" + self.digit(1)

    def divisor(self):
        roll = self.rng.below(100)
        if roll < 60:
            return "(" + self.positive_sum() + ")"
        if roll < 80:
            return self.rng.pick(CONSTANT_LETTERS)
        return self.digit(3)

    def function(self):
        name = self.rng.pick(FUNCTIONS)
        if name in ("tg(", "ctg(") or self.rng.chance(40):
            inner = self.positive_sum()
        else:
            op = self.rng.pick(("+", "-", "*"))
            first = self.letter()
            second = self.atom()
            inner = first + op + (self.letter(first) if second == first else second)
        return name + inner + ")"

    def term(self):
        roll = self.rng.below(100)
        if roll < 30:
            return self.atom()
        if roll < 45:
            return self.atom() + self.multiply() + self.atom()
        if roll < 65:
            return self.function()
        if roll < 80:
            first = self.letter()
            inner = first + self.rng.pick(("+", "-", "*")) + self.letter(first)
            if self.rng.chance(40):
                inner += self.rng.pick(("+", "-")) + self.atom()
            return "(" + inner + ")"
        if roll < 90:
            first = self.letter()
            base = first if self.rng.chance(60) else "(" + first + "+" + self.letter(first) + ")"
            return base + "^" + self.rng.pick(("2", "2", "3"))
        return self.atom() + "/" + self.divisor()

    def formula(self):
        text = self.term()
        for _ in range(1 + self.rng.below(4)):
            roll = self.rng.below(100)
            if roll < 35:
                text += "+" + self.term()
            elif roll < 60:
                text += "-" + self.term()
            elif roll < 85:
                text += self.multiply() + self.term()
            else:
                text += "/" + self.divisor()
        return text


def candidates(seed):
    maker = FormulaMaker(SplitMix64(seed))
    seen = set()
    while True:
        text = maker.formula()
        if 15 <= len(text) <= 45 and text not in seen:
            seen.add(text)
            yield text


def screen(evaluator, texts):
    """Runs the evaluator over the candidates: one line '<percent ok> <all ok> <signature>' each."""
    result = subprocess.run([evaluator], input="\n".join(texts) + "\n", capture_output=True, text=True,
                            check=True)
    lines = result.stdout.splitlines()
    if len(lines) != len(texts):
        sys.exit("evaluator answered %d lines for %d formulas" % (len(lines), len(texts)))
    return [line.split(" ", 2) for line in lines]


def choose(count, seed, evaluator):
    stream = candidates(seed)
    pool = [next(stream) for _ in range(count * 4)]
    if evaluator is None:
        return pool[:count]
    applied, rest, signatures = [], [], set()
    for text, (percent, all_ok, signature) in zip(pool, screen(evaluator, pool)):
        if float(percent) < 97.0 or signature in signatures:
            continue
        if len(applied) < APPLIED_COUNT and all_ok == "1":
            applied.append(text)
        else:
            rest.append(text)
        signatures.add(signature)
    chosen = applied + rest
    if len(applied) < APPLIED_COUNT or len(chosen) < count:
        sys.exit("not enough formulas passed the screen")
    return chosen[:count]


def main():
    root = pathlib.Path(__file__).resolve().parents[2]
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--evaluator", help="check_formulas program that evaluates candidates")
    parser.add_argument("--count", type=int, default=500)
    parser.add_argument("--seed", type=int, default=20180401)
    parser.add_argument("--output", default=str(root / "resources" / "formula_library.inc"))
    args = parser.parse_args()

    formulas = choose(args.count, args.seed, args.evaluator)
    lines = ["// The built-in formula library, one formula per record from record 1.",
             "// Generated by tools/formula_library/generate.py; do not edit by hand."]
    lines += ['"%s",' % text for text in formulas]
    pathlib.Path(args.output).write_text("\n".join(lines) + "\n", encoding="utf-8")
    print("wrote %d formulas to %s" % (len(formulas), args.output))


if __name__ == "__main__":
    main()

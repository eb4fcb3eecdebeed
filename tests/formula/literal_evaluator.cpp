#include "literal_evaluator.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace lq::literal {

namespace {

double Read(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  const std::size_t begin = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      i = j;
    }
  }
  return std::strtod(text.substr(begin, i - begin).c_str(), nullptr);
}

bool IsKept(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) ||
         std::string_view("./*+-^").find(c) != std::string_view::npos;
}

// One operation: false when the division guard fails.
bool Rewrite(std::string& s, std::size_t start, std::size_t op) {
  const std::string left = s.substr(start, op - start);
  const std::string right = Write(Read(s.substr(op + 1)));
  const double l = Read(left);
  const double r = Read(right);
  std::string value;
  switch (s[op]) {
    case '^':
      value = Write(std::pow(l, r));
      break;
    case '*':
      value = Write(l * r);
      break;
    case '/':
      if (std::fabs(r) <= 1e-7) return false;
      value = std::fabs(l) <= 1e-7 ? "0" : Write(l / r);
      break;
    case '+':
      value = Write(l + r);
      break;
    default:
      value = Write(l - r);
      break;
  }
  s.replace(start, left.size() + 1 + right.size(), value);
  return true;
}

bool RecordedInPass1(const std::string& s, std::size_t i) {
  return s[i] == '+' || (s[i] == '-' && i >= 1) || s[i] == '*' || s[i] == '/';
}

bool RecordedInPass2(const std::string& s, std::size_t i) { return s[i] == '+' || (s[i] == '-' && i >= 1); }

bool ProductPass(std::string& s, bool power) {
  std::vector<std::size_t> recorded;
  std::size_t i = 0;
  while (i < s.size()) {
    const bool is_operator = power ? s[i] == '^' : (s[i] == '*' || s[i] == '/');
    if (is_operator) {
      const std::size_t start = recorded.empty() ? 0 : recorded.back() + 1;
      if (!Rewrite(s, start, i)) return false;
      i = start;
    } else {
      if (power ? RecordedInPass1(s, i) : RecordedInPass2(s, i)) recorded.push_back(i);
      ++i;
    }
  }
  return true;
}

bool Arithmetic(std::string& s) {
  if (s.find('^') != std::string::npos) ProductPass(s, true);
  if (s.find_first_of("*/") != std::string::npos && !ProductPass(s, false)) return false;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '+' || (s[i] == '-' && i >= 1)) {
      Rewrite(s, 0, i);
      i = 0;
    } else {
      ++i;
    }
  }
  return true;
}

std::string Brackets(std::string s) {
  std::vector<std::size_t> open;
  bool after_backslash = false;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '(') {
      open.push_back(i);
      ++i;
    } else if (c == ')') {
      if (open.empty()) {
        s.erase(i, 1);
        continue;
      }
      const std::size_t t = open.back();
      std::string inner = s.substr(t + 1, i - t - 1);
      if (!Arithmetic(inner) || inner.empty()) return {};
      s.replace(t, i - t + 1, inner);
      open.pop_back();
      i = t + 1;
    } else if (after_backslash) {
      s[i] = '\\';
      ++i;
    } else if (c == '\\') {
      after_backslash = true;
      ++i;
    } else if (IsKept(c)) {
      ++i;
    } else {
      s.erase(i, 1);
    }
  }
  for (auto it = open.rbegin(); it != open.rend(); ++it) s.erase(*it, 1);
  if (!Arithmetic(s)) return {};
  return s;
}

std::string Functions(std::string s, bool radians) {
  static const char* const kNames[] = {"sin(", "cos(", "tg(", "ctg("};
  for (int f = 0; f < 4; ++f) {
    const std::string name = kNames[f];
    for (;;) {
      std::size_t p = s.find(name);
      while (f == 2 && p != std::string::npos && p > 0 && s[p - 1] == 'c') p = s.find(name, p + 1);
      if (p == std::string::npos) break;
      const std::size_t close = s.find(')', p);
      if (close == std::string::npos) return {};
      const std::string inner = s.substr(p + name.size(), close - p - name.size());
      if (inner.empty()) {
        s.erase(close, 1);
        s.erase(p, name.size());
        continue;
      }
      const std::string v = Brackets(inner);
      if (v.empty()) return {};
      double x = Read(v);
      if (!radians) x = x * 3.1415926535 / 180;
      const double r = f == 0 ? std::sin(x) : f == 1 ? std::cos(x) : f == 2 ? std::tan(x) : 1 / std::tan(x);
      if (!std::isfinite(r)) return {};
      s.replace(p, close - p + 1, Write(r));
    }
  }
  return Brackets(s);
}

}  // namespace

std::string Write(double value) {
  if (std::isnan(value)) return "-1.#IND";  // every NaN here comes from an invalid operation
  if (std::isinf(value)) return value > 0 ? "1.#INF" : "-1.#INF";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.13g", value);
  std::string text = buf;
  const std::size_t e = text.find('e');
  if (e != std::string::npos) {
    std::string digits = text.substr(e + 2);
    while (digits.size() < 3) digits.insert(0, "0");
    text = text.substr(0, e + 2) + digits;
  }
  return text;
}

std::string Evaluate(std::string_view formula, bool radians) {
  const std::string s = Functions(std::string(formula), radians);
  if (s.empty()) return {};
  return Brackets(s);
}

}  // namespace lq::literal

/*
 * Checks a chart site value step by step and returns the first problem found as a Chinese message,
 * or "" when the value is empty or valid. Blanks and comment signs are caught first, then schemes
 * and paths. The host is then split from the port, either in a bracketed IPv6 form or as a plain
 * name with at most one colon, and the port is checked last.
 */
#include "core/draws/chart_host.h"

#include <cctype>

namespace lq {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool IsHostNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '-' || c == '.';
}

std::string Quoted(std::string_view text) { return "“" + std::string(text) + "”"; }

std::string PortProblem(std::string_view port) {
  if (port.empty()) return "冒号后面缺少端口号：请写成 主机名:端口，例如 example.com:8080，或去掉冒号。";
  long number = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return "端口 " + Quoted(port) + " 不是数字：端口必须是 1 到 65535 之间的数字。";
    number = number * 10 + (c - '0');
    // Stopping once past 65535 keeps number from overflowing on long digit strings; so "999999x"
    // is reported as out of range, not as not a number.
    if (number > 65535) break;
  }
  if (number < 1 || number > 65535)
    return "端口 " + Quoted(port) + " 超出范围：端口必须是 1 到 65535 之间的数字。";
  return {};
}

}  // namespace

std::string ChartHostProblem(std::string_view value) {
  if (value.empty()) return {};
  // What a user most often adds: a comment or other words after the value.
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (IsBlank(value[i]) || value[i] == '#' || value[i] == ';') {
      // A blank or sign at the very start leaves nothing to quote before it; for "a.com #x" the
      // message quotes "a.com" and " #x".
      if (i == 0) return "开头有空格或注释符号：只填 主机名 或 主机名:端口。";
      return "在 " + Quoted(value.substr(0, i)) + " 后面还有 " + Quoted(value.substr(i)) +
             "：只填 主机名 或 主机名:端口，注释请另起一行并以 ; 开头。";
    }
  }
  if (value.find("://") != std::string_view::npos)
    return "不要写 http:// 之类的前缀：只填 主机名 或 主机名:端口，例如 example.com:8080。";
  if (const std::size_t slash = value.find('/'); slash != std::string_view::npos)
    return "不要写网页路径 " + Quoted(value.substr(slash)) + "：只填 主机名 或 主机名:端口。";
  std::string_view host = value;
  std::string_view port;
  bool has_port = false;
  if (value.front() == '[') {
    const std::size_t close = value.find(']');
    if (close == std::string_view::npos) return "IPv6 地址缺少右方括号“]”。";
    // For "[::1]:8080", close is 4, host is "::1", rest is ":8080" and port is "8080".
    host = value.substr(1, close - 1);
    if (host.empty()) return "方括号里缺少 IPv6 地址。";
    for (const char c : host)
      if (std::isxdigit(static_cast<unsigned char>(c)) == 0 && c != ':' && c != '.')
        return "IPv6 地址 " + Quoted(host) + " 里有不能用的字符 " + Quoted(std::string_view(&c, 1)) + "。";
    const std::string_view rest = value.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return "在 " + Quoted(value.substr(0, close + 1)) + " 后面只能写 :端口。";
      has_port = true;
      port = rest.substr(1);
    }
  } else {
    const std::size_t colon = value.find(':');
    if (colon != std::string_view::npos) {
      host = value.substr(0, colon);
      port = value.substr(colon + 1);
      has_port = true;
      // A second colon, as in a bare "::1", means an unbracketed IPv6 address.
      if (port.find(':') != std::string_view::npos)
        return "冒号太多：IPv6 地址请写在方括号里，例如 [::1]:8080。";
    }
    if (host.empty()) return "冒号前面缺少主机名：请写成 主机名:端口，例如 example.com:8080。";
    for (const char c : host) {
      if (static_cast<unsigned char>(c) >= 0x80)
        return "主机名 " + Quoted(host) + " 里有中文或全角字符：主机名只能由英文字母、数字、“-”和“.”组成。";
      if (!IsHostNameChar(c))
        return "主机名 " + Quoted(host) + " 里有不能用的字符 " + Quoted(std::string_view(&c, 1)) +
               "：主机名只能由字母、数字、“-”和“.”组成。";
    }
    // Dots and hyphens are allowed inside the name, but not at its start, a hyphen at its end, or
    // an empty label from ".."; a trailing dot passes.
    if (host.front() == '.' || host.front() == '-' || host.back() == '-' ||
        host.find("..") != std::string_view::npos)
      return "主机名 " + Quoted(host) + " 的写法不对：例如 example.com 或 127.0.0.1。";
  }
  if (has_port) return PortProblem(port);
  return {};
}

}  // namespace lq

/*
 * Turns the two sources' reports into status-bar words. DescribeSourceState names one source's
 * state, with its host and detail where they apply. DescribeSources leads with a draw count when
 * either source answered and then appends each failing or detailed source; when neither answered,
 * it lists every source that is set. SourcesNeedAttention decides whether the bar stands out.
 */
#include "core/draws/draw_source_report.h"

#include <initializer_list>
#include <utility>

namespace lq {

namespace {

constexpr char kHowToSet[] = "请点菜单 号码管理 → 数据源设置，填写开奖网站（主机名:端口）";

// NotSet is not a failure here, while Stopped and every error state count as failed.
bool Failed(const SourceReport& r) {
  return r.state != SourceState::Answered && r.state != SourceState::NotSet;
}

}  // namespace

std::string DescribeSourceState(const SourceReport& r) {
  switch (r.state) {
    case SourceState::NotSet:
      return "未设置";
    case SourceState::BadHost:
      return "网址“" + r.host + "”写法有误：" + r.detail;
    case SourceState::Refused:
      return "拒绝连接（" + r.host + " 上没有服务在监听）";
    case SourceState::HostNotFound:
      return "找不到主机 " + r.host + "（请检查主机名）";
    case SourceState::NoAnswer:
      return "无应答（" + r.host + " 没有及时回答或中断了连接）";
    case SourceState::HttpError:
      return "出错（" + r.host + " 回答 " + r.detail + "）";
    case SourceState::NotChartPage:
      return "不是开奖走势网页（" + r.host + " 的回答里没有开奖号码表）";
    case SourceState::Answered:
      if (!r.detail.empty()) return "已应答 " + std::to_string(r.draws) + " 期（回答状态 " + r.detail + "）";
      return "已应答 " + std::to_string(r.draws) + " 期";
    case SourceState::Stopped:
      return "已停止";
  }
  // Reached only for a value outside the enumerators.
  return {};
}

std::string DescribeSources(const SourceReport& page, const SourceReport& data, const std::string& time) {
  if (page.state == SourceState::NotSet && data.state == SourceState::NotSet)
    return std::string("未设置开奖网站，不会有开奖号码：") + kHowToSet;
  std::string text;
  if (page.state == SourceState::Answered || data.state == SourceState::Answered) {
    // The count shown is the larger of the answering sources' counts, not their sum: page 30 and
    // data 100 give 100.
    int draws = 0;
    for (const SourceReport* r : {&page, &data})
      if (r->state == SourceState::Answered && r->draws > draws) draws = r->draws;
    text = "开奖网站已应答 " + std::to_string(draws) + " 期（" + time + "）";
    // A source that answered with an empty detail adds nothing, and so does an unset one; a
    // Stopped source or an answer from a non-2xx status is named after the count.
    for (const auto& [r, name] : {std::pair{&page, "网站1"}, std::pair{&data, "网站2"}})
      if (Failed(*r) || !r->detail.empty()) text += std::string("；") + name + DescribeSourceState(*r);
    return text;
  }
  text = "没有收到开奖号码（" + time + "）：";
  bool first = true;
  for (const auto& [r, name] : {std::pair{&page, "网站1"}, std::pair{&data, "网站2"}}) {
    // At least one source is set here, since both unset returned earlier, so the text always names
    // at least one source after the colon.
    if (r->state == SourceState::NotSet) continue;
    if (!first) text += "；";
    text += std::string(name) + DescribeSourceState(*r);
    first = false;
  }
  return text;
}

std::string AskingSourcesText() { return "正在向开奖网站查询……"; }

bool SourcesNeedAttention(const SourceReport& page, const SourceReport& data) {
  if (page.state == SourceState::NotSet && data.state == SourceState::NotSet) return true;
  // True whenever neither source answered, including when both were stopped; one failure beside an
  // answer leaves the bar plain.
  return page.state != SourceState::Answered && data.state != SourceState::Answered;
}

}  // namespace lq

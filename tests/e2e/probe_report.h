#pragma once
// The report the probe loaded into the program writes (see probe.cpp), read back: one line a
// fact, its first word naming it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lq::e2e {

struct ProbeReport {
  long long pid = 0;
  long long answered_ns = 0;  // monotonic time of the probe's Yes click
  long long acted_ns = 0;     // monotonic time the probe last triggered an action
  long long titled_ns = 0;    // monotonic time the calculator's page title came in
  std::string question;
  std::vector<std::string> shown;                         // objectNames of the visible top-level windows
  std::string active;                                     // objectName of the program's active window
  int chats = -1;                                         // rows of 群发设置's chat list while it shows
  std::string window;                                     // the main window's title
  unsigned long winid = 0;                                // the main window's X window
  int timer = -1;                                         // 时钟_更新 running (1) or stopped (0)
  int row_count = -1;                                     // rows of the draw list
  std::vector<std::pair<std::string, std::string>> rows;  // (period, number) of the rows listed
  std::string status2, status4;
  int plans_filled = -1, plan_boxes = -1;
  std::map<std::string, std::string> labels;  // the download window's labels, by name, while it shows
  std::map<std::string, int> combos;          // current index of the combo boxes named in LQ_E2E_COMBOS
  std::map<std::string, std::string> texts;   // the texts a group send takes, by control name
  std::map<int, std::string> status;          // the status bar's parts, by number
  std::string status_message;                 // the status bar's passing message
  std::string status_tip;                     // the status bar's tool tip
  int clipboard_forms = -1;  // forms (MIME types) the program's own clipboard offers (LQ_E2E_CLIPBOARD)
  // Where the controls named in LQ_E2E_PLACES show: their top-level window's X window, and
  // x, y, width, height inside it.
  struct Place {
    unsigned long window = 0;
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::map<std::string, Place> places;

  // The text of the control `name` as the probe last saw it; empty when not reported.
  std::string Text(const std::string& name) const {
    const auto at = texts.find(name);
    return at == texts.end() ? std::string() : at->second;
  }

  bool Shows(const std::string& name) const {
    return std::find(shown.begin(), shown.end(), name) != shown.end();
  }
  // The period of the draw list's top row; empty when no row is listed.
  std::string TopPeriod() const { return rows.empty() ? std::string() : rows.front().first; }
};

// A text written on one line of the report (\\, \r and \n for backslash, CR and LF), as it was.
inline std::string Unescaped(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain += text[i];
      continue;
    }
    const char next = text[++i];
    plain += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return plain;
}

inline ProbeReport ReadProbeReport(const std::filesystem::path& path) {
  ProbeReport report;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "pid") {
      words >> report.pid;
    } else if (key == "answered") {
      words >> report.answered_ns;
    } else if (key == "acted") {
      words >> report.acted_ns;
    } else if (key == "titled") {
      words >> report.titled_ns;
    } else if (key == "question") {
      std::getline(words >> std::ws, report.question);
      report.question = Unescaped(report.question);
    } else if (key == "shown") {
      std::string name;
      words >> name;
      report.shown.push_back(name);
    } else if (key == "clipboard-forms") {
      words >> report.clipboard_forms;
    } else if (key == "active") {
      words >> report.active;
    } else if (key == "chats") {
      words >> report.chats;
    } else if (key == "window") {
      std::getline(words >> std::ws, report.window);
    } else if (key == "winid") {
      words >> report.winid;
    } else if (key == "timer") {
      words >> report.timer;
    } else if (key == "rows") {
      words >> report.row_count;
    } else if (key == "row") {
      std::string period, number;
      words >> period;
      std::getline(words >> std::ws, number);
      report.rows.emplace_back(period, number);
    } else if (key == "status2") {
      std::getline(words >> std::ws, report.status2);
    } else if (key == "status4") {
      std::getline(words >> std::ws, report.status4);
    } else if (key == "label") {
      std::string name;
      words >> name;
      std::getline(words >> std::ws, report.labels[name]);
    } else if (key == "combo") {
      std::string name;
      words >> name;
      words >> report.combos[name];
    } else if (key == "text") {
      std::string name, value;
      words >> name;
      std::getline(words.ignore(1), value);
      report.texts[name] = Unescaped(value);
    } else if (key == "status") {
      int part = -1;
      std::string value;
      words >> part;
      std::getline(words.ignore(1), value);
      report.status[part] = Unescaped(value);
    } else if (key == "statusmessage") {
      std::string value;
      std::getline(words.ignore(1), value);
      report.status_message = Unescaped(value);
    } else if (key == "statustip") {
      std::string value;
      std::getline(words.ignore(1), value);
      report.status_tip = Unescaped(value);
    } else if (key == "place") {
      std::string name;
      ProbeReport::Place place;
      if (words >> name >> place.window >> place.x >> place.y >> place.width >> place.height)
        report.places[name] = place;
    } else if (key == "plans") {
      words >> report.plans_filled >> report.plan_boxes;
    }
  }
  return report;
}

}  // namespace lq::e2e

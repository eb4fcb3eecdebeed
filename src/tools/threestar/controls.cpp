/*
 * Builds one table of every control name of the three-star window with its kind, once, on first
 * use. Each name's key is its index in insertion order. FindThreeStarControl looks a name up in
 * the hash map, and ThreeStarControl aborts on a miss.
 */
#include "tools/threestar/controls.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace lq::threestar {

namespace {

struct Table {
  std::vector<ControlInfo> controls;
  std::unordered_map<std::string, ControlKey> keys;

  void Add(std::string name, ControlKind kind) {
    // The key is the position the control is about to take, so keys stay dense; for example,
    // 后三百标签0 gets 0 and 胆码20 gets 40.
    keys.emplace(name, static_cast<ControlKey>(controls.size()));
    controls.push_back({std::move(name), kind});
  }
  void AddRange(const std::string& prefix, int first, int last, ControlKind kind) {
    for (int i = first; i <= last; ++i) Add(prefix + std::to_string(i), kind);
  }
};

Table MakeTable() {
  Table t;
  using K = ControlKind;
  t.AddRange("后三百标签", 0, 9, K::DigitLabel);
  t.AddRange("后三十标签", 0, 9, K::DigitLabel);
  t.AddRange("后三个标签", 0, 9, K::DigitLabel);
  t.AddRange("胆码", 0, 9, K::DigitLabel);
  t.AddRange("胆码", 20, 29, K::DigitLabel);

  t.AddRange("选择框", 1, 59, K::CheckBox);
  t.AddRange("选择框", 61, 122, K::CheckBox);
  t.AddRange("选择框", 124, 125, K::CheckBox);
  t.AddRange("三星合尾", 0, 9, K::CheckBox);
  // These add twenty-seven road boxes, named by three digits from 000 to 222.
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 3; ++y) {
      for (int z = 0; z < 3; ++z) {
        t.Add("选择框_三星路" + std::to_string(x) + std::to_string(y) + std::to_string(z), K::CheckBox);
      }
    }
  }
  for (const char* group : {"百十与百个", "百十与十个", "百个与十个"}) {
    const std::string prefix = std::string("选择框_") + group + "合数";
    t.AddRange(prefix, 0, 9, K::CheckBox);
    // Each group adds ten sum boxes and three count boxes, 13 per group.
    for (int c = 0; c < 3; ++c) t.Add(prefix + "出" + std::to_string(c) + "个", K::CheckBox);
  }
  t.Add("选择框_大底", K::CheckBox);

  t.Add("编辑框结果1", K::EditBox);
  t.Add("编辑框_垃圾大底", K::EditBox);
  t.AddRange("编辑框", 7, 18, K::EditBox);
  t.AddRange("编辑框", 21, 23, K::EditBox);

  t.Add("编辑框1", K::WorkingBox);
  t.Add("编辑框过滤1", K::WorkingBox);
  t.Add("编辑框过滤2", K::WorkingBox);
  t.AddRange("编辑框", 2, 4, K::WorkingBox);
  t.Add("三星合尾", K::WorkingBox);
  return t;
}

const Table& TheTable() {
  // A function-local static is built once; C++ initialises it only once even when threads race to
  // first use.
  static const Table table = MakeTable();
  return table;
}

}  // namespace

const std::vector<ControlInfo>& ThreeStarControls() { return TheTable().controls; }

ControlKey FindThreeStarControl(std::string_view name) {
  const auto& keys = TheTable().keys;
  // The map is keyed by std::string, so the view is copied for the lookup.
  const auto it = keys.find(std::string(name));
  return it == keys.end() ? -1 : it->second;
}

ControlKey ThreeStarControl(std::string_view name) {
  const ControlKey key = FindThreeStarControl(name);
  if (key < 0) {
    // %.*s prints the view by its length, because a view need not end in a null.
    std::fprintf(stderr, "unknown three-star control %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return key;
}

}  // namespace lq::threestar

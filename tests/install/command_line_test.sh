#!/usr/bin/env bash
# The command line without an X display: --help names the options and the folders of the
# copy it is run as (portable beside the marker, installed in the XDG folders), --version the
# version; an unknown option or an argument ends the program with status 2 and a message.
#   command_line_test.sh <path of lqplan in the build folder>
set -uo pipefail
program=$1
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb  # would need a display, were the command line read after Qt starts
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect <status> <pattern of the output> <command...>: the status and that the output holds it
expect() {
  local want=$1 pattern=$2
  shift 2
  local out status
  out=$(timeout 60 "$@" 2>&1)  # a program that went on to run its window would not end
  status=$?
  [ "$status" -eq "$want" ] || fail "$* ended with $status, not $want: $out"
  grep -qF -- "$pattern" <<<"$out" || fail "$* did not say \"$pattern\": $out"
}

folder=$(cd "$(dirname "$program")" && pwd)
expect 0 "-h, --help" "$program" --help
expect 0 "$folder/lqycq.ini" "$program" --help
expect 0 "$folder/lqycq.dll" "$program" -h
expect 0 "lqplan 2018.4" "$program" --version
expect 0 "lqplan 2018.4" "$program" -v
expect 2 "Unknown option 'frobnicate'" "$program" --frobnicate
expect 2 "Try 'lqplan --help'" "$program" -x
expect 2 "unexpected argument 'numbers.txt'" "$program" numbers.txt
expect 2 "Unknown option 'help-all'" "$program" --help-all
# Qt's own options are Qt's: accepted before --version answers.
expect 0 "lqplan 2018.4" "$program" -platform offscreen -style=fusion --version

# A copy without the marker is an installed one: its folders are the XDG ones, or the usual
# ones under HOME; it writes nothing for --help.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/home"
cp "$program" "$tmp/bin/lqplan"
expect 0 "$tmp/config/lqplan/lqycq.ini" env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" "$tmp/bin/lqplan" --help
expect 0 "$tmp/data/lqplan/lqycq.dll" env HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" "$tmp/bin/lqplan" --help
expect 0 "$tmp/home/.cache/lqplan" env -u XDG_CACHE_HOME HOME="$tmp/home" "$tmp/bin/lqplan" --help
expect 0 "Updates come through the package manager" env HOME="$tmp/home" "$tmp/bin/lqplan" --help
[ -z "$(ls -A "$tmp/home")" ] || fail "--help wrote into HOME: $(ls -A "$tmp/home")"

# Without HOME the folders are those of the user's home in the password database.
home=$(getent passwd "$(id -u)" | cut -d: -f6)
expect 0 "$home/.config/lqplan/lqycq.ini" env -u HOME -u XDG_CONFIG_HOME "$tmp/bin/lqplan" --help
out=$(env -u HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME "$tmp/bin/lqplan" --help)
grep -q " /\.\(local\|config\|cache\)" <<<"$out" && fail "without HOME, files under /: $out"

# The sources' keys with examples; in Chinese under a Chinese locale.
expect 0 "chart_page_host=www.example.com" env LC_ALL=C.UTF-8 "$program" --help
expect 0 "chart_data_host=127.0.0.1:8080" env LC_ALL=C.UTF-8 "$program" --help
expect 0 "用法：" env -u LC_ALL -u LC_MESSAGES LANG=zh_CN.UTF-8 "$program" --help
expect 0 "号码管理 → 数据源设置" env -u LC_ALL -u LC_MESSAGES LANG=zh_CN.UTF-8 "$program" --help
expect 0 "chart_page_host=www.example.com" env -u LC_ALL LANG=zh_CN.UTF-8 LC_MESSAGES=zh_CN.UTF-8 "$program" --help
expect 0 "设置文件       $folder/lqycq.ini" env LC_ALL=zh_CN.UTF-8 "$program" --help
# A wrong command line under a Chinese locale is answered in Chinese, as --help is.
zh=(env -u LC_ALL -u LC_MESSAGES LANG=zh_CN.UTF-8)
expect 2 "未知选项“bogus”" "${zh[@]}" "$program" --bogus
expect 2 "请运行“lqplan --help”查看可用的选项" "${zh[@]}" "$program" -x
expect 2 "多余的参数“numbers.txt”" "${zh[@]}" "$program" numbers.txt
expect 2 "选项有误：“-platform”后面缺少它的值" "${zh[@]}" "$program" -platform
for arguments in "--bogus" "-x" "numbers.txt" "-platform"; do
  out=$("${zh[@]}" "$program" $arguments 2>&1)
  ! grep -q "Unknown\|Try \|unexpected\|Missing" <<<"$out" || fail "$arguments answered in English: $out"
done
out=$(env LC_ALL=zh_CN.UTF-8 "$program" --help)
grep -q "Usage\|Options\|Displays" <<<"$out" && fail "English in the Chinese --help: $out"
[ "$(ls -A "$tmp/bin")" = "lqplan" ] || fail "--help wrote beside the program: $(ls -A "$tmp/bin")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "ok"

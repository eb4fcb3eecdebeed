#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built: its fields and dependencies (the
# libraries dpkg-shlibdeps found, the X11 platform plugin), its file list (the program, its
# module, calculator program and accessibility reader, menu entry, icons, metainfo, manual page, copyright and change
# log; no marker of a portable copy, nothing under /usr/local), that the program it holds answers --version and
# --help without a display and checks for no update, and lintian: no error, and no warning
# but those the README accepts.
#   check_deb.sh <lqplan_VERSION_ARCH.deb>
set -euo pipefail
deb=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
id=io.github.lqplan.lqplan

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = lqplan ] || fail "package name $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
depends=$(field Depends)
echo "Depends: $depends"
for needed in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libqt6webenginewidgets6 \
  libcurl4 libsodium23 libsqlcipher libpcre2-8-0 libx11-6 libatspi2.0-0 qt6-qpa-plugins; do
  grep -q "\b$needed" <<<"$depends" || fail "Depends lacks $needed"
done
grep -q "libsqlite3" <<<"$depends" && fail "Depends names libsqlite3 (SQLCipher serves the database)"

files=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for wanted in ./usr/bin/lqplan "./usr/lib/$multiarch/lqplan/liblqbrowser.so" \
  "./usr/lib/$multiarch/lqplan/lqplan-calculator" "./usr/lib/$multiarch/lqplan/lqplan-atspi-reader" \
  "./usr/share/applications/$id.desktop" "./usr/share/metainfo/$id.metainfo.xml" \
  "./usr/share/icons/hicolor/scalable/apps/$id.svg" ./usr/share/man/man1/lqplan.1.gz \
  ./usr/share/man/zh_CN/man1/lqplan.1.gz ./usr/share/doc/lqplan/user-guide.html \
  ./usr/share/doc/lqplan/copyright ./usr/share/doc/lqplan/changelog.gz \
  "./usr/share/gnome-shell/extensions/lqplan@lqplan.github.io/extension.js" \
  "./usr/share/gnome-shell/extensions/lqplan-legacy@lqplan.github.io/extension.js"; do
  grep -qx -- "$wanted" <<<"$files" || fail "the package lacks $wanted"
done
for size in 16 22 24 32 48 64 128 256; do
  grep -qx -- "./usr/share/icons/hicolor/${size}x${size}/apps/$id.png" <<<"$files" || fail "no ${size}x${size} icon"
done
grep -q "lqplan.portable" <<<"$files" && fail "the package holds the portable marker"
grep -q "^./usr/local" <<<"$files" && fail "the package installs into /usr/local"

# The program it holds: its library finds its module, it answers without a display, and
# names the package manager for updates.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "$deb" "$root"
version=$(env -u DISPLAY "$root/usr/bin/lqplan" --version) || fail "--version failed"
[ "$version" = "lqplan $(field Version)" ] || fail "--version says \"$version\""
help=$(env -u DISPLAY HOME="$root/home" "$root/usr/bin/lqplan" --help) || fail "--help failed"
grep -q "this build checks for none" <<<"$help" || fail "the packaged program checks for updates: $help"
[ ! -e "$root/home" ] || fail "--help wrote into HOME"

# The manual pages name every key a user may set, the Chinese one in Chinese.
for key in "\[database\] password" "\[sources\] chart_page_host" "\[sources\] chart_data_host" \
  "\[maker\] web_server" "\[maker\] download_server" "\[maker\] site_url" "\[tools\] calculator" \
  "\[update\] public_key" "\[notices\] desktop" "\[group_send\] programs" "\[group_send\] skip_titles" \
  "\[group_send\] send_with_ctrl_return"; do
  for page in "$root/usr/share/man/man1/lqplan.1.gz" "$root/usr/share/man/zh_CN/man1/lqplan.1.gz"; do
    zcat "$page" | grep -q "^.B $key" || fail "$(basename "$(dirname "$(dirname "$page")")") manual page lacks $key"
  done
done
zcat "$root/usr/share/man/zh_CN/man1/lqplan.1.gz" | grep -q "^.SH 设置" || fail "the Chinese manual page is not Chinese"
grep -q "数据源设置" "$root/usr/share/doc/lqplan/user-guide.html" || fail "the user guide does not tell the sources"

# lintian: errors fail; of the warnings only these are accepted (see the README).
accepted=""  # the tags the README accepts, blank-separated
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1) || true
echo "$lintian_out"
if grep -q "^E: " <<<"$lintian_out"; then fail "lintian reports errors"; fi
while read -r tag; do
  [ -z "$tag" ] && continue
  grep -qw -- "$tag" <<<"$accepted" || fail "lintian warning not accepted: $tag"
done < <(grep "^W: " <<<"$lintian_out" | awk '{print $3}' | sort -u)

size=$(stat -c %s "$deb")
echo "package: $(basename "$deb"), $size bytes, installed size $(field Installed-Size) KiB"
if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "ok"

#!/usr/bin/env bash
# The menu entry and the AppStream metainfo as the desktop's own validators see them, the
# window class the menu entry names as the one Qt gives the program's windows, and each PNG
# icon of the size its folder says.
#   desktop_files_test.sh <source folder>
set -euo pipefail
source=$1
desktop=$source/resources/desktop
id=io.github.lqplan.lqplan
desktop-file-validate "$desktop/$id.desktop"
appstreamcli validate --no-net "$desktop/$id.metainfo.xml"
# Qt names the window class after the program file (its application name, "lqplan").
grep -qx "StartupWMClass=lqplan" "$desktop/$id.desktop"
grep -qx "Exec=lqplan" "$desktop/$id.desktop"
# KWin offers its fake input (the group send's keys into native Wayland windows) only to a
# program whose installed entry names it.
grep -qx "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input" "$desktop/$id.desktop"
grep -qx "Icon=$id" "$desktop/$id.desktop"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$desktop/$id.metainfo.xml"
python3 - "$desktop/icons" "$id" <<'PY'
import struct, sys, pathlib
icons, app = pathlib.Path(sys.argv[1]), sys.argv[2]
sizes = sorted(p.parent.name for p in icons.glob("*x*/" + app + ".png"))
assert sizes, "no PNG icons"
for name in sizes:
    data = (icons / name / (app + ".png")).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", name
    width, height = struct.unpack(">II", data[16:24])
    assert f"{width}x{height}" == name, f"{name} holds {width}x{height}"
print("icons:", " ".join(sorted(sizes, key=lambda s: int(s.split("x")[0]))))
PY
echo ok

# Run at install time (install(SCRIPT)): the menu entry as installed, its Exec line naming the
# installed program by its full path under the prefix given to the install. KWin grants the
# Wayland interfaces an entry names (X-KDE-Wayland-Interfaces: its fake input, which the group
# send's keys need) only to the program at the path the Exec line gives.
#   LQ_ENTRY_SOURCE  the entry in the sources (Exec=lqplan)
#   LQ_ENTRY_BUILT   where the installed form is written
#   LQ_ENTRY_BINDIR  the program's folder under the prefix (bin)
file(READ "${LQ_ENTRY_SOURCE}" entry)
string(REPLACE "\nExec=lqplan\n" "\nExec=${CMAKE_INSTALL_PREFIX}/${LQ_ENTRY_BINDIR}/lqplan\n" entry "${entry}")
file(WRITE "${LQ_ENTRY_BUILT}" "${entry}")

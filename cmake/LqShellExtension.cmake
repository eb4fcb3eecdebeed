# The program's GNOME Shell extension, made in the build folder under
# share/gnome-shell/extensions/<uuid> (where a shell finds it with that share folder on
# XDG_DATA_DIRS) and installed the same way: one for GNOME Shell 45 and later (an ES module),
# one for 43 and 44 (a script), each the shared service between its own imports and entry point.
set(LQ_SHELL_EXTENSION_SOURCE ${PROJECT_SOURCE_DIR}/resources/gnome-shell)
set(LQ_SHELL_EXTENSIONS_BUILT ${PROJECT_BINARY_DIR}/share/gnome-shell/extensions)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LQ_SHELL_EXTENSION_SOURCE}/chat_service.js)
file(READ ${LQ_SHELL_EXTENSION_SOURCE}/chat_service.js LQ_CHAT_SERVICE)

# lq_shell_extension(<uuid> <template> <shell versions...>)
function(lq_shell_extension uuid template)
  set(folder ${LQ_SHELL_EXTENSIONS_BUILT}/${uuid})
  list(JOIN ARGN "\", \"" LQ_SHELL_VERSIONS)
  set(LQ_EXTENSION_UUID ${uuid})
  configure_file(${LQ_SHELL_EXTENSION_SOURCE}/${template} ${folder}/extension.js @ONLY)
  configure_file(${LQ_SHELL_EXTENSION_SOURCE}/metadata.json.in ${folder}/metadata.json @ONLY)
  install(FILES ${folder}/extension.js ${folder}/metadata.json
          DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions/${uuid})
endfunction()

lq_shell_extension(lqplan@lqplan.github.io extension-module.js.in 45 46 47)
lq_shell_extension(lqplan-legacy@lqplan.github.io extension-legacy.js.in 43 44)

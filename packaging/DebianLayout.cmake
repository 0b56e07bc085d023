# Run by CPack on the files it installed for the Debian package, before it packs them.
#
# Debian keeps games in /usr/games (a prefix install keeps bin/, which is on PATH; the program
# finds its content at ../share/wildkin/content from either), and strips the compiler's
# .comment section, which only names the compiler.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT EXISTS "${root}/bin/wildkin")
  message(FATAL_ERROR "DebianLayout: no ${root}/bin/wildkin to move")
endif()
file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/bin/wildkin" "${root}/games/wildkin")
file(GLOB left "${root}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${root}/bin")
endif()
find_program(objcopy NAMES objcopy REQUIRED)
execute_process(COMMAND "${objcopy}" --remove-section=.comment "${root}/games/wildkin" COMMAND_ERROR_IS_FATAL ANY)

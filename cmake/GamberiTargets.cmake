# How the program's libraries are put together.

# The console's core and the game draw nothing themselves: their own sources find a
# header that stops the build in place of every curses, terminal or window header.
set(GAMBERI_FORBIDDEN_INCLUDES "${PROJECT_BINARY_DIR}/forbidden-includes")
foreach(header curses.h ncurses.h ncursesw/curses.h ncursesw/ncurses.h ncursesw/term.h term.h
               termcap.h termios.h SDL.h SDL2/SDL.h SDL2/SDL_ttf.h X11/Xlib.h)
  file(WRITE "${GAMBERI_FORBIDDEN_INCLUDES}/${header}"
    "#error \"<${header}> in the console's core or the game: they draw nothing themselves "
    "and know no terminal or window\"\n")
endforeach()

function(gamberi_forbid_drawing_headers target)
  target_include_directories(${target} BEFORE PRIVATE "${GAMBERI_FORBIDDEN_INCLUDES}")
endfunction()

# Where the program looks for its back-end modules once installed, relative to the
# directory of the executable, so that a staged or moved install finds its own. In the
# build tree they sit next to it. The absolute directory is where they are looked for
# when the system cannot tell where the executable is.
include(GNUInstallDirs)
set(GAMBERI_MODULE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/gamberi")
set(GAMBERI_MODULE_DIR "${CMAKE_INSTALL_PREFIX}/${GAMBERI_MODULE_INSTALL_DIR}")
file(RELATIVE_PATH GAMBERI_MODULE_DIR_FROM_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}"
     "${GAMBERI_MODULE_DIR}")

# A back end built as a module that the program loads when it uses it:
#
#   gamberi_add_backend_module(TARGET target FILE_NAME name ENTRY source BACK_END library)
#
# makes `name`.so of `source`, which holds its entry point, and `library`, the back end
# itself. Every symbol but the entry point stays inside (console/backend_module.map). It
# carries its own C++ runtime when the program does, so that it loads nothing the
# program would not.
function(gamberi_add_backend_module)
  cmake_parse_arguments(PARSE_ARGV 0 MODULE "" "TARGET;FILE_NAME;ENTRY;BACK_END" "")
  foreach(argument TARGET FILE_NAME ENTRY BACK_END)
    if(NOT MODULE_${argument})
      message(FATAL_ERROR "gamberi_add_backend_module: ${argument} is missing")
    endif()
  endforeach()
  if(MODULE_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "gamberi_add_backend_module: unknown ${MODULE_UNPARSED_ARGUMENTS}")
  endif()
  set(version_script "${PROJECT_SOURCE_DIR}/console/backend_module.map")
  add_library(${MODULE_TARGET} MODULE ${MODULE_ENTRY})
  target_link_libraries(${MODULE_TARGET} PRIVATE ${MODULE_BACK_END})
  set_target_properties(${MODULE_TARGET} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${MODULE_FILE_NAME}
    LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${version_script}")
  # Only what the module calls is kept, of its back end and of the C++ runtime it may
  # carry: the rest would be pages to map and relocate at every load. Its calls are
  # bound as it loads, and their table made read-only, as the program's.
  target_link_options(${MODULE_TARGET} PRIVATE "-Wl,--version-script=${version_script}"
                      -Wl,--gc-sections -Wl,-z,now)
  if(GAMBERI_RUNTIME_LINKED_IN)
    target_link_options(${MODULE_TARGET} PRIVATE -static-libstdc++ -static-libgcc
                        -Wl,--exclude-libs,ALL -Wl,--no-undefined)
    target_sources(${MODULE_TARGET} PRIVATE $<TARGET_OBJECTS:gamberi_terminate_line>)
  endif()
  set_property(GLOBAL APPEND PROPERTY GAMBERI_BACKEND_MODULES ${MODULE_TARGET})
endfunction()

# The desktop module: the component library on Qt 6 (src/ui), the window and control types
# (src/controls) and the module entry (src/desktop). It is built as the shared
# module ferry-desktop.so, loaded by the runtime on the first statement that needs a window,
# so console programs never load Qt. With FERRY_DESKTOP_STATIC the same code is linked into
# the executables instead (unit and sanitizer builds); the runtime then finds its entry
# point in itself.

if(FERRY_SANITIZE)
  set(_desktop_static_default ON)
else()
  set(_desktop_static_default OFF)
endif()
option(FERRY_DESKTOP_STATIC "Link the desktop module into the executables" ${_desktop_static_default})

# The shapes of the canvas and the drive-script reader: plain C++, shared by the module and the unit tests.
file(GLOB FERRY_RASTER_SOURCES CONFIGURE_DEPENDS src/ui/raster/*.cpp src/ui/script/*.cpp)
add_library(ferryraster OBJECT ${FERRY_RASTER_SOURCES})
target_include_directories(ferryraster PUBLIC src)
set_target_properties(ferryraster PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(ferryraster PRIVATE -fPIC)

find_package(Qt6 REQUIRED COMPONENTS Widgets)
file(GLOB_RECURSE FERRY_DESKTOP_SOURCES CONFIGURE_DEPENDS
  src/ui/qt/*.cpp src/controls/*.cpp src/desktop/*.cpp)

if(FERRY_DESKTOP_STATIC)
  add_library(ferry-desktop STATIC ${FERRY_DESKTOP_SOURCES} $<TARGET_OBJECTS:ferryraster>)
else()
  add_library(ferry-desktop MODULE ${FERRY_DESKTOP_SOURCES} $<TARGET_OBJECTS:ferryraster>)
  set_target_properties(ferry-desktop PROPERTIES PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # Core symbols come from the executable that loads the module.
  target_link_options(ferry-desktop PRIVATE -Wl,--unresolved-symbols=ignore-in-object-files)
endif()
target_include_directories(ferry-desktop PRIVATE src)
target_compile_options(ferry-desktop PRIVATE -fPIC)
set_target_properties(ferry-desktop PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
target_link_libraries(ferry-desktop PRIVATE Qt6::Widgets)

# The executables export their symbols and carry all of the core, so the module can call
# whatever it needs; the loader looks for the module's entry in the executable first.
function(ferry_whole_archive exe lib)
  # One SHELL: group per archive: CMake would merge repeated separate options.
  target_link_options(${exe} PRIVATE "SHELL:-Wl,--whole-archive $<TARGET_FILE:${lib}> -Wl,--no-whole-archive")
  target_link_libraries(${exe} PRIVATE ${lib})
endfunction()
foreach(exe ferry-runtime ferry)
  set_target_properties(${exe} PROPERTIES ENABLE_EXPORTS ON)
  ferry_whole_archive(${exe} ferrycore)
  if(FERRY_DESKTOP_STATIC)
    ferry_whole_archive(${exe} ferry-desktop)
  else()
    add_dependencies(${exe} ferry-desktop)
  endif()
endforeach()
# The installed module sits beside the installed runtime, where packed executables look for it
# after their own folder.
include(GNUInstallDirs)
target_compile_definitions(ferrycore PRIVATE FERRY_LIBDIR="${CMAKE_INSTALL_FULL_LIBDIR}/ferry")
if(NOT FERRY_DESKTOP_STATIC)
  install(FILES $<TARGET_FILE:ferry-desktop> DESTINATION ${CMAKE_INSTALL_LIBDIR}/ferry)
endif()

# A console program never maps Qt: checked on a running program.
add_test(NAME desktop/console_without_qt
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/desktop/console_without_qt.py --ferry $<TARGET_FILE:ferry>)
set_tests_properties(desktop/console_without_qt PROPERTIES TIMEOUT 120)

# One end-to-end test on a real X server (xvfb-run, Qt's xcb platform, real input from xdotool).
add_test(NAME desktop/end_to_end_x11
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/desktop/end_to_end_x11.py --ferry $<TARGET_FILE:ferry>
          --example ${CMAKE_SOURCE_DIR}/examples/desktop.lst)
set_tests_properties(desktop/end_to_end_x11 PROPERTIES TIMEOUT 120)

# The bundled desktop example runs as a program test too (its drive script and expected
# output are in the listing); its snapshot is the README's picture.
add_test(NAME program/examples/desktop
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/run_program_test.py
          --ferry $<TARGET_FILE:ferry> --work ${CMAKE_BINARY_DIR}/program-tests ${CMAKE_SOURCE_DIR}/examples/desktop.lst)
set_tests_properties(program/examples/desktop PROPERTIES TIMEOUT 120)

# The packed examples in build/examples find the module beside them.
if(NOT FERRY_DESKTOP_STATIC)
  add_custom_command(TARGET ferry-desktop POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/examples
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:ferry-desktop> ${CMAKE_BINARY_DIR}/examples/
    VERBATIM)
endif()

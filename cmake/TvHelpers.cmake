# One library per source folder; every .cpp directly in the folder belongs
# to it, so adding a unit needs no edit of the build files.  A sub-folder is
# a library of its own.
#
# Only the libraries under src/ui and src/app may show widgets: they pass
# UI.  Any other library that links Qt Widgets (or Print Support, which
# brings Widgets along) or a UI library stops the configuration, so the
# feature code stays testable without a screen.
set(TV_WIDGET_TARGETS Qt6::Widgets Qt6::PrintSupport Qt6::OpenGLWidgets)

function(tv_add_library name)
  cmake_parse_arguments(ARG "UI" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(_ui_room FALSE)
  if(_rel MATCHES "^(ui|app)(/|$)")
    set(_ui_room TRUE)
  endif()
  if(ARG_UI AND NOT _ui_room)
    message(FATAL_ERROR "${name} (src/${_rel}) is marked UI, but only libraries under src/ui and src/app may use widgets")
  endif()
  get_property(_ui_libs GLOBAL PROPERTY TV_UI_LIBRARIES)
  if(NOT ARG_UI)
    foreach(_dep ${ARG_DEPS})
      if(_dep IN_LIST TV_WIDGET_TARGETS OR _dep IN_LIST _ui_libs OR _dep MATCHES "^tv_(ui_|app)")
        message(FATAL_ERROR "${name} (src/${_rel}) links ${_dep}: widgets belong under src/ui and src/app only")
      endif()
    endforeach()
  else()
    set_property(GLOBAL APPEND PROPERTY TV_UI_LIBRARIES ${name})
  endif()

  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  # The program's entry point is not part of any library.
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  set(_units ${_src})
  list(FILTER _units INCLUDE REGEX "\\.(cpp|qrc)$")
  if(NOT _units)
    # A subsystem with no units yet still takes its place in the chain.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test program per test folder: every *_test.cpp directly in it.
function(tv_add_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tv_testsupport)
  gtest_discover_tests(${name}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
endfunction()

# One library per source folder; every .cpp directly in the folder belongs
# to it, so adding a unit needs no edit of the build files.  A sub-folder is
# a library of its own.
#
# Only the libraries under src/ui and src/app may show widgets: they pass
# UI.  Any other library that links Qt Widgets (or Print Support, which
# brings Widgets along) or a UI library stops the configuration, so the
# feature code stays testable without a screen.
set(TV_WIDGET_TARGETS Qt6::Widgets Qt6::PrintSupport Qt6::OpenGLWidgets)

# The layers.  Each row names a folder under src/ and what its library may
# link: the tv_ libraries below it in its chain (the whole chain, since a
# library lists everything it includes, not only the next layer) and the
# prefixes of outside targets (Qt6::Gui, OpenSSL::, ...).  A DEPS entry
# outside its folder's row, or a folder with no row, stops the
# configuration, so a dependency against the grain is caught where it is
# written.  "output/*" is the row of every folder directly under src/output
# that has no row of its own.
function(tv_layer folder)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTERNAL" ${ARGN})
  set_property(GLOBAL PROPERTY TV_LAYER_DEFINED_${folder} TRUE)
  set_property(GLOBAL APPEND PROPERTY TV_LAYER_LIBS_${folder} ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY TV_LAYER_EXTERNAL_${folder} ${ARG_EXTERNAL})
endfunction()

set(_tv_values tv_values)
set(_tv_platform ${_tv_values} tv_xbase tv_platform)
set(_tv_base ${_tv_platform} tv_rules tv_calc tv_data)
set(_tv_payroll ${_tv_base} tv_company tv_settings tv_employees tv_payrun)
set(_tv_revenue ${_tv_payroll} tv_revenue)
set(_tv_output ${_tv_payroll} tv_output tv_report tv_export)
set(_tv_shell ${_tv_base} tv_company tv_ui_kit tv_ui_shell)

tv_layer(platform/values)
tv_layer(platform/xbase      LIBS ${_tv_values})
# The update check verifies its signed control files with OpenSSL.
tv_layer(platform            LIBS ${_tv_values} tv_xbase
                             EXTERNAL Qt6::Core Qt6::Network PkgConfig:: CURL:: OpenSSL::)
tv_layer(rules               LIBS ${_tv_values})
tv_layer(calc                LIBS ${_tv_values} tv_rules)
# The catalogue writes the rows the calculation computes to their tables.
tv_layer(data                LIBS ${_tv_platform} tv_rules tv_calc EXTERNAL Qt6::Core)
tv_layer(company             LIBS ${_tv_base} EXTERNAL Qt6::Core)
tv_layer(settings            LIBS ${_tv_base} tv_company EXTERNAL Qt6::Core)
tv_layer(employees           LIBS ${_tv_base} tv_company tv_settings EXTERNAL Qt6::Core pugixml::)
tv_layer(payrun              LIBS ${_tv_base} tv_company tv_settings tv_employees
                             EXTERNAL Qt6::Core)
tv_layer(revenue             LIBS ${_tv_payroll}
                             EXTERNAL Qt6::Core nlohmann_json:: OpenSSL:: CURL::)
tv_layer(revenue/rpn         LIBS ${_tv_revenue}
                             EXTERNAL Qt6::Core nlohmann_json:: OpenSSL:: CURL::)
tv_layer(revenue/submission  LIBS ${_tv_revenue}
                             EXTERNAL Qt6::Core nlohmann_json:: OpenSSL:: CURL::)
# Expenses and benefits reuse the payroll submission's envelope and errors.
tv_layer(revenue/expenses    LIBS ${_tv_revenue} tv_submission
                             EXTERNAL Qt6::Core nlohmann_json:: OpenSSL:: CURL::)
tv_layer(output              LIBS ${_tv_payroll} EXTERNAL Qt6::Core)
# The report layer draws pages and knows nothing of payroll.
tv_layer(output/report       LIBS ${_tv_platform} EXTERNAL Qt6::Core Qt6::Gui PkgConfig::)
tv_layer(output/*            LIBS ${_tv_output} EXTERNAL Qt6::Core Qt6::Gui PkgConfig::)
# The bank payment files write XML through pugixml.
tv_layer(output/bank         LIBS ${_tv_output} EXTERNAL Qt6::Core pugixml::)
tv_layer(output/ehecs        LIBS ${_tv_output} EXTERNAL Qt6::Core Qt6::Gui pugixml::)
tv_layer(ui/kit              LIBS ${_tv_base} EXTERNAL Qt6::)
tv_layer(ui/shell            LIBS ${_tv_base} tv_company tv_ui_kit EXTERNAL Qt6::)
# A feature's forms use the feature's library and the kit and shell; a few
# open another feature's forms (closing a company asks for the RPNs,
# processing picks employees) and link that feature as well.
tv_layer(ui/company          LIBS ${_tv_shell} ${_tv_revenue} tv_rpn EXTERNAL Qt6::)
tv_layer(ui/settings         LIBS ${_tv_shell} tv_settings EXTERNAL Qt6::)
tv_layer(ui/employees        LIBS ${_tv_shell} tv_settings tv_employees ${_tv_output} tv_reports
                             tv_ui_report EXTERNAL Qt6::)
tv_layer(ui/payrun           LIBS ${_tv_shell} ${_tv_payroll} tv_ui_company tv_ui_employees
                             ${_tv_output} tv_reports tv_ui_report EXTERNAL Qt6::)
tv_layer(ui/revenue          LIBS ${_tv_shell} ${_tv_revenue} tv_rpn tv_submission tv_expenses
                             tv_ui_employees tv_ui_settings EXTERNAL Qt6::)
tv_layer(ui/output           LIBS ${_tv_shell} ${_tv_output} tv_payslips tv_bank tv_reports
                             tv_ui_company tv_ui_report EXTERNAL Qt6::)
# The enquiry forms: the enquiry library, its print through the preview.
tv_layer(ui/enquiry          LIBS ${_tv_shell} ${_tv_output} tv_enquiry tv_ui_report EXTERNAL Qt6::)
# The report preview and report fonts: the report layer and the kit only.
tv_layer(ui/ehecs            LIBS ${_tv_shell} ${_tv_output} tv_ehecs tv_ui_report EXTERNAL Qt6::)
# (The preview also finds the year's "Output" folder, where saving starts.)
tv_layer(ui/report           LIBS ${_tv_platform} tv_report tv_export tv_ui_kit tv_data
                             EXTERNAL Qt6::)
# The composition root wires everything.
tv_layer(app                 LIBS ${_tv_revenue} tv_rpn tv_submission tv_expenses ${_tv_output} tv_payslips tv_bank
                             tv_ehecs tv_ui_ehecs
                             tv_ui_kit tv_ui_shell tv_ui_company tv_ui_settings tv_ui_employees
                             tv_ui_payrun tv_ui_revenue tv_ui_output tv_ui_enquiry EXTERNAL Qt6::)

# Stops the configuration when `name` in src/`rel` lists a dependency its
# layer row does not allow.
function(tv_check_layer name rel)
  get_property(_known GLOBAL PROPERTY TV_LAYER_DEFINED_${rel})
  set(_row ${rel})
  if(NOT _known)
    string(REGEX REPLACE "/[^/]+$" "/*" _row "${rel}")
    get_property(_known GLOBAL PROPERTY TV_LAYER_DEFINED_${_row})
  endif()
  if(NOT _known)
    message(FATAL_ERROR "${name} (src/${rel}) has no row in the layer table of cmake/TvHelpers.cmake: add one saying what it may link")
  endif()
  get_property(_libs GLOBAL PROPERTY TV_LAYER_LIBS_${_row})
  get_property(_external GLOBAL PROPERTY TV_LAYER_EXTERNAL_${_row})
  foreach(_dep ${ARGN})
    if(_dep MATCHES "^tv_")
      if(NOT _dep IN_LIST _libs)
        list(REMOVE_DUPLICATES _libs)
        string(REPLACE ";" " " _shown "${_libs}")
        if(NOT _shown)
          set(_shown "no tv_ library")
        endif()
        message(FATAL_ERROR "${name} (src/${rel}) may not link ${_dep}: the layers let src/${rel} link ${_shown}")
      endif()
    else()
      set(_ok FALSE)
      foreach(_prefix ${_external})
        string(FIND "${_dep}" "${_prefix}" _at)
        if(_at EQUAL 0)
          set(_ok TRUE)
        endif()
      endforeach()
      if(NOT _ok)
        string(REPLACE ";" " " _shown "${_external}")
        if(NOT _shown)
          set(_shown "nothing (standard library only)")
        endif()
        message(FATAL_ERROR "${name} (src/${rel}) may not link ${_dep}: outside targets allowed in src/${rel} start with ${_shown}")
      endif()
    endif()
  endforeach()
endfunction()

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
  tv_check_layer(${name} "${_rel}" ${ARG_DEPS})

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
  # The standard-library layers have nothing for Qt's meta-object compiler.
  if(_rel MATCHES "^(platform/values|platform/xbase|rules|calc)$")
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

# One test program per test folder: every *_test.cpp directly in it.  The
# tests of a non-UI library link the widget-free test support and run under
# a QCoreApplication; GUI gives them a QGuiApplication instead (fonts and
# PDF pages), UI the widget test support and a QApplication, which only the
# tests under tests/ui and tests/app may have.
function(tv_add_tests name)
  cmake_parse_arguments(ARG "UI;GUI" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT _src)
    return()
  endif()
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_UI AND NOT _rel MATCHES "^(ui|app)(/|$)")
    message(FATAL_ERROR "${name} (tests/${_rel}) is marked UI, but only the tests under tests/ui and tests/app may use widgets")
  endif()
  add_executable(${name} ${_src})
  # The test files of a program are compiled together, up to sixteen to a
  # unit, so the headers they share (GoogleTest, Qt, the program's own) are
  # read once a unit rather than once a file: the test bodies are most of
  # the build.  A test file therefore keeps no name of its own that another
  # test file of its folder also defines.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  # The program's code keeps the build's optimisation and sanitizers: that
  # is what the tests try.  The test bodies themselves need neither speed
  # nor UBSan's checks, and the two nearly double their compile time.
  target_compile_options(${name} PRIVATE -O0 -fno-sanitize=undefined)
  if(ARG_UI)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tv_testsupport_ui tv_test_main_widgets)
  elseif(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tv_testsupport tv_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tv_testsupport tv_test_main_core)
  endif()
  gtest_discover_tests(${name}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
endfunction()

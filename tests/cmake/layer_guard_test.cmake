# The layer guard of TvHelpers.cmake, run as `cmake -P`: each case
# configures a one-library project laid out like src/ and checks that the
# configuration stops, naming the offending entry, exactly when the DEPS go
# against the layers.  Allowed cases are there so that a guard refusing
# everything fails too.
#
# Expects -DTV_HELPERS=<cmake/TvHelpers.cmake> -DTV_WORK_DIR=<scratch folder>.

if(NOT TV_HELPERS OR NOT TV_WORK_DIR)
  message(FATAL_ERROR "pass -DTV_HELPERS=... and -DTV_WORK_DIR=...")
endif()

set(_failures 0)

# folder | DEPS, comma-separated | "" when the configuration must pass, else a text its
# error must contain.
set(_cases
  "platform/values||"
  "platform|tv_values,tv_xbase,Qt6::Core,CURL::libcurl|"
  "rules|tv_values|"
  "calc|tv_rules,tv_values|"
  "revenue/rpn|tv_revenue,tv_payrun|"
  "output/report|tv_platform,Qt6::Gui|"
  "output/payslips|tv_report,tv_employees|"
  "ui/revenue|tv_ui_employees,tv_rpn,Qt6::Widgets|"
  "platform/values|tv_platform|tv_platform_values (src/platform/values) may not link tv_platform"
  "rules|tv_data|may not link tv_data"
  "calc|tv_data|may not link tv_data: the layers let src/calc link"
  "calc|Qt6::Core|may not link Qt6::Core: outside targets allowed in src/calc start with nothing"
  "data|tv_company|may not link tv_company"
  "payrun|tv_revenue|may not link tv_revenue"
  "revenue|tv_output|may not link tv_output"
  "output|tv_revenue|may not link tv_revenue"
  "output/report|tv_payrun|may not link tv_payrun"
  "output/payslips|tv_rpn|may not link tv_rpn"
  "ui/settings|tv_ui_employees|may not link tv_ui_employees"
  "company|nlohmann_json::nlohmann_json|may not link nlohmann_json::nlohmann_json"
  "newfolder|tv_values|has no row in the layer table")

# The probe library is named after its folder, so that a message names it.
function(probe_name folder out)
  string(REPLACE "/" "_" _n "${folder}")
  set(${out} "tv_${_n}" PARENT_SCOPE)
endfunction()

set(_n 0)
foreach(_case IN LISTS _cases)
  # Read the fields by position: list splitting would drop an empty DEPS.
  string(FIND "${_case}" "|" _first)
  string(SUBSTRING "${_case}" 0 ${_first} _folder)
  math(EXPR _rest_at "${_first} + 1")
  string(SUBSTRING "${_case}" ${_rest_at} -1 _rest)
  string(FIND "${_rest}" "|" _second)
  string(SUBSTRING "${_rest}" 0 ${_second} _deps)
  string(REPLACE "," " " _deps_text "${_deps}")
  math(EXPR _expect_at "${_second} + 1")
  string(SUBSTRING "${_rest}" ${_expect_at} -1 _expect)
  probe_name("${_folder}" _name)

  math(EXPR _n "${_n} + 1")
  set(_root "${TV_WORK_DIR}/case${_n}")
  file(REMOVE_RECURSE "${_root}")
  file(MAKE_DIRECTORY "${_root}/src/${_folder}")
  set(_deps_arg "")
  if(_deps_text)
    set(_deps_arg " DEPS ${_deps_text}")
  endif()
  file(WRITE "${_root}/CMakeLists.txt"
       "cmake_minimum_required(VERSION 3.25)\n"
       "project(layer_probe NONE)\n"
       "include(\"${TV_HELPERS}\")\n"
       "foreach(_t Qt6::Core Qt6::Gui Qt6::Widgets CURL::libcurl nlohmann_json::nlohmann_json)\n"
       "  add_library(\${_t} INTERFACE IMPORTED)\n"
       "endforeach()\n"
       "add_subdirectory(src/${_folder})\n")
  # Libraries under src/ui pass UI, as the real ones do.
  set(_ui "")
  if(_folder MATCHES "^ui/")
    set(_ui " UI")
  endif()
  file(WRITE "${_root}/src/${_folder}/CMakeLists.txt"
       "tv_add_library(${_name}${_ui}${_deps_arg})\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${_root}" -B "${_root}/build"
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  string(REGEX REPLACE "[ \t\r\n]+" " " _said "${_err}")
  if(_expect STREQUAL "")
    if(NOT _rc EQUAL 0)
      message(SEND_ERROR "src/${_folder} with DEPS '${_deps_text}' should configure, but: ${_err}")
      math(EXPR _failures "${_failures} + 1")
    endif()
  else()
    string(FIND "${_said}" "${_expect}" _at)
    if(_rc EQUAL 0)
      message(SEND_ERROR "src/${_folder} with DEPS '${_deps_text}' configured, but the layers forbid it")
      math(EXPR _failures "${_failures} + 1")
    elseif(_at EQUAL -1)
      message(SEND_ERROR "src/${_folder} with DEPS '${_deps_text}' stopped without saying '${_expect}': ${_err}")
      math(EXPR _failures "${_failures} + 1")
    endif()
  endif()
endforeach()

if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} layer guard case(s) failed")
endif()
message(STATUS "${_n} layer guard cases passed")

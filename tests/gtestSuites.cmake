# Included by ctest before it runs anything (TEST_INCLUDE_FILES): turns each GoogleTest program
# into ctest cases, one process per suite. Starting a process per test case cost more than many of
# the cases themselves (the programs are large, slower still to start under the sanitizers), and a
# suite's cases share their fixtures' set-up anyway. Suites whose source file asks for it
# ("// ctest: one process per test", see tests/CMakeLists.txt) still get a process per case: they
# start windows or X servers whose state a later case must not inherit.
#
# ZEMORA_CMAKE_COMMAND is cmake itself (ctest does not define CMAKE_COMMAND), and
# ZEMORA_GTEST_CASES_DIR where the lists of cases are kept. ZEMORA_GTEST_PROGRAMS holds, per
# program: the ctest name prefix, the program's path, its environment (assignments separated by
# "|") and the directory the cases' result files go to. ZEMORA_GTEST_ALONE holds "prefix.Suite"
# names that run one process per case; ZEMORA_GTEST_RULES holds pairs of a "prefix.Suite" regular
# expression and the ctest properties its file declares. The list of cases is read from the
# program only when the program or ZEMORA_GTEST_CONFIGURATION (rewritten when a declaration
# changes) is newer than the list kept, so a ctest run after an unchanged build starts at once.
function(zemora_escape_argument text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "$" "\\$" text "${text}")
  string(REPLACE ";" "\\;" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(zemoraPrograms ${ZEMORA_GTEST_PROGRAMS})
while(zemoraPrograms)
  list(POP_FRONT zemoraPrograms zemoraPrefix zemoraProgram zemoraEnvironment zemoraResults)
  string(REPLACE "|" ";" zemoraEnvironment "${zemoraEnvironment}")
  set(zemoraCases "${ZEMORA_GTEST_CASES_DIR}/${zemoraPrefix}.cmake")
  if(NOT EXISTS "${zemoraProgram}")
    add_test("${zemoraPrefix}.NOT_BUILT" "${zemoraProgram}")
    continue()
  endif()
  if(NOT EXISTS "${zemoraCases}" OR "${zemoraProgram}" IS_NEWER_THAN "${zemoraCases}"
     OR "${ZEMORA_GTEST_CONFIGURATION}" IS_NEWER_THAN "${zemoraCases}")
    execute_process(COMMAND "${ZEMORA_CMAKE_COMMAND}" -E env ${zemoraEnvironment} "${zemoraProgram}" --gtest_list_tests
      OUTPUT_VARIABLE zemoraListing RESULT_VARIABLE zemoraResult TIMEOUT 300)
    if(NOT zemoraResult EQUAL 0)
      # The program cannot even list its cases: one failing case says so.
      add_test("${zemoraPrefix}.LIST_FAILED" "${zemoraProgram}" --gtest_list_tests)
      continue()
    endif()
    string(REPLACE ";" "\\;" zemoraListing "${zemoraListing}")
    string(REPLACE "\n" ";" zemoraLines "${zemoraListing}")
    set(zemoraText "")
    set(zemoraSuite "")
    set(zemoraSuiteCount 0)
    # Writes the pending suite as one case unless it runs a process per case.
    macro(zemora_flush_suite)
      # (ctest reads this file under old policies, where if() cannot test list membership.)
      list(FIND ZEMORA_GTEST_ALONE "${zemoraPrefix}.${zemoraSuite}" zemoraAlone)
      if(zemoraSuite AND zemoraAlone EQUAL -1 AND zemoraSuiteCount GREATER 0)
        zemora_escape_argument("--gtest_filter=${zemoraSuite}.*" zemoraFilter)
        string(APPEND zemoraText
          "add_test(\"${zemoraPrefix}.${zemoraSuite}\" \"${zemoraProgram}\" ${zemoraFilter})\n"
          "list(APPEND zemoraNames \"${zemoraPrefix}.${zemoraSuite}\")\n")
      endif()
    endmacro()
    foreach(zemoraLine IN LISTS zemoraLines)
      string(REGEX REPLACE " *#.*$" "" zemoraLine "${zemoraLine}")
      if(zemoraLine MATCHES "^([^ ].*)\\.$")
        zemora_flush_suite()
        set(zemoraSuite "${CMAKE_MATCH_1}")
        set(zemoraSuiteCount 0)
      elseif(zemoraLine MATCHES "^  ([^ ]+)$" AND zemoraSuite)
        set(zemoraCase "${CMAKE_MATCH_1}")
        if(zemoraCase MATCHES "^DISABLED_" OR zemoraSuite MATCHES "(^|/)DISABLED_")
          continue()
        endif()
        math(EXPR zemoraSuiteCount "${zemoraSuiteCount} + 1")
        list(FIND ZEMORA_GTEST_ALONE "${zemoraPrefix}.${zemoraSuite}" zemoraAlone)
        if(NOT zemoraAlone EQUAL -1)
          set(zemoraName "${zemoraPrefix}.${zemoraSuite}.${zemoraCase}")
          zemora_escape_argument("--gtest_filter=${zemoraSuite}.${zemoraCase}" zemoraFilter)
          string(APPEND zemoraText
            "add_test(\"${zemoraName}\" \"${zemoraProgram}\" ${zemoraFilter})\n"
            "list(APPEND zemoraNames \"${zemoraName}\")\n"
            "set_tests_properties(\"${zemoraName}\" PROPERTIES SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n")
        endif()
      endif()
    endforeach()
    zemora_flush_suite()
    file(WRITE "${zemoraCases}" "${zemoraText}")
  endif()
  # Every case of this program: its environment, a generous time limit, the result files that
  # count the cases run, then what the source files declare.
  set(zemoraNames "")
  include("${zemoraCases}")
  foreach(zemoraTest IN LISTS zemoraNames)
    string(REGEX REPLACE "[^A-Za-z0-9_.-]" "_" zemoraResultFile "${zemoraTest}")
    set_tests_properties("${zemoraTest}" PROPERTIES TIMEOUT 900
      ENVIRONMENT "${zemoraEnvironment};GTEST_OUTPUT=xml:${zemoraResults}/${zemoraResultFile}.xml")
    set(zemoraRules ${ZEMORA_GTEST_RULES})
    while(zemoraRules)
      list(POP_FRONT zemoraRules zemoraPattern zemoraProperties)
      if(zemoraTest MATCHES "${zemoraPattern}")
        separate_arguments(zemoraProperties UNIX_COMMAND "${zemoraProperties}")
        set_tests_properties("${zemoraTest}" PROPERTIES ${zemoraProperties})
      endif()
    endwhile()
  endforeach()
endwhile()

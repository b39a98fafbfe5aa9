# Included by ctest (TEST_INCLUDE_FILES, after every GoogleTest program's discovery): gives the
# discovered tests the ctest properties their source files declare (see tests/CMakeLists.txt,
# "What a test costs"). ZEMORA_TEST_PROPERTY_LISTS names each program's list of discovered tests;
# ZEMORA_TEST_PROPERTY_RULES holds pairs: a test-name regular expression, then its properties as
# one space-separated text.
foreach(zemoraList IN LISTS ZEMORA_TEST_PROPERTY_LISTS)
  foreach(zemoraTest IN LISTS ${zemoraList})
    set(zemoraRules ${ZEMORA_TEST_PROPERTY_RULES})
    while(zemoraRules)
      list(POP_FRONT zemoraRules zemoraPattern zemoraProperties)
      if(zemoraTest MATCHES "${zemoraPattern}")
        separate_arguments(zemoraProperties UNIX_COMMAND "${zemoraProperties}")
        set_tests_properties("${zemoraTest}" PROPERTIES ${zemoraProperties})
      endif()
    endwhile()
  endforeach()
endforeach()

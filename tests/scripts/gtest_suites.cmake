# Lists the test suites of one GoogleTest executable and writes a CTest file
# with one entry per suite. Run after the executable is linked:
#   cmake -D EXE=... -D PREFIX=... -D OUT=... [-D EMULATOR=...] [-D ENV=...] -P gtest_suites.cmake
execute_process(COMMAND ${EXE} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc})")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)" AND suite AND NOT suite MATCHES "^DISABLED_")
    # A suite whose cases are all disabled is left out: it would run nothing.
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      list(APPEND suites "${suite}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
set(content "")
# The limit only catches a hung suite: on a machine whose every core is busy
# with other work the longest suites take ten times their idle time.
foreach(suite IN LISTS suites)
  set(name "${PREFIX}.${suite}")
  string(APPEND content "add_test([==[${name}]==] ${EMULATOR} [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n")
  string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${ENV}]==] TIMEOUT 600)\n")
endforeach()
file(WRITE "${OUT}" "${content}")

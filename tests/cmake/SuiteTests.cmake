# Run after a test program is linked: lists its tests and writes one CTest entry per test
# suite into OUTPUT. Each entry runs the suite's tests in one process.
#   PROGRAM            the test program
#   NAME               its name, the prefix of every entry (suite names repeat across programs)
#   WORKING_DIRECTORY  where the tests run
#   OUTPUT             the CTest file to write
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 60)
if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests ended with ${result}:\n${listing}\n${errors}")
endif()

# Names hold no semicolon; the parameters printed after them may, and would split the list.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
set(runnable FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.( |$)")
        if(suite AND runnable)
            list(APPEND suites "${suite}")
        endif()
        set(suite "${CMAKE_MATCH_1}")
        set(runnable FALSE)
        if(suite MATCHES "(^|/)DISABLED_")
            set(suite "")
        endif()
    elseif(line MATCHES "^  ([^ ]+)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        set(runnable TRUE)
    endif()
endforeach()
if(suite AND runnable)
    list(APPEND suites "${suite}")
endif()

set(content "")
foreach(suite IN LISTS suites)
    set(entry "${NAME}.${suite}")
    string(APPEND content
        "add_test([==[${entry}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${entry}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
        "ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
endforeach()
file(WRITE "${OUTPUT}" "${content}")

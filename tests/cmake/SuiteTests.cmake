# Run after a test program is linked: lists its tests and writes one CTest entry per test
# suite into OUTPUT. Each entry runs the suite's tests in one process.
#   PROGRAM            the test program
#   NAME               its name, the prefix of every entry (suite names repeat across programs)
#   WORKING_DIRECTORY  where the tests run
#   OUTPUT             the CTest file to write
#   SPLIT              suites, separated by "|", whose tests get an entry each: suites of a
#                      few long tests, which would otherwise hold one core to the end of a run
cmake_minimum_required(VERSION 3.25)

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
string(REPLACE "|" ";" split "${SPLIT}")

# Names hold no semicolon; the parameters printed after them may, and would split the list.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(content "")
macro(add_entry entry filter)
    string(APPEND content
        "add_test([==[${entry}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${entry}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
        "ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
endmacro()
macro(end_suite)
    if(suite AND tests)
        if(suite IN_LIST split)
            foreach(test IN LISTS tests)
                add_entry("${NAME}.${suite}.${test}" "${suite}.${test}")
            endforeach()
        else()
            add_entry("${NAME}.${suite}" "${suite}.*")
        endif()
    endif()
endmacro()

set(suite "")
set(tests "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.( |$)")
        end_suite()
        set(suite "${CMAKE_MATCH_1}")
        set(tests "")
        # Disabled suites and tests run only when asked for by name.
        if(suite MATCHES "(^|/)DISABLED_")
            set(suite "")
        endif()
    elseif(line MATCHES "^  ([^ ]+)")
        set(test "${CMAKE_MATCH_1}")
        if(NOT test MATCHES "^DISABLED_")
            list(APPEND tests "${test}")
        endif()
    endif()
endforeach()
end_suite()
file(WRITE "${OUTPUT}" "${content}")

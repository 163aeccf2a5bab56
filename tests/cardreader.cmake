# The campus-card reader: the library's own tests, the program's loader, a benchmark.
# Included from tests/CMakeLists.txt.

set(KVYKT_TESTING_DIR ${PROJECT_SOURCE_DIR}/src/cardreader/testing)

# arvik_use_card_library(test): the test runs with the real card library, built first and
# named by $ARVIK_CARD_LIBRARY (CardLibrary::load() falls back to bin/libkvykt.so anyway).
# Point the library at a pseudo-terminal with src/cardreader/testing/FakeCardReader.h.
function(arvik_use_card_library test)
  add_dependencies(${test} kvykt)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "ARVIK_CARD_LIBRARY=$<TARGET_FILE:kvykt>")
endfunction()

# Card libraries that each lack one operation; the loader must refuse them whole. Every
# operation in them aborts, so a call forwarded anyway fails the test.
set(KVYKT_STUBS)
foreach(operation kvYktExist kvInitCom kvReadCardNo kvReadCardBeep kvCloseCom kvShowParaForm)
  add_library(kvykt_without_${operation} SHARED ${KVYKT_TESTING_DIR}/kvykt_incomplete.c)
  target_compile_definitions(kvykt_without_${operation} PRIVATE KVYKT_STUB_OMIT_${operation})
  set_target_properties(kvykt_without_${operation} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  list(APPEND KVYKT_STUBS kvykt_without_${operation})
endforeach()

# The library on its own: like the library itself, this test does not link `arvik`.
arvik_test(tst_cardreader WINDOWS
  SOURCES tst_cardreader.cpp ${KVYKT_TESTING_DIR}/FakeCardReader.h
  LIBRARIES kvykt kvykt_core arvik_options Qt6::Widgets Qt6::SerialPort)
target_include_directories(tst_cardreader PRIVATE ${PROJECT_SOURCE_DIR}/src/cardreader ${CMAKE_CURRENT_SOURCE_DIR})

# The program's loader, in the terminal's library.
arvik_add_test(tst_cardloader tst_cardloader.cpp)
add_dependencies(tst_cardloader kvykt ${KVYKT_STUBS})
target_compile_definitions(tst_cardloader PRIVATE KVYKT_STUB_DIR="$<TARGET_FILE_DIR:kvykt>")
arvik_use_card_library(tst_cardloader)

# Speed of a read; run by hand: bin/bench_cardreader
add_executable(bench_cardreader bench_cardreader.cpp)
target_include_directories(bench_cardreader PRIVATE ${PROJECT_SOURCE_DIR}/src/cardreader)
target_link_libraries(bench_cardreader PRIVATE kvykt arvik_options Qt6::Test Qt6::Core)

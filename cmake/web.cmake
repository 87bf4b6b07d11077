# The web build: included by the top-level CMakeLists.txt when TOMMERLY_WEB is on (with emscripten's
# toolchain). The libraries come from the prefixes scripts/web/libs.sh wrote into TOMMERLY_WEB_LIBS.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "TOMMERLY_WEB needs emscripten's toolchain (/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)")
endif()
set(TOMMERLY_WEB_LIBS "${CMAKE_BINARY_DIR}/web-libs.cmake" CACHE FILEPATH "The file scripts/web/libs.sh writes")
if(NOT EXISTS "${TOMMERLY_WEB_LIBS}")
  message(FATAL_ERROR "No ${TOMMERLY_WEB_LIBS}: run scripts/web/libs.sh ${TOMMERLY_WEB_LIBS} first (scripts/web/build.sh does)")
endif()
include("${TOMMERLY_WEB_LIBS}")
# Emscripten's toolchain looks only inside its own sysroot; the cache prefixes are searched as roots too.
list(APPEND CMAKE_FIND_ROOT_PATH ${TOMMERLY_WEB_LIB_PREFIXES})
list(APPEND CMAKE_PREFIX_PATH ${TOMMERLY_WEB_LIB_PREFIXES})

# Exceptions cross the layers (precondition errors, the tests' EXPECT_THROW); emscripten turns them off by
# default. One thread: see web/README.md for why.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# emcc's JS optimiser needs acorn, which Debian keeps in /usr/share/nodejs where the machine's node may not look.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

find_package(fmt REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)

# ICU's common part, built without pkg-config files; the name is the one core links on the desktop.
find_path(TOMMERLY_WEB_ICU_INCLUDE unicode/uchar.h REQUIRED)
find_library(TOMMERLY_WEB_ICU_LIB icuuc REQUIRED)
add_library(PkgConfig::ICU STATIC IMPORTED)
set_target_properties(PkgConfig::ICU PROPERTIES IMPORTED_LOCATION "${TOMMERLY_WEB_ICU_LIB}"
                                                INTERFACE_INCLUDE_DIRECTORIES "${TOMMERLY_WEB_ICU_INCLUDE}")

set(TOMMERLY_ASSETS_DIR "${CMAKE_SOURCE_DIR}/assets" CACHE PATH "The app package folder")

enable_testing()
include(GoogleTest)
# Test programs run under node. Node 20's own fetch cannot read a file path, which emscripten 3.1.6's glue
# tries first for the .wasm; without it the glue reads the file.
set(TOMMERLY_WEB_NODE node --no-experimental-fetch)

add_subdirectory(core)

# The core tests as WebAssembly under node, reading the real files of the checkout (NODERAWFS).
file(GLOB_RECURSE web_core_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/core/*.cpp)
add_executable(tommerly_core_tests ${web_core_test_sources} ${CMAKE_SOURCE_DIR}/tests/support/test_seed.cpp)
target_include_directories(tommerly_core_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(tommerly_core_tests PRIVATE tommerly_core GTest::gtest GTest::gmock GTest::gtest_main)
target_compile_definitions(tommerly_core_tests PRIVATE TOMMERLY_ASSETS_DIR="${TOMMERLY_ASSETS_DIR}"
                                                       TOMMERLY_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
target_link_options(tommerly_core_tests PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1)
set_target_properties(tommerly_core_tests PROPERTIES CROSSCOMPILING_EMULATOR "${TOMMERLY_WEB_NODE}")
gtest_discover_tests(tommerly_core_tests TEST_PREFIX "web." DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)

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
# A library rebuilt into a new cache folder leaves the old folder's paths in this build's cache: forget
# every found path of the libraries when the set of folders changed.
if(NOT "${TOMMERLY_WEB_LIB_PREFIXES}" STREQUAL "${TOMMERLY_WEB_FOUND_IN}")
  get_cmake_property(cached CACHE_VARIABLES)
  foreach(v IN LISTS cached)
    get_property(type CACHE ${v} PROPERTY TYPE)
    get_property(value CACHE ${v} PROPERTY VALUE)
    if(NOT type STREQUAL "INTERNAL" AND NOT v STREQUAL "TOMMERLY_WEB_LIBS" AND value MATCHES "tommerly-web")
      unset(${v} CACHE)
    endif()
  endforeach()
  set(TOMMERLY_WEB_FOUND_IN "${TOMMERLY_WEB_LIB_PREFIXES}" CACHE INTERNAL "")
endif()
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

# Eigen is headers only: the Debian package's own headers (the same source a library build would take), not a
# build of its own; the folder holds nothing but Eigen.
set(TOMMERLY_WEB_EIGEN_INCLUDE "/usr/include/eigen3" CACHE PATH "Eigen's headers (libeigen3-dev)")
if(NOT EXISTS "${TOMMERLY_WEB_EIGEN_INCLUDE}/Eigen/Core")
  message(FATAL_ERROR "Eigen's headers are not in ${TOMMERLY_WEB_EIGEN_INCLUDE} (install libeigen3-dev)")
endif()
add_library(Eigen3::Eigen INTERFACE IMPORTED)
set_target_properties(Eigen3::Eigen PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${TOMMERLY_WEB_EIGEN_INCLUDE}")
add_subdirectory(core)

# The core tests as WebAssembly under node, reading the real files of the checkout (NODERAWFS).
file(GLOB_RECURSE web_core_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/core/*.cpp)
# The package check's tests write small .glb files with the shared builder (over tinygltf).
add_executable(tommerly_core_tests ${web_core_test_sources} ${CMAKE_SOURCE_DIR}/tests/support/test_seed.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/support/glb_builder.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/support/glb_edit.cpp)
target_include_directories(tommerly_core_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests
                                                       ${TOMMERLY_WEB_STB_INCLUDE})
target_link_libraries(tommerly_core_tests PRIVATE tommerly_core GTest::gtest GTest::gmock GTest::gtest_main
                                                  TinyGLTF::TinyGLTF nlohmann_json::nlohmann_json ${TOMMERLY_WEB_STB_LIB})
target_compile_definitions(tommerly_core_tests PRIVATE TOMMERLY_ASSETS_DIR="${TOMMERLY_ASSETS_DIR}"
                                                       TOMMERLY_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
target_link_options(tommerly_core_tests PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1)
set_target_properties(tommerly_core_tests PROPERTIES CROSSCOMPILING_EMULATOR "${TOMMERLY_WEB_NODE}")
gtest_discover_tests(tommerly_core_tests TEST_PREFIX "web." DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)

# The engine: the same sources but the SDL host and context, which engine/platform/web/ stands in for.
# glm is headers only (its Debian source installs no CMake file of its own).
find_path(TOMMERLY_WEB_GLM_INCLUDE glm/glm.hpp REQUIRED)
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${TOMMERLY_WEB_GLM_INCLUDE}")
find_package(Freetype REQUIRED)
find_package(TinyGLTF REQUIRED)
# FreeType's static library names none of what it was built against.
find_library(TOMMERLY_WEB_BROTLIDEC_LIB brotlidec REQUIRED)
find_library(TOMMERLY_WEB_BROTLICOMMON_LIB brotlicommon REQUIRED)
find_library(TOMMERLY_WEB_ZLIB_LIB z REQUIRED)
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${TOMMERLY_WEB_BROTLIDEC_LIB}
             ${TOMMERLY_WEB_BROTLICOMMON_LIB} ${TOMMERLY_WEB_ZLIB_LIB})
find_path(TOMMERLY_WEB_STB_INCLUDE stb/stb_image.h REQUIRED)
find_library(TOMMERLY_WEB_STB_LIB stb REQUIRED)
file(GLOB_RECURSE web_engine_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
list(REMOVE_ITEM web_engine_sources ${CMAKE_SOURCE_DIR}/engine/platform/app_host.cpp
     ${CMAKE_SOURCE_DIR}/engine/platform/gl_context.cpp
     ${CMAKE_SOURCE_DIR}/engine/platform/gl_context_start.cpp)
add_library(tommerly_engine STATIC ${web_engine_sources})
# The routines' symmetric transfer between coroutines needs WebAssembly tail calls (Chromium has them).
# clang 14 warns that it still takes coroutine_traits from std::experimental, which is where this libc++ has it
# (engine/scene/coroutine_support.h).
target_compile_options(tommerly_engine PUBLIC -mtail-call -Wno-deprecated-experimental-coroutine)
target_link_options(tommerly_engine PUBLIC -mtail-call)
target_include_directories(tommerly_engine PUBLIC ${CMAKE_SOURCE_DIR} PRIVATE ${TOMMERLY_WEB_STB_INCLUDE})
target_link_libraries(tommerly_engine PUBLIC tommerly_core glm::glm
                      PRIVATE fmt::fmt TinyGLTF::TinyGLTF nlohmann_json::nlohmann_json Freetype::Freetype
                              ${TOMMERLY_WEB_STB_LIB})

# The app layer: the same sources but the desktop's start and its blocking HTTP client.
find_path(TOMMERLY_WEB_CAIRO_INCLUDE cairo/cairo.h REQUIRED)
find_library(TOMMERLY_WEB_CAIRO_LIB cairo REQUIRED)
find_library(TOMMERLY_WEB_PIXMAN_LIB pixman-1 REQUIRED)
find_path(TOMMERLY_WEB_NETTLE_INCLUDE nettle/sha2.h REQUIRED)
find_library(TOMMERLY_WEB_NETTLE_LIB nettle REQUIRED)
file(GLOB_RECURSE web_app_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(REMOVE_ITEM web_app_sources ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/app/shell/main_web.cpp
     ${CMAKE_SOURCE_DIR}/app/sync/sync_transport.cpp)
add_library(tommerly_app STATIC ${web_app_sources})
target_include_directories(tommerly_app PUBLIC ${CMAKE_SOURCE_DIR}
                           PRIVATE ${TOMMERLY_WEB_CAIRO_INCLUDE}/cairo ${TOMMERLY_WEB_CAIRO_INCLUDE}
                                   ${TOMMERLY_WEB_NETTLE_INCLUDE})
target_link_libraries(tommerly_app PUBLIC tommerly_core tommerly_engine
                      PRIVATE fmt::fmt nlohmann_json::nlohmann_json Freetype::Freetype ${TOMMERLY_WEB_CAIRO_LIB}
                              ${TOMMERLY_WEB_PIXMAN_LIB} ${TOMMERLY_WEB_NETTLE_LIB} ${TOMMERLY_WEB_ZLIB_LIB} Eigen3::Eigen)
target_compile_definitions(tommerly_app PRIVATE TOMMERLY_ASSETS_DIR="/package")

# The page: the program, its glue, and the app package beside it as files the page fetches (not baked in).
set(TOMMERLY_WEB_SITE ${CMAKE_BINARY_DIR}/site)
add_executable(tommerly ${CMAKE_SOURCE_DIR}/app/shell/main_web.cpp)
target_link_libraries(tommerly PRIVATE tommerly_app)
set_target_properties(tommerly PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TOMMERLY_WEB_SITE})
target_link_options(tommerly PRIVATE -sENVIRONMENT=web -sFETCH=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
                    -sFORCE_FILESYSTEM=1 -lidbfs.js -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sTOTAL_STACK=1048576
                    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain']")
add_custom_target(web_site ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DSITE=${TOMMERLY_WEB_SITE}
          -P ${CMAKE_SOURCE_DIR}/cmake/web_site.cmake
  COMMENT "The page and the app package in ${TOMMERLY_WEB_SITE}")
add_dependencies(web_site tommerly)

# The page in Debian's headless Chromium (tests/web/run_page.mjs, puppeteer-core from set-up): it reaches
# "klar"; the tour's home and drawing legs run by the same scripts as on the desktop, a picture of each step
# in build-web/tour/<leg>/, and a leg fails when one of its pictures shows nothing drawn.
set(TOMMERLY_WEB_RUN_PAGE node ${CMAKE_SOURCE_DIR}/tests/web/run_page.mjs --site ${TOMMERLY_WEB_SITE})
add_test(NAME web_page.reaches_klar
         COMMAND ${TOMMERLY_WEB_RUN_PAGE} --until-log "[Tommerly] load: klar" --timing
                 --shots ${CMAKE_BINARY_DIR}/screenshots/klar)
foreach(leg home drawing)
  add_test(NAME web_tour.${leg}
           COMMAND ${TOMMERLY_WEB_RUN_PAGE} --script ${CMAKE_SOURCE_DIR}/tools/tour/${leg}.script
                   --shots ${CMAKE_BINARY_DIR}/tour/${leg} --timeout 600)
  set_tests_properties(web_tour.${leg} PROPERTIES TIMEOUT 700)
endforeach()

# A verdict recorded in the page ("Godkjent lagret" only once the data folder's copy is in IndexedDB), then
# the page loaded again: the next start reads the verdict back from the browser's storage.
add_test(NAME web_storage.verdict_survives_a_reload
         COMMAND ${TOMMERLY_WEB_RUN_PAGE} --script ${CMAKE_SOURCE_DIR}/tests/app/screens/check/record_a_wall.script
                 --param persona=arbeider --param open=361580
                 --then-script ${CMAKE_SOURCE_DIR}/tests/app/screens/check/after_restart.script
                 --then-param persona=arbeider --timeout 600)
set_tests_properties(web_storage.verdict_survives_a_reload PROPERTIES TIMEOUT 1300
                     PASS_REGULAR_EXPRESSION "logg 361580: 1 lest.*\\[script\\] the unsent verdict is back")

# A sync round from the browser against the sync service (the desktop build's tommerly-sync, which serves
# the page itself with --web): the foreman's page sends an "Avvik", the leader's page pulls it.
set(TOMMERLY_WEB_SYNC_PROGRAM "${CMAKE_SOURCE_DIR}/build/server/tommerly-sync"
    CACHE FILEPATH "The desktop build's sync service, for the browser's sync round")
if(EXISTS "${TOMMERLY_WEB_SYNC_PROGRAM}")
  add_test(NAME web_sync.round_with_a_local_service
           COMMAND ${CMAKE_SOURCE_DIR}/tests/web/sync_round.sh ${TOMMERLY_WEB_SYNC_PROGRAM} ${TOMMERLY_WEB_SITE})
  set_tests_properties(web_sync.round_with_a_local_service PROPERTIES TIMEOUT 1300
                       PASS_REGULAR_EXPRESSION "\\[script\\] the foreman's Avvik is in the leader's log")
  # Signing in by invitation code on the page, the package downloaded and kept, and both still there after
  # a reload.
  add_test(NAME web_account.sign_in_download_and_reload
           COMMAND ${CMAKE_SOURCE_DIR}/tests/web/signin_download.sh ${TOMMERLY_WEB_SYNC_PROGRAM}
                   ${TOMMERLY_WEB_SITE})
  set_tests_properties(web_account.sign_in_download_and_reload PROPERTIES TIMEOUT 900
                       PASS_REGULAR_EXPRESSION
                       "kept \\(3 files checked\\).*signed in and opened the downloaded project.*kept sign-in and package opened again")
  # A guest link redeemed by the page, then refused the second time.
  add_test(NAME web_guest.link_opens_once
           COMMAND ${CMAKE_SOURCE_DIR}/tests/web/guest_link.sh ${TOMMERLY_WEB_SYNC_PROGRAM} ${TOMMERLY_WEB_SITE}
                   ${CMAKE_BINARY_DIR}/screenshots/guest)
  set_tests_properties(web_guest.link_opens_once PROPERTIES TIMEOUT 700
                       PASS_REGULAR_EXPRESSION "guest link opened the show house with its model.*used guest link was refused")
else()
  message(STATUS "No ${TOMMERLY_WEB_SYNC_PROGRAM}: the browser's sync round is not registered (build the desktop first)")
endif()

# "Del som PDF" in the browser: the same PDF (cairo as WebAssembly), offered as a download where there is
# no share sheet; the test keeps it in build-web/screenshots/ks/.
add_test(NAME web_pdf.ks_report_is_offered
         COMMAND ${TOMMERLY_WEB_RUN_PAGE} --script ${CMAKE_SOURCE_DIR}/tests/web/ks_pdf_share.script
                 --expect-download .pdf --shots ${CMAKE_BINARY_DIR}/screenshots/ks --timeout 300)

# Installable and offline: with the service worker in charge, the page loaded again without a network still
# reaches "klar" from the worker's cache.
add_test(NAME web_offline.starts_without_a_network
         COMMAND ${TOMMERLY_WEB_RUN_PAGE} --until-log "[Tommerly] load: klar" --offline-again --timeout 120)

# The phone's keyboard: a finger's tap on the search field gives the hidden input the focus (the text
# keyboard), and what is typed there reaches the field.
add_test(NAME web_input.keyboard_types_into_the_field
         COMMAND ${TOMMERLY_WEB_RUN_PAGE} --script ${CMAKE_SOURCE_DIR}/tests/web/phone_keyboard.script
                 --tap-and-type "keyboard: ready|195,517|text|Garasje" --timeout 120)

# The browser's AR (engine/ar/webxr_ar_device.cpp, web/webxr.js) in headless Chromium with iwer as its
# WebXR runtime and the simulated site as iwer's world (run_page.mjs --xr iwer): the house placed by its two
# outer corners from "Åpne i AR" / "Sett 2 punkter", a wall checked and "Godkjent lagret", a picture of each
# step in build-web/screenshots/xr-place/; the check screen's own placement and verdict script, unchanged;
# the session ended by the browser half-way through placing and the flow's way back; and a browser without
# WebXR, which refuses AR and keeps the drawing and the other screens.
add_test(NAME web_xr.place_and_check
         COMMAND ${TOMMERLY_WEB_RUN_PAGE} --xr iwer --script ${CMAKE_SOURCE_DIR}/tests/web/xr_place_and_check.script
                 --shots ${CMAKE_BINARY_DIR}/screenshots/xr-place --timeout 1200)
add_test(NAME web_xr.record_a_wall_unchanged
         COMMAND ${TOMMERLY_WEB_RUN_PAGE} --xr iwer
                 --script ${CMAKE_SOURCE_DIR}/tests/app/screens/check/record_a_wall.script
                 --param persona=arbeider --param open=361580 --timeout 1200)
set_tests_properties(web_xr.record_a_wall_unchanged PROPERTIES
                     PASS_REGULAR_EXPRESSION "AR session running.*\\[script\\] recorded a wall")
add_test(NAME web_xr.session_ends_mid_placement
         COMMAND ${TOMMERLY_WEB_RUN_PAGE} --xr iwer --script ${CMAKE_SOURCE_DIR}/tests/web/xr_session_ends.script
                 --end-xr-after-log "[script] first point set" --shots ${CMAKE_BINARY_DIR}/screenshots/xr-ends
                 --timeout 1200)
set_tests_properties(web_xr.session_ends_mid_placement PROPERTIES
                     PASS_REGULAR_EXPRESSION "session ended: tracking lost.*\\[script\\] placed after the session came back")
add_test(NAME web_xr.refused_without_webxr
         COMMAND ${TOMMERLY_WEB_RUN_PAGE} --xr none --script ${CMAKE_SOURCE_DIR}/tests/web/xr_refused.script
                 --shots ${CMAKE_BINARY_DIR}/screenshots/xr-refused --timeout 300)
set_tests_properties(web_xr.refused_without_webxr PROPERTIES
                     PASS_REGULAR_EXPRESSION "no AR: the browser has no WebXR.*\\[script\\] the drawing works without AR")
# The tour's scan leg, unchanged, over WebXR's depth sensing: the site as the depth camera sees it, fed
# through the runtime's CPU depth into the device's depth frames, finds the house and a wall is approved.
add_test(NAME web_xr.scan_with_depth
         COMMAND ${TOMMERLY_WEB_RUN_PAGE} --xr iwer --script ${CMAKE_SOURCE_DIR}/tools/tour/scan.script
                 --shots ${CMAKE_BINARY_DIR}/screenshots/xr-scan --timeout 1200)
set_tests_properties(web_xr.scan_with_depth PROPERTIES
                     PASS_REGULAR_EXPRESSION "runs \\(planes yes, anchors yes, depth yes\\).*the site gave the first depth picture.*run ended with code 0")
# A finger's touch during AR reaches the app through the session's DOM overlay; the back key ends the
# browser's session and the page's frames carry on.
add_test(NAME web_xr.back_key_ends_the_session
         COMMAND ${TOMMERLY_WEB_RUN_PAGE} --xr iwer --script ${CMAKE_SOURCE_DIR}/tests/web/xr_back_key.script
                 --tap-after-log "[script] a finger taps Avbryt|103,797"
                 --shots ${CMAKE_BINARY_DIR}/screenshots/xr-back --timeout 300)
set_tests_properties(web_xr.back_key_ends_the_session PROPERTIES
                     PASS_REGULAR_EXPRESSION "taps 103,797 \\(on #xr-overlay\\).*AR session ended: the back key.*\\[script\\] the drawing goes on after AR")
set_tests_properties(web_xr.place_and_check web_xr.record_a_wall_unchanged web_xr.session_ends_mid_placement
                     web_xr.scan_with_depth PROPERTIES TIMEOUT 1300)
# A matched line alone passes a test; a failure the driver reported still fails it.
set_tests_properties(web_xr.record_a_wall_unchanged web_xr.session_ends_mid_placement web_xr.refused_without_webxr
                     web_xr.scan_with_depth web_xr.back_key_ends_the_session PROPERTIES FAIL_REGULAR_EXPRESSION "\\[web-test\\] FAILED")

# Copies the page (web/) and the app package (assets/, fonts included when set-up installed them) into the
# served folder, with package/index.txt listing the package's files for the page to fetch.
file(MAKE_DIRECTORY ${SITE}/package)
file(GLOB web_files ${SOURCE}/web/*)
file(COPY ${web_files} DESTINATION ${SITE})
file(GLOB_RECURSE package RELATIVE ${SOURCE}/assets ${SOURCE}/assets/*)
list(SORT package)
set(index "")
foreach(f IN LISTS package)
  get_filename_component(dir ${f} DIRECTORY)
  file(COPY ${SOURCE}/assets/${f} DESTINATION ${SITE}/package/${dir})
  string(APPEND index "${f}\n")
endforeach()
file(WRITE ${SITE}/package/index.txt "${index}")

# The service worker's cache is named after the program it keeps.
if(EXISTS ${SITE}/tommerly.wasm)
  file(SHA256 ${SITE}/tommerly.wasm build)
  string(SUBSTRING "${build}" 0 12 build)
  file(READ ${SOURCE}/web/sw.js sw)
  string(REPLACE "@BUILD@" "${build}" sw "${sw}")
  file(WRITE ${SITE}/sw.js "${sw}")
endif()

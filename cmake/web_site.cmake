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

# Writes the page's service worker into the built page: the template with
# the build's stamp (a digest of every file of the page and of the template)
# and the list of the page's files, so that each build is a new service
# worker with a cache of its own. Unchanged files are left as they are.
#
#   cmake -DPAGE=FOLDER -DTEMPLATE=FILE -P stamp_service_worker.cmake
file(GLOB files RELATIVE ${PAGE} ${PAGE}/*)
list(REMOVE_ITEM files service_worker.js)
list(SORT files)
file(SHA256 ${TEMPLATE} digest)
set(digests "service_worker.js ${digest}\n")
set(names "")
foreach(name ${files})
  file(SHA256 ${PAGE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND names "'${name}'")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 build)
list(JOIN names ", " listed)
file(READ ${TEMPLATE} text)
string(REPLACE "@BUILD@" "${build}" text "${text}")
string(REPLACE "@FILES@" "[${listed}]" text "${text}")
file(WRITE ${PAGE}/service_worker.js.new "${text}")
file(COPY_FILE ${PAGE}/service_worker.js.new ${PAGE}/service_worker.js ONLY_IF_DIFFERENT)
file(REMOVE ${PAGE}/service_worker.js.new)

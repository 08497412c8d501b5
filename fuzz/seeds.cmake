# Gathers the real inputs of each fuzz target into SEEDS/<target>: the built scene files and plists,
# the sample promotion replies (once per tag the promotion target picks by its first byte), the
# game scripts and the stand-in and sample pictures. Run at build time (cmake -P) with SOURCE_DIR,
# RESOURCES (the built Resources folder) and SEEDS.
file(REMOVE_RECURSE ${SEEDS})
function(seed target)
  file(MAKE_DIRECTORY ${SEEDS}/${target})
  foreach(file ${ARGN})
    file(COPY ${file} DESTINATION ${SEEDS}/${target})
  endforeach()
endfunction()

file(GLOB_RECURSE scenes ${RESOURCES}/*.csb)
file(GLOB_RECURSE plists ${RESOURCES}/*.plist)
file(GLOB scripts ${SOURCE_DIR}/scripts/*.script)
file(GLOB_RECURSE pictures ${RESOURCES}/*.png ${RESOURCES}/*.jpg ${SOURCE_DIR}/Resources/promo-sample/images/*)
seed(scene ${scenes})
seed(plist ${plists})
seed(script ${scripts})
seed(picture ${pictures})

# The promotion target's first byte picks the tag: '(' + n is fixed tag n (name, portrait,
# landscape, link, image).
file(GLOB replies ${SOURCE_DIR}/Resources/promo-sample/*.xml)
file(MAKE_DIRECTORY ${SEEDS}/promotion)
foreach(reply ${replies})
  get_filename_component(name ${reply} NAME_WE)
  file(READ ${reply} text)
  foreach(selector "(" ")" "*" "+" ",")
    string(MD5 id "${selector}${name}")
    file(WRITE ${SEEDS}/promotion/${name}-${id} "${selector}${text}")
  endforeach()
endforeach()

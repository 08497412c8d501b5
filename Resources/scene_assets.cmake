# Scene files, stand-in pictures and sheets, fonts and copied files: one assetc run over all the
# sources (it rewrites only the outputs whose bytes changed, and drops outputs of deleted sources).
find_file(ASSET_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(NOT ASSET_FONT)
  message(WARNING "DejaVuSans.ttf not found: stand-in pictures get no names and fonts.txt cannot be served")
  set(ASSET_FONT "")
endif()
file(GLOB_RECURSE SCENE_ASSET_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/scenes/*.json
  ${CMAKE_CURRENT_LIST_DIR}/pictures/*.json
  ${CMAKE_CURRENT_LIST_DIR}/files/*)
set(SCENE_ASSET_STAMP ${CMAKE_BINARY_DIR}/CMakeFiles/scene_assets.stamp)
add_custom_command(
  OUTPUT ${SCENE_ASSET_STAMP}
  COMMAND assetc build --src ${CMAKE_CURRENT_LIST_DIR} --out ${GAME_RESOURCES_DIR} --font "${ASSET_FONT}"
          --stamp ${SCENE_ASSET_STAMP}
  DEPENDS assetc ${SCENE_ASSET_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/fonts.txt
  COMMENT "Building scene files and stand-in assets"
  VERBATIM)
add_custom_target(scene_assets DEPENDS ${SCENE_ASSET_STAMP})
add_dependencies(assets scene_assets)

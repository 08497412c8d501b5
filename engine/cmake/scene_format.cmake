# Generates the scene file reader/builder from the schema; the engine (loader) and the asset
# compiler both include it.
set(SCENE_SCHEMA ${CMAKE_CURRENT_SOURCE_DIR}/schema/scene.fbs)
set(SCENE_GEN_DIR ${CMAKE_BINARY_DIR}/generated/scene)
set(SCENE_GEN_HEADER ${SCENE_GEN_DIR}/scene_generated.h)
add_custom_command(
  OUTPUT ${SCENE_GEN_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SCENE_GEN_DIR}
  COMMAND flatbuffers::flatc --cpp --scoped-enums -o ${SCENE_GEN_DIR} ${SCENE_SCHEMA}
  DEPENDS ${SCENE_SCHEMA} flatbuffers::flatc
  COMMENT "Generating the scene file format code"
  VERBATIM)
add_custom_target(scene_format DEPENDS ${SCENE_GEN_HEADER})
add_library(scene_format_headers INTERFACE)
target_include_directories(scene_format_headers INTERFACE ${SCENE_GEN_DIR})
target_link_libraries(scene_format_headers INTERFACE flatbuffers::flatbuffers)
add_dependencies(scene_format_headers scene_format)
add_dependencies(engine scene_format)
target_include_directories(engine PRIVATE ${SCENE_GEN_DIR})

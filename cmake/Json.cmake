# quorva_json: nlohmann-json, which writes quorva-measure's JSON and reads it in the tests. It is
# headers alone, the same for every target: a cross-build takes them from the build machine,
# through a folder that holds nothing else, so that no other header of the build machine is seen.
if(TARGET quorva_json)
  return()
endif()
add_library(quorva_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  get_target_property(quorva_json_headers nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
  set(quorva_json_folder ${CMAKE_BINARY_DIR}/nlohmann-json)
  file(MAKE_DIRECTORY ${quorva_json_folder})
  file(CREATE_LINK ${quorva_json_headers}/nlohmann ${quorva_json_folder}/nlohmann SYMBOLIC)
  target_include_directories(quorva_json SYSTEM INTERFACE ${quorva_json_folder})
else()
  find_package(nlohmann_json 3 REQUIRED)
  target_link_libraries(quorva_json INTERFACE nlohmann_json::nlohmann_json)
endif()

# quorva_json: nlohmann-json, which writes quorva-measure's JSON and reads it in the tests. It is
# headers alone, the same for every target: a cross-build takes them from the build machine,
# through a folder that holds nothing else, so that no other header of the build machine is seen.
if(TARGET quorva_json)
  return()
endif()
add_library(quorva_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  find_path(QUORVA_JSON_HEADERS nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED
            DOC "The folder that holds nlohmann-json's headers on the build machine")
  set(quorva_json_folder ${CMAKE_BINARY_DIR}/nlohmann-json)
  file(MAKE_DIRECTORY ${quorva_json_folder})
  file(CREATE_LINK ${QUORVA_JSON_HEADERS}/nlohmann ${quorva_json_folder}/nlohmann SYMBOLIC)
  target_include_directories(quorva_json SYSTEM INTERFACE ${quorva_json_folder})
else()
  find_package(nlohmann_json 3 REQUIRED)
  target_link_libraries(quorva_json INTERFACE nlohmann_json::nlohmann_json)
endif()

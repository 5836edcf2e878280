// A JSON text parsed strictly (nlohmann's parser; a key given twice in one object is refused as
// well), with the position in the text of every object member and array element, so that a
// reader that refuses a value can say where it stands.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "station/PlanError.h"

namespace station {

class JsonSource {
 public:
  // Throws PlanError naming `file` and the position of a syntax fault or a repeated key.
  JsonSource(std::string file, std::string text);

  const nlohmann::json& Root() const { return root_; }
  const std::string& File() const { return file_; }
  const std::string& Text() const { return text_; }
  // Where the member's key or the element starts; the text's start for the root.
  SourcePosition At(const nlohmann::json::json_pointer& where) const;
  // The position of byte `offset` of the text.
  SourcePosition PositionOf(std::size_t offset) const;

 private:
  std::string file_;
  std::string text_;
  nlohmann::json root_;
  std::map<std::string, std::size_t> starts_;  // by JSON pointer text
};

// `where` as a reader names it: members by name joined by points, elements by their index from
// 0 in brackets ("steps[1].limits.level_db_spl"); "(the file)" for the root.
std::string KeyName(const nlohmann::json::json_pointer& where);

}  // namespace station

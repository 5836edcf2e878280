#include "station/JsonSource.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace station {

PlanError::PlanError(std::string file, SourcePosition position, std::string key,
                     const std::string& why)
    : std::runtime_error(file + ":" + std::to_string(position.line) + ":" +
                         std::to_string(position.column) + ": " + (key.empty() ? "" : key + ": ") +
                         why),
      file_(std::move(file)),
      position_(position),
      key_(std::move(key)) {}

namespace {

using json = nlohmann::json;

// An iterator over the text that notes how far the parser has read: the parser's events carry
// no position, but each comes right after the token it reports has been read.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* at, std::size_t* read) : at_(at), read_(read) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    if (read_ != nullptr) ++*read_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const CountingIterator& a, const CountingIterator& b) {
    return a.at_ == b.at_;
  }

 private:
  const char* at_ = nullptr;
  std::size_t* read_ = nullptr;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The start of the scalar token that ends at or before `read` bytes: back over the one byte the
// parser reads beyond a number and any blank, then over the token itself.
std::size_t ScalarStart(const std::string& text, std::size_t read) {
  std::size_t end = read;
  while (end > 0 && (IsBlank(text[end - 1]) || text[end - 1] == ',' || text[end - 1] == ']' ||
                     text[end - 1] == '}'))
    --end;
  if (end == 0) return 0;
  std::size_t i = end - 1;
  if (text[i] == '"') {
    // Back to the opening quote: one not escaped by an odd run of backslashes.
    while (i > 0) {
      --i;
      if (text[i] != '"') continue;
      std::size_t slashes = 0;
      while (i >= slashes + 1 && text[i - slashes - 1] == '\\') ++slashes;
      if (slashes % 2 == 0) return i;
    }
    return 0;
  }
  while (i > 0 && !IsBlank(text[i - 1]) && text[i - 1] != ',' && text[i - 1] != '[' &&
         text[i - 1] != ':')
    --i;
  return i;
}

// Notes the start of every member and element by its JSON pointer, and refuses a repeated key.
class PositionRecorder {
 public:
  PositionRecorder(const std::string& text, const std::size_t& read,
                   std::map<std::string, std::size_t>& starts)
      : text_(text), read_(read), starts_(starts) {}

  bool null() { return Scalar(); }
  bool boolean(bool) { return Scalar(); }
  bool number_integer(json::number_integer_t) { return Scalar(); }
  bool number_unsigned(json::number_unsigned_t) { return Scalar(); }
  bool number_float(json::number_float_t, const json::string_t&) { return Scalar(); }
  bool string(json::string_t&) { return Scalar(); }
  bool binary(json::binary_t&) { return Scalar(); }
  bool start_object(std::size_t) { return Open(false); }
  bool start_array(std::size_t) { return Open(true); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(json::string_t& name) {
    Frame& frame = frames_.back();
    const std::size_t start = ScalarStart(text_, read_);
    if (!frame.keys.insert(name).second) {
      repeated_ = std::make_pair(Path() / name, start);
      return false;
    }
    frame.key = name;
    starts_[(Path() / name).to_string()] = start;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    syntax_ = std::make_pair(position, std::string(e.what()));
    return false;
  }

  const std::optional<std::pair<json::json_pointer, std::size_t>>& Repeated() const {
    return repeated_;
  }
  const std::optional<std::pair<std::size_t, std::string>>& Syntax() const { return syntax_; }

 private:
  struct Frame {
    bool array = false;
    std::size_t next = 0;
    std::string key;
    std::set<std::string> keys;
  };

  // The pointer through the first `count` frames: an array's element being read, an object's
  // member being read.
  json::json_pointer PathThrough(std::size_t count) const {
    json::json_pointer path;
    for (std::size_t i = 0; i < count; ++i) {
      const Frame& f = frames_[i];
      if (f.array) {
        path /= f.next - 1;
      } else {
        path /= f.key;
      }
    }
    return path;
  }
  // The pointer of the container being read.
  json::json_pointer Path() const { return PathThrough(frames_.size() - 1); }

  // An element of an array is numbered when it starts.
  void Element(std::size_t start) {
    if (frames_.empty() || !frames_.back().array) return;
    Frame& frame = frames_.back();
    ++frame.next;
    starts_[PathThrough(frames_.size()).to_string()] = start;
  }
  bool Scalar() {
    Element(ScalarStart(text_, read_));
    return true;
  }
  bool Open(bool array) {
    // The bracket is the last byte read.
    if (frames_.empty()) starts_[""] = read_ - 1;
    Element(read_ - 1);
    frames_.push_back({array, 0, {}, {}});
    return true;
  }
  bool Close() {
    frames_.pop_back();
    return true;
  }

  const std::string& text_;
  const std::size_t& read_;
  std::map<std::string, std::size_t>& starts_;
  std::vector<Frame> frames_;
  std::optional<std::pair<json::json_pointer, std::size_t>> repeated_;
  std::optional<std::pair<std::size_t, std::string>> syntax_;
};

// nlohmann's message without its "[json.exception.parse_error.101] parse error at line 1,
// column 2: " prefix, whose position this reader gives itself.
std::string SyntaxMessage(const std::string& what) {
  const std::string::size_type colon = what.find(": ");
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

JsonSource::JsonSource(std::string file, std::string text)
    : file_(std::move(file)), text_(std::move(text)) {
  std::size_t read = 0;
  PositionRecorder recorder(text_, read, starts_);
  const CountingIterator first(text_.data(), &read);
  const CountingIterator last(text_.data() + text_.size(), nullptr);
  if (!json::sax_parse(first, last, &recorder)) {
    if (recorder.Repeated()) {
      throw PlanError(file_, PositionOf(recorder.Repeated()->second),
                      KeyName(recorder.Repeated()->first), "the key is given twice");
    }
    // nlohmann counts the byte of the fault from 1.
    const std::size_t byte = recorder.Syntax() ? recorder.Syntax()->first : text_.size();
    throw PlanError(
        file_, PositionOf(byte > 0 ? byte - 1 : 0), "",
        recorder.Syntax() ? SyntaxMessage(recorder.Syntax()->second) : "not a JSON text");
  }
  root_ = json::parse(text_);
}

SourcePosition JsonSource::PositionOf(std::size_t offset) const {
  SourcePosition position;
  for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text_[i]);
    if (c == '\n') {
      ++position.line;
      position.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      // A UTF-8 continuation byte belongs to the character before it.
      ++position.column;
    }
  }
  return position;
}

SourcePosition JsonSource::At(const json::json_pointer& where) const {
  const auto found = starts_.find(where.to_string());
  return PositionOf(found == starts_.end() ? 0 : found->second);
}

std::string KeyName(const json::json_pointer& where) {
  if (where.empty()) return "(the file)";
  std::string name;
  json::json_pointer rest = where;
  std::vector<std::string> parts;
  while (!rest.empty()) {
    parts.insert(parts.begin(), rest.back());
    rest.pop_back();
  }
  for (const std::string& part : parts) {
    const bool index = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    if (index) {
      name += "[" + part + "]";
    } else {
      name += (name.empty() ? "" : ".") + part;
    }
  }
  return name;
}

}  // namespace station
